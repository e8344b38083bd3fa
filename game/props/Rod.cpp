// The rod.
#include "Rod.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/core/InputManager.h"
#include "game/player/CrosshairGUI.h"
#include "game/player/GrabObject.h"
#include "game/props/Fan.h"

namespace game {

void Rod::Start()
{
    grab = GetComponent<GrabObject>();
    if (!grab) gh::Log::Warning("Script Missing: " + gameObject().name + " has no GrabObject");
}

void Rod::Update()
{
    GrabObject* g = grab.get();
    InputManager* in = InputManager::Instance();
    CrosshairGUI* c = CrosshairGUI::Instance.get();
    if (!g || !g->hasObj || !in || !in->Interact() || !c || !c->hitCollider) return;
    Fan* hit = c->hitCollider->gameObject().GetComponentInParent<Fan>();
    gh::GameObject* own = fan.get();
    if (!hit || !own || own->GetComponent<Fan>() != hit) return;
    g->forDestroyer();
    hit->disableFan();
    gh::Destroy(&gameObject());
}

} // namespace game
