// The bot's planner works the chain of locks from what it knows: the padlock's key in hand
// opens the padlock, a door found locked sends it for a door key, a thing it has not found
// sends it searching, and a door key that has done its work is something to throw. Before the
// hall key come the puzzles: the note's code on the keypad, the handle on the panel, the rod in
// the fan, each step once the one before it is done.
#include <gtest/gtest.h>

#include "game/bot/BotPlanner.h"

using namespace game::bot;

namespace {

Thing Seen(ThingKind kind, gh::Vec3 at)
{
    Thing t;
    t.kind = kind;
    t.seen = true;
    t.lastPos = at;
    return t;
}

// Every place is reachable, as far as it lies in a straight line.
bool Anywhere(gh::Vec3 p, float, float& metres)
{
    metres = p.length();
    return true;
}

// The padlock not found yet: the chain ends at the doors.
void NoPadlock(Memory& m)
{
    m.padlock = -1;
    m.padlockColourKnown = false;
}

// A row of a planner table: what the bot knows beyond the fixture, and the goal it should take up.
struct PlanRow {
    const char* what;
    void (*set)(Memory&);
    GoalKind expected;
    int thing;
};

// Each row's memory from `make`, changed by the row: the planner takes up the row's goal.
template <size_t N, class Make> void ExpectRows(const PlanRow (&rows)[N], Make make)
{
    for (const PlanRow& r : rows) {
        Memory m = make();
        r.set(m);
        Goal g = PlanNext(m, 0, Anywhere);
        EXPECT_EQ(g.kind, r.expected) << r.what << ": " << GoalName(g.kind);
        EXPECT_EQ(g.thing, r.thing) << r.what;
    }
}

Memory House()
{
    Memory m;
    Thing padlock = Seen(ThingKind::Padlock, {10, 0, 0});
    m.things.push_back(padlock); // 0
    m.padlock = 0;
    m.padlockColourKnown = true;
    m.padlockColour = {0, 0, 1, 1};
    Thing blue = Seen(ThingKind::Item, {0, 0, 8});
    blue.padKey = true;
    blue.colour = {0, 0, 1, 1};
    m.things.push_back(blue); // 1
    Thing red = Seen(ThingKind::Item, {0, 0, 2});
    red.padKey = true;
    red.colour = {1, 0, 0, 1};
    m.things.push_back(red); // 2
    Thing hall = Seen(ThingKind::Item, {3, 0, 0});
    hall.doorKey = true;
    m.things.push_back(hall); // 3
    Thing door = Seen(ThingKind::Door, {5, 0, 0});
    m.things.push_back(door); // 4
    Thing drawer = Seen(ThingKind::Drawer, {1, 0, 0});
    m.things.push_back(drawer); // 5
    return m;
}

TEST(BotPlanner, TheStepsOfTheChainComeInTheirOrder)
{
    const PlanRow rows[] = {
        {"the padlock's key in hand", [](Memory& m) { m.things[1].held = true; }, GoalKind::OpenPadlock, 0},
        {"the padlock's key seen, not the red one nearer", [](Memory&) {}, GoalKind::FetchPadKey, 1},
        {"the padlock's colour not known since a capture", [](Memory& m) { m.padlockColourKnown = false; },
         GoalKind::CheckPadlock, 0},
        {"a locked door and the door key in hand",
         [](Memory& m) { m.things[4].locked = m.things[3].held = true; }, GoalKind::UnlockDoor, 4},
        {"a locked door and a door key seen", [](Memory& m) { m.things[4].locked = true; }, GoalKind::FetchDoorKey, 3},
        {"the key tried on the door in vain: search",
         [](Memory& m) {
             m.things[4].locked = true;
             m.things[4].keysTried = {3};
         },
         GoalKind::SearchDrawer, 5},
        {"a drawer standing open is not searched",
         [](Memory& m) {
             m.things[3].worked = m.things[5].opened = true;
             m.lookouts.push_back({{4, 0, 4}});
         },
         GoalKind::Explore, -1},
        {"nothing left to do or to find", [](Memory& m) { m.things[3].worked = m.things[5].searched = true; },
         GoalKind::None, -1},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        const PlanRow& r = rows[i];
        Memory m = House();
        if (i >= 3) NoPadlock(m); // the rows about the doors come before the padlock is found
        r.set(m);
        Goal g = PlanNext(m, 0, Anywhere);
        EXPECT_EQ(g.kind, r.expected) << r.what << ": " << GoalName(g.kind);
        EXPECT_EQ(g.thing, r.thing) << r.what;
    }
}

// The puzzles before the hall key, all seen: nothing worked yet, the padlock not found.
Memory Puzzles()
{
    Memory m;
    Thing note = Seen(ThingKind::Item, {1, 0, 0});
    note.note = true;
    m.things.push_back(note); // 0
    m.things.push_back(Seen(ThingKind::Keypad, {2, 1.3f, 0})); // 1
    Thing handle = Seen(ThingKind::Item, {3, 0, 0});
    handle.handle = true;
    m.things.push_back(handle); // 2
    m.things.push_back(Seen(ThingKind::Panel, {6, 1.2f, 0})); // 3
    Thing rod = Seen(ThingKind::Item, {7, 0, 0});
    rod.rod = true;
    m.things.push_back(rod); // 4
    m.things.push_back(Seen(ThingKind::Fan, {12, 2.45f, 0})); // 5
    Thing hall = Seen(ThingKind::Item, {12.5f, 2.45f, 0.3f}); // on a blade
    hall.doorKey = true;
    m.things.push_back(hall); // 6
    Thing door = Seen(ThingKind::Door, {15, 0, 0});
    door.locked = true;
    m.things.push_back(door); // 7
    m.keypad = 1;
    m.panel = 3;
    m.fan = 5;
    return m;
}

TEST(BotPlanner, ThePuzzlesBeforeTheHallKeyComeInTheirOrder)
{
    const PlanRow rows[] = {
        {"the code not known: the note", [](Memory&) {}, GoalKind::TakeNote, 0},
        {"the code read: the keypad", [](Memory& m) { m.code = "4821"; }, GoalKind::TypeCode, 1},
        {"the cage risen: the handle",
         [](Memory& m) {
             m.code = "4821";
             m.keypadOpen = true;
         },
         GoalKind::TakeHandle, 2},
        {"the handle in hand: the panel",
         [](Memory& m) {
             m.keypadOpen = true;
             m.things[2].held = true;
         },
         GoalKind::MountHandle, 3},
        {"the shocks off: the rod",
         [](Memory& m) { m.keypadOpen = m.panelOn = true; }, GoalKind::TakeRod, 4},
        {"the rod in hand: the fan",
         [](Memory& m) {
             m.keypadOpen = m.panelOn = m.things[4].held = true;
         },
         GoalKind::JamFan, 5},
        {"the fan stopped: the key off its blade",
         [](Memory& m) { m.keypadOpen = m.panelOn = m.fanJammed = true; }, GoalKind::FetchDoorKey, 6},
        {"the key in hand: the locked door",
         [](Memory& m) { m.keypadOpen = m.panelOn = m.fanJammed = m.things[6].held = true; }, GoalKind::UnlockDoor, 7},
        {"the key on the spinning fan is not for taking: search",
         [](Memory& m) {
             m.keypadOpen = m.panelOn = true;
             m.things[4].gone = true;
             m.lookouts.push_back({{4, 0, 4}});
         },
         GoalKind::Explore, -1},
    };
    ExpectRows(rows, Puzzles);
}

TEST(BotPlanner, ThePuzzlesThingsAreKeptUntilTheyHaveDoneTheirPart)
{
    Memory m = Puzzles();
    EXPECT_FALSE(IsSpare(m, 0)); // the note, the code not read
    EXPECT_FALSE(IsSpare(m, 2)); // the handle
    EXPECT_FALSE(IsSpare(m, 4)); // the rod
    m.code = "4821";
    m.panelOn = m.fanJammed = true;
    EXPECT_TRUE(IsSpare(m, 0));
    EXPECT_TRUE(IsSpare(m, 2));
    EXPECT_TRUE(IsSpare(m, 4));
}

TEST(BotPlanner, AKeyOfNoMoreUseIsSpareAndTheOneThePadlockWantsIsNot)
{
    Memory m = House();
    EXPECT_FALSE(IsSpare(m, 1));   // blue: the padlock's colour
    EXPECT_TRUE(IsSpare(m, 2));    // red
    EXPECT_TRUE(IsSpare(m, 3));    // the door key, with the padlock found and no door locked before it
    m.things[4].locked = true;
    EXPECT_FALSE(IsSpare(m, 3));   // a locked door it has not been tried on
    m.padlockColourKnown = false;
    EXPECT_FALSE(IsSpare(m, 2));   // the padlock may want red now
}

TEST(BotPlanner, WhatItCannotReachItLeavesForLater)
{
    Memory m = House();
    auto nowhere = [](gh::Vec3, float, float&) { return false; };
    EXPECT_EQ(PlanNext(m, 0, nowhere).kind, GoalKind::None);
    m.things[1].blockedUntil = 30; // given up a moment ago: the next best
    m.things[1].held = false;
    Goal g = PlanNext(m, 10, Anywhere);
    EXPECT_NE(g.thing, 1);
}

} // namespace

