// The coin.
#include "Coin.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/core/InputManager.h"
#include "game/player/CrosshairGUI.h"
#include "game/player/GrabObject.h"
#include "game/props/SodaMachine.h"

namespace game {

void Coin::Start()
{
    grab = GetComponent<GrabObject>();
    if (!grab) gh::Log::Warning("Script Missing: " + gameObject().name + " has no GrabObject");
}

void Coin::Update()
{
    GrabObject* g = grab.get();
    InputManager* in = InputManager::Instance();
    CrosshairGUI* c = CrosshairGUI::Instance.get();
    if (!g || !g->hasObj || !in || !in->Interact() || !c || !c->CanInteract()) return;
    SodaMachine* machine = c->hitCollider->gameObject().GetComponent<SodaMachine>();
    if (!machine) return;
    machine->CreateSoda();
    gh::Destroy(&gameObject());
}

} // namespace game
