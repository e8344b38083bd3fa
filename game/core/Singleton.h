// The single-instance base of the long-lived services (the settings store,
// the input facade, the sound player, the frame-time overlay). The first
// instance is remembered and survives scene loads; later copies destroy
// their whole object.
#pragma once

#include <string>
#include <typeinfo>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/ComponentRegistry.h"

namespace game {

template <class T>
class Singleton : public gh::Component {
public:
    // The remembered instance, looked up in the loaded scenes on first use.
    static T* Instance()
    {
        if (!m_instance) {
            gh::Engine* engine = gh::Engine::Current();
            if (!engine) return nullptr;
            T* found = engine->FindObjectOfType<T>();
            if (!found) {
                // Every caller expects a live service: make one rather than fail later.
                gh::Log::Warning("No " + TypeName() + " in the loaded scenes; creating one");
                found = engine->CreateGameObject(TypeName())->AddComponent<T>();
            }
            m_instance = found;
            engine->DontDestroyOnLoad(&found->gameObject());
            if constexpr (requires(T & t) { t.OnInstanceFound(); }) found->OnInstanceFound();
        }
        return m_instance.get();
    }

    void Awake() { RegisterInstance(); }

protected:
    // The base's creation step. Returns true when this component is the instance.
    bool RegisterInstance()
    {
        T* self = static_cast<T*>(this);
        if (!m_instance) {
            m_instance = self;
            gh::Engine::Get().DontDestroyOnLoad(&gameObject());
            gh::Log::Info("Singelton Created...");
            return true;
        }
        if (m_instance.get() != self) {
            gh::Destroy(&gameObject());
            return false;
        }
        return true;
    }

    static inline gh::Ref<T> m_instance;

private:
    static std::string TypeName()
    {
        const gh::ComponentType* t = gh::ComponentRegistry::Get().Find(typeid(T));
        return t ? t->name : std::string("service");
    }
};

} // namespace game