// The pistol goes along while the hands are free and it lies near (when the enemy hears, only
// while the bot searches); it is kept while it has a round, and an empty one is something to throw.
TEST(BotPlanner, ThePistolGoesAlongWithTheHandsFree)
{
    auto withPistol = [](gh::Vec3 at) {
        Memory m = Puzzles();
        Thing pistol = Seen(ThingKind::Item, at);
        pistol.pistol = true;
        m.things.push_back(pistol); // 8
        return m;
    };
    const PlanRow rows[] = {
        {"near, the hands free", [](Memory&) {}, GoalKind::TakePistol, 8},
        {"near, the note in hand",
         [](Memory& m) {
             m.things[0].held = true;
             m.code = "4821";
         },
         GoalKind::TypeCode, 1},
        {"near and empty", [](Memory& m) { m.ammo = m.reserve = 0; }, GoalKind::TakeNote, 0},
        // He hears: let go for the next thing, the pistol lands with a noise that calls him.
        {"he hears and the note is next to take", [](Memory& m) { m.enemyHears = true; }, GoalKind::TakeNote, 0},
        {"he hears and nothing is found to take: it goes along",
         [](Memory& m) {
             m.enemyHears = true;
             m.things[0].gone = true;
             m.lookouts.push_back({{4, 0, 4}});
         },
         GoalKind::TakePistol, 8},
    };
    ExpectRows(rows, [&] { return withPistol({2, 0, 2}); });
    Memory far = withPistol({30, 0, 0});
    EXPECT_EQ(PlanNext(far, 0, Anywhere).kind, GoalKind::TakeNote); // not worth the walk
    EXPECT_FALSE(IsSpare(far, 8)); // rounds not known yet: kept
    far.ammo = 3;
    EXPECT_FALSE(IsSpare(far, 8));
    far.ammo = far.reserve = 0;
    EXPECT_TRUE(IsSpare(far, 8));
}

