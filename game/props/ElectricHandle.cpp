// The electric handle and its panel.
#include "ElectricHandle.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/core/InputManager.h"
#include "game/core/Names.h"
#include "game/player/CrosshairGUI.h"
#include "game/player/GrabObject.h"

namespace game {

void ElectricHandle::Start()
{
    grab = GetComponent<GrabObject>();
    if (!grab) gh::Log::Warning("Script Missing: " + gameObject().name + " has no GrabObject");
}

void ElectricHandle::Update()
{
    GrabObject* g = grab.get();
    InputManager* in = InputManager::Instance();
    CrosshairGUI* c = CrosshairGUI::Instance.get();
    if (!g || !g->hasObj || !in || !in->Interact() || !c || !c->hitCollider) return;
    if (c->hitCollider.get() != panelCollider.get()) return;
    HandleMehanics();
}

void ElectricHandle::HandleMehanics()
{
    if (gh::GameObject* s = jailShocks.get()) s->SetActive(false);
    if (gh::Collider* p = panelCollider.get()) {
        if (p->transform().childCount() > 0) p->transform().GetChild(0)->gameObject().SetActive(true);
        p->gameObject().tag = tags::Untagged;
    }
    gh::Destroy(&gameObject());
    if (GrabObject* g = grab.get()) g->forDestroyer();
    gameObject().tag = tags::Untagged;
    gh::Log::Info("Electric handle mounted: the shocks are off");
}

} // namespace game
