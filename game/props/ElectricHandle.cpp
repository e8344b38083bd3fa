// The electric handle and its panel.
#include "ElectricHandle.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/core/Names.h"
#include "game/player/GrabObject.h"

namespace game {

// Waits until the held handle is used on its panel, then turns the shocks off, shows the panel's
// first child and removes the carried handle.
void ElectricHandle::Start()
{
    grab = FindItemGrab(*this);
}

void ElectricHandle::Update()
{
    gh::Collider* target = UsedOn(grab.get());
    if (target && target == panelCollider.get()) HandleMehanics();
}

void ElectricHandle::HandleMehanics()
{
    if (gh::GameObject* s = jailShocks.get()) s->SetActive(false);
    if (gh::Collider* p = panelCollider.get()) {
        // The panel's child order matters: child 0 is the one switched on.
        if (p->transform().childCount() > 0) p->transform().GetChild(0)->gameObject().SetActive(true);
        p->gameObject().tag = tags::Untagged;
    }
    // The lines below still use this object, so they rely on Destroy not freeing it at once.
    gh::Destroy(&gameObject());
    if (GrabObject* g = grab.get()) g->forDestroyer();
    gameObject().tag = tags::Untagged;
    gh::Log::Info("Electric handle mounted: the shocks are off");
}

} // namespace game