// A drink for the run: the coin lying near once the dispenser is found, the coin on the
// dispenser, then the can from its tray; the can is kept for drinking.
TEST(BotPlanner, TheCoinBuysADrinkThatIsKept)
{
    auto withShop = [] {
        Memory m = Puzzles();
        Thing coin = Seen(ThingKind::Item, {2, 0, 2});
        coin.coin = true;
        m.things.push_back(coin); // 8
        m.things.push_back(Seen(ThingKind::Dispenser, {4, 0.8f, 2})); // 9
        m.dispenser = 9;
        return m;
    };
    const PlanRow rows[] = {
        {"the hands free: the coin", [](Memory&) {}, GoalKind::TakeCoin, 8},
        {"the coin in hand: the dispenser", [](Memory& m) { m.things[8].held = true; }, GoalKind::BuyDrink, 9},
        {"a can in the tray: the can",
         [](Memory& m) {
             m.things[8].gone = true;
             Thing can = Seen(ThingKind::Item, {4, 0.6f, 2});
             can.drink = true;
             m.things.push_back(can); // 10
         },
         GoalKind::TakeDrink, 10},
        {"no dispenser found: the chain", [](Memory& m) { m.dispenser = -1; }, GoalKind::TakeNote, 0},
    };
    ExpectRows(rows, withShop);
    Memory m = withShop();
    EXPECT_FALSE(IsSpare(m, 8)); // the coin, with the dispenser found
    Thing can;
    can.drink = true;
    m.things.push_back(can);
    EXPECT_FALSE(IsSpare(m, 10));
}
