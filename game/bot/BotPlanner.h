// The escape bot's planner: from what it knows, the next step of the house's
// chain of locks, else the nearest place it has not searched. Each kind of
// puzzle is a kind of goal with its own rule for when it applies; a new puzzle
// of the house is a new kind here and a new way of finishing it in EscapeBot.
#pragma once

#include <functional>
#include <string>

#include "game/bot/BotMemory.h"

namespace game::bot {

enum class GoalKind {
    None,
    OpenPadlock,   // hold the key of the padlock's colour and use it on the padlock
    CheckPadlock,  // go and look at the padlock again: a capture gives it a new colour
    FetchPadKey,   // take the coloured key that the padlock shows
    UnlockDoor,    // use the held door key on a door found locked
    FetchDoorKey,  // take a door key not yet tried on a locked door
    JamFan,        // use the held rod on the spinning fan's blades
    TakeRod,       // take the rod once the shocks around it are off
    MountHandle,   // use the held electric handle on the wall panel
    TakeHandle,    // take the electric handle once its cage has risen
    TypeCode,      // type the note's code on the keypad's digits
    TakeNote,      // take the note and read the code on it
    TakePistol,    // take the pistol lying near while the hands are free
    TakeDrink,     // take a can from the dispenser's tray while the hands are free
    BuyDrink,      // use the held coin on the drink dispenser
    TakeCoin,      // take the coin lying near while the hands are free, for a drink
    SearchDrawer,  // open a drawer not yet looked into
    Explore,       // go and look at a place not yet seen
    Flee,          // away from the enemy, out of his sight
    Hide,          // out of the way of the enemy heard or seen near, until he has passed
    Lure,          // throw the held item away from where the bot is going
    Shoot,         // turn on the enemy coming and shoot him down
    Drink,         // drink the held can: a run for a while
};

const char* GoalName(GoalKind k);

struct Goal {
    GoalKind kind = GoalKind::None;
    int thing = -1;    // the thing it is about (Memory::things), or -1
    int lookout = -1;  // Explore: the place (Memory::lookouts)
    gh::Vec3 where;    // where it happens
    float cost = 0;    // metres of path
};

// How far the bot would walk to reach a point (to within `reach` of it), or false
// when its mesh gives no way there.
using ReachFn = std::function<bool(gh::Vec3 point, float reach, float& metres)>;

// The next step of the chain (threats aside), or a goal of kind None when there is
// nothing left to do or find. `now` is the game time in the house.
Goal PlanNext(const Memory& memory, float now, const ReachFn& reach);

// Whether the held item is of no more use: neither the padlock's key nor a door key
// still to be tried on a locked door. Such an item is something to throw.
bool IsSpare(const Memory& memory, int item);

} // namespace game::bot
