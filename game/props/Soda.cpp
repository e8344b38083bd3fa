// The drink.
#include "Soda.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/core/InputManager.h"
#include "game/core/Names.h"
#include "game/player/CrosshairGUI.h"
#include "game/player/FirstPersonController.h"
#include "game/player/GrabObject.h"

namespace game {

// Waits for the interact action while the drink is held, then hands the boost to the player's
// controller and destroys the drink.
void Soda::Start()
{
    if (gh::GameObject* p = gh::Engine::Get().FindWithTag(tags::Player)) fps = p->GetComponent<FirstPersonController>();
    grab = FindItemGrab(*this);
}

void Soda::Update()
{
    GrabObject* g = grab.get();
    InputManager* in = InputManager::Instance();
    CrosshairGUI* c = CrosshairGUI::Instance.get();
    // An empty hitCollider is required, so interacting with something usable does not also consume
    // the drink.
    if (!g || !g->hasObj || !in || !in->Interact() || !c || c->hitCollider) return;
    FirstPersonController* f = fps.get();
    if (!f) return; // no one to drink it: it stays in the hand
    gh::Log::Info("Drink drunk");
    // The controller receives clips and duration because this object goes next.
    f->StartBoost(drinkClip, breathClip, normalSpeedTime);
    gh::Destroy(&gameObject());
}

} // namespace game
