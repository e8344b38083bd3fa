// The coin.
#include "Coin.h"

#include "engine/core/Engine.h"
#include "game/player/GrabObject.h"
#include "game/props/SodaMachine.h"

namespace game {

// Finds the coin's grab component once, then checks each frame whether the coin is used on a
// SodaMachine, which makes a soda and consumes the coin.
void Coin::Start()
{
    grab = FindItemGrab(*this);
}

void Coin::Update()
{
    gh::Collider* target = UsedOn(grab.get());
    if (!target) return;
    SodaMachine* machine = target->gameObject().GetComponent<SodaMachine>();
    if (!machine) return;
    machine->CreateSoda();
    gh::Destroy(&gameObject());
}

} // namespace game
