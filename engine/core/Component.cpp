// Component helpers that need the engine.
#include "Component.h"

#include "Engine.h"

namespace gh {

Transform& Component::transform() const { return m_gameObject->transform(); }

const std::string& Component::tag() const { return m_gameObject->tag; }

void Component::setEnabled(bool enabled)
{
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    if (Engine* e = Engine::Current()) e->refreshComponent(this);
}

RoutineHandle Component::StartRoutine(Routine routine)
{
    // An inactive object cannot run routines, as in the engines this mirrors.
    if (!m_gameObject->activeInHierarchy()) return {};
    return Engine::Get().routines().Start(this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) { Engine::Get().routines().Stop(handle); }

void Component::StopAllRoutines() { Engine::Get().routines().StopAll(this); }

} // namespace gh
