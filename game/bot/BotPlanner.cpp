// The chain of locks as the bot works it out from what it has seen.
#include "game/bot/BotPlanner.h"

#include <algorithm>

namespace game::bot {

namespace {

constexpr float kReachOfHands = 1.2f; // metres from the thing the bot wants to stand within
constexpr float kDrawerBonus = 4.0f;  // a drawer is worth a few metres' detour over a bare place

bool Usable(const Thing& t, float now) { return t.seen && !t.gone && t.blockedUntil <= now; }

bool DoorKeyWorthTrying(const Memory& m, int key)
{
    for (const Thing& d : m.things)
        if (d.kind == ThingKind::Door && d.locked && !d.padlocked &&
            std::find(d.keysTried.begin(), d.keysTried.end(), key) == d.keysTried.end())
            return true;
    return false;
}

bool AnyLockedDoor(const Memory& m)
{
    for (const Thing& d : m.things)
        if (d.kind == ThingKind::Door && d.locked && !d.padlocked) return true;
    return false;
}

bool IsPadlockKey(const Memory& m, const Thing& t)
{
    return t.padKey && m.padlockColourKnown && SameColour(t.colour, m.padlockColour);
}

} // namespace

const char* GoalName(GoalKind k)
{
    switch (k) {
    case GoalKind::None: return "nothing";
    case GoalKind::OpenPadlock: return "open the padlock";
    case GoalKind::CheckPadlock: return "look at the padlock";
    case GoalKind::FetchPadKey: return "fetch the padlock's key";
    case GoalKind::UnlockDoor: return "unlock a door";
    case GoalKind::FetchDoorKey: return "fetch a door key";
    case GoalKind::SearchDrawer: return "search a drawer";
    case GoalKind::Explore: return "explore";
    case GoalKind::Flee: return "flee";
    case GoalKind::Hide: return "hide";
    case GoalKind::Lure: return "lure the enemy away";
    }
    return "?";
}

bool IsSpare(const Memory& m, int item)
{
    if (item < 0 || item >= int(m.things.size())) return false;
    const Thing& t = m.things[size_t(item)];
    if (IsPadlockKey(m, t)) return false;
    if (t.padKey) return m.padlockColourKnown; // of another colour (until the padlock changes)
    // A door key is kept until it has opened its door, or until the padlock is found with no
    // locked door left before it: then every door it could be for has let the bot through.
    if (t.doorKey) return (t.worked || m.padlock >= 0) && !DoorKeyWorthTrying(m, item);
    return true;
}

Goal PlanNext(const Memory& m, float now, const ReachFn& reach)
{
    const int held = m.held();
    auto reachThing = [&](int i, GoalKind kind, Goal& out) {
        const Thing& t = m.things[size_t(i)];
        float metres = 0;
        if (!reach(t.lastPos, kReachOfHands, metres)) return false;
        out = {kind, i, -1, t.lastPos, metres};
        return true;
    };
    Goal g;

    // The last lock first: the padlock with its key in hand.
    if (m.padlock >= 0 && held >= 0 && IsPadlockKey(m, m.things[size_t(held)]) &&
        reachThing(m.padlock, GoalKind::OpenPadlock, g))
        return g;
    // Its colour is not known any more: go and look.
    if (m.padlock >= 0 && !m.padlockColourKnown && reachThing(m.padlock, GoalKind::CheckPadlock, g)) return g;
    // The padlock's key, wherever it was seen.
    if (m.padlockColourKnown) {
        Goal best;
        for (size_t i = 0; i < m.things.size(); ++i) {
            const Thing& t = m.things[i];
            if (int(i) == held || !Usable(t, now) || !IsPadlockKey(m, t)) continue;
            if (reachThing(int(i), GoalKind::FetchPadKey, g) && (best.kind == GoalKind::None || g.cost < best.cost)) best = g;
        }
        if (best.kind != GoalKind::None) return best;
    }
    // Locked doors: try the held door key on each it has not been tried on.
    if (held >= 0 && m.things[size_t(held)].doorKey) {
        Goal best;
        for (size_t i = 0; i < m.things.size(); ++i) {
            const Thing& d = m.things[i];
            if (d.kind != ThingKind::Door || !d.locked || d.padlocked || d.blockedUntil > now) continue;
            if (std::find(d.keysTried.begin(), d.keysTried.end(), held) != d.keysTried.end()) continue;
            if (reachThing(int(i), GoalKind::UnlockDoor, g) && (best.kind == GoalKind::None || g.cost < best.cost)) best = g;
        }
        if (best.kind != GoalKind::None) return best;
    }
    // A door key worth trying that lies somewhere seen.
    {
        Goal best;
        for (size_t i = 0; i < m.things.size(); ++i) {
            const Thing& t = m.things[i];
            // Worth carrying until it has opened its door: the door may not be found yet.
            if (int(i) == held || !t.doorKey || t.worked || !Usable(t, now) || IsSpare(m, int(i))) continue;
            if (!DoorKeyWorthTrying(m, int(i)) && AnyLockedDoor(m)) continue;
            if (reachThing(int(i), GoalKind::FetchDoorKey, g) && (best.kind == GoalKind::None || g.cost < best.cost)) best = g;
        }
        if (best.kind != GoalKind::None) return best;
    }
    // Nothing of the chain in reach: search, the nearest first.
    Goal best;
    for (size_t i = 0; i < m.things.size(); ++i) {
        const Thing& t = m.things[i];
        // A drawer seen standing open has nothing hidden in it; pressing on it would only shut it.
        if (t.kind != ThingKind::Drawer || t.searched || t.opened || !Usable(t, now)) continue;
        if (reachThing(int(i), GoalKind::SearchDrawer, g)) {
            g.cost -= kDrawerBonus;
            if (best.kind == GoalKind::None || g.cost < best.cost) best = g;
        }
    }
    for (size_t i = 0; i < m.lookouts.size(); ++i) {
        const Lookout& l = m.lookouts[i];
        if (l.seen || l.blockedUntil > now) continue;
        float metres = 0;
        if (!reach(l.point, 0.5f, metres)) continue;
        if (best.kind == GoalKind::None || metres < best.cost) best = {GoalKind::Explore, -1, int(i), l.point, metres};
    }
    return best;
}

} // namespace game::bot
