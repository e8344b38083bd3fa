// The chain of locks as the bot works it out from what it has seen.
#include "game/bot/BotPlanner.h"

#include <algorithm>

namespace game::bot {

namespace {

constexpr float kReachOfHands = 1.2f; // metres from the thing the bot wants to stand within
constexpr float kDrawerBonus = 4.0f;  // a drawer is worth a few metres' detour over a bare place
constexpr float kPistolDetour = 8.0f; // metres the bot walks for the pistol with its hands free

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

// A key seen on the blades of a fan still spinning: out of reach until the fan stops.
bool RidesFan(const Memory& m, const Thing& t)
{
    return m.fan >= 0 && !m.fanJammed && gh::Distance(t.lastPos, m.things[size_t(m.fan)].lastPos) < 1.2f;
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
    case GoalKind::JamFan: return "jam the fan";
    case GoalKind::TakeRod: return "take the rod";
    case GoalKind::MountHandle: return "mount the handle";
    case GoalKind::TakeHandle: return "take the handle";
    case GoalKind::TypeCode: return "type the code";
    case GoalKind::TakeNote: return "take the note";
    case GoalKind::TakePistol: return "take the pistol";
    case GoalKind::TakeDrink: return "take the drink";
    case GoalKind::BuyDrink: return "buy a drink";
    case GoalKind::TakeCoin: return "take the coin";
    case GoalKind::SearchDrawer: return "search a drawer";
    case GoalKind::Explore: return "explore";
    case GoalKind::Flee: return "flee";
    case GoalKind::Hide: return "hide";
    case GoalKind::Lure: return "lure the enemy away";
    case GoalKind::Shoot: return "shoot the enemy";
    case GoalKind::Drink: return "drink";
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
    // The pistol is kept while it has a shot left (or is not known to be empty).
    if (t.pistol) return m.ammo == 0 && m.reserve == 0;
    // A drink is for drinking, a coin for a drink once the dispenser is found.
    if (t.drink) return false;
    if (t.coin) return m.dispenser < 0;
    // The puzzles' things are kept until they have done their part.
    if (t.note) return !m.code.empty();
    if (t.handle) return m.panelOn;
    if (t.rod) return m.fanJammed;
    return true;
}

namespace {

// Nothing of the chain in view to take next: the bot searches.
bool Searching(GoalKind k) { return k == GoalKind::Explore || k == GoalKind::SearchDrawer || k == GoalKind::None; }

Goal PlanChain(const Memory& m, float now, const ReachFn& reach);

} // namespace

Goal PlanNext(const Memory& m, float now, const ReachFn& reach)
{
    Goal next = PlanChain(m, now, reach);
    // Hands free and the pistol near: it goes along, until the next thing to take replaces it. When
    // he hears, only while the bot searches: let go for the next thing, it lands with a noise that
    // calls him to the very spot, and soon after a step of the chain there is mostly a next one.
    if (m.held() >= 0 || (m.ammo == 0 && m.reserve == 0) || (m.enemyHears && !Searching(next.kind))) return next;
    for (size_t i = 0; i < m.things.size(); ++i) {
        const Thing& t = m.things[i];
        float metres = 0;
        if (t.pistol && Usable(t, now) && reach(t.lastPos, kReachOfHands, metres) && metres < kPistolDetour)
            return {GoalKind::TakePistol, int(i), -1, t.lastPos, metres};
    }
    return next;
}

namespace {

Goal PlanChain(const Memory& m, float now, const ReachFn& reach)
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
    // A drink for the run: the can in the tray, the coin on the dispenser, the coin lying near.
    if (held >= 0 && m.things[size_t(held)].coin && m.dispenser >= 0 && Usable(m.things[size_t(m.dispenser)], now) &&
        reachThing(m.dispenser, GoalKind::BuyDrink, g))
        return g;
    if (held < 0) {
        bool drinkSeen = false;
        for (size_t i = 0; i < m.things.size(); ++i)
            if (m.things[i].drink && Usable(m.things[i], now)) {
                drinkSeen = true;
                if (reachThing(int(i), GoalKind::TakeDrink, g) && g.cost < kPistolDetour) return g;
            }
        if (!drinkSeen && m.dispenser >= 0)
            for (size_t i = 0; i < m.things.size(); ++i)
                if (m.things[i].coin && Usable(m.things[i], now) && reachThing(int(i), GoalKind::TakeCoin, g) &&
                    g.cost < kPistolDetour)
                    return g;
    }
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
            if (int(i) == held || !t.doorKey || t.worked || !Usable(t, now) || IsSpare(m, int(i)) || RidesFan(m, t)) continue;
            if (!DoorKeyWorthTrying(m, int(i)) && AnyLockedDoor(m)) continue;
            if (reachThing(int(i), GoalKind::FetchDoorKey, g) && (best.kind == GoalKind::None || g.cost < best.cost)) best = g;
        }
        if (best.kind != GoalKind::None) return best;
    }
    // The puzzles before the hall key, the latest step first: each opens the way to the one after.
    auto nearestItem = [&](bool Thing::*what, GoalKind kind) {
        Goal best;
        for (size_t i = 0; i < m.things.size(); ++i) {
            const Thing& t = m.things[i];
            if (int(i) == held || !(t.*what) || !Usable(t, now)) continue;
            if (reachThing(int(i), kind, g) && (best.kind == GoalKind::None || g.cost < best.cost)) best = g;
        }
        return best;
    };
    auto usable = [&](int i) { return i >= 0 && m.things[size_t(i)].blockedUntil <= now; };
    const Thing* inHand = held >= 0 ? &m.things[size_t(held)] : nullptr;
    if (!m.fanJammed) {
        if (inHand && inHand->rod && usable(m.fan) && reachThing(m.fan, GoalKind::JamFan, g)) return g;
        if (m.panelOn && !(inHand && inHand->rod))
            if (Goal r = nearestItem(&Thing::rod, GoalKind::TakeRod); r.kind != GoalKind::None) return r;
    }
    if (!m.panelOn) {
        if (inHand && inHand->handle && usable(m.panel) && reachThing(m.panel, GoalKind::MountHandle, g)) return g;
        if (m.keypadOpen && !(inHand && inHand->handle))
            if (Goal h = nearestItem(&Thing::handle, GoalKind::TakeHandle); h.kind != GoalKind::None) return h;
    }
    if (!m.keypadOpen) {
        if (!m.code.empty() && usable(m.keypad) && reachThing(m.keypad, GoalKind::TypeCode, g)) return g;
        if (m.code.empty())
            if (Goal n = nearestItem(&Thing::note, GoalKind::TakeNote); n.kind != GoalKind::None) return n;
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

} // namespace

} // namespace game::bot
