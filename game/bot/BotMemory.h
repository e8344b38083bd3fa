// What the escape bot knows of the house: only what it has seen, heard or
// found out by trying, as a player would remember it.
#pragma once

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace game::bot {

enum class ThingKind { Door, Drawer, Item, Padlock, Keypad, Panel, Fan, Dispenser };

// One usable thing of the house, remembered from the moment it was first seen.
struct Thing {
    gh::Ref<gh::GameObject> object;
    ThingKind kind = ThingKind::Item;
    std::string name;
    bool seen = false;
    gh::Vec3 lastPos;          // where it was last seen (the centre of what the crosshair hits)
    float lastSeenAt = -1;     // game seconds in the house
    // Items: what they look like.
    bool doorKey = false;      // a key for a door (not a padlock's)
    bool padKey = false;       // a coloured key of the padlock
    gh::Color colour;          // the colour it shows (coloured keys, the padlock)
    bool note = false;         // a paper note with writing on it
    bool handle = false;       // an electric handle (it fits a wall panel)
    bool rod = false;          // a metal rod (it stops something that turns)
    bool pistol = false;       // a pistol (it puts the enemy down for a while)
    bool coin = false;         // a coin (something sells for it)
    bool drink = false;        // a can of drink (a run for a while)
    bool held = false;
    bool worked = false;       // a key that has opened its lock
    bool gone = false;         // looked for where it lay and not there
    // Doors.
    bool locked = false;       // tried and it stayed shut
    bool padlocked = false;    // a padlock hangs on it: no door key is for it
    unsigned obstacle = 0;     // the bot's own mesh keeps off it while it is locked or swung open
    gh::Vec3 obstacleMin, obstacleMax;
    std::vector<int> keysTried; // things tried on it in vain
    bool opened = false;       // doors and drawers: seen open
    // Drawers: opened once and looked into.
    bool searched = false;
    // Given up for a while after failing (out of reach, stuck on the way).
    float blockedUntil = -1;
    int failures = 0;
};

// A place of the house to look at (points of the bot's mesh on a grid).
struct Lookout {
    gh::Vec3 point;
    bool seen = false;
    float blockedUntil = -1;
};

struct Memory {
    std::vector<Thing> things;
    std::vector<Lookout> lookouts;
    int padlock = -1;           // index in things, once seen
    bool padlockColourKnown = false;
    gh::Color padlockColour;
    // The puzzles on the way to the hall key, as far as the bot has worked them.
    std::string code;           // the keypad's code, read off the note in hand
    int keypad = -1, panel = -1, fan = -1; // indices in things, once seen
    int dispenser = -1;         // the drink dispenser, once seen
    bool keypadOpen = false;    // the right code typed: the display showed it and the cage rose
    bool panelOn = false;       // the handle mounted on the wall panel: the shocks are off
    bool fanJammed = false;     // the rod stuck in the fan's blades: they stopped
    // The enemy as last seen or heard.
    bool enemySeen = false;     // in view this frame
    gh::Vec3 enemyPos;
    gh::Vec3 enemyFacing{0, 0, 1}; // the way he faced when last seen
    float enemySeenAt = -1000;
    float enemyHeardAt = -1000; // footsteps close by
    gh::Vec3 enemyHeardDir;     // world direction of the footsteps
    gh::Vec3 enemyHeardPos;     // where they came from, judged by their loudness
    bool chased = false;        // the chase music plays
    float enemyDownUntil = -1000; // shot: he lies on the floor until then
    int ammo = -1, reserve = -1;  // the pistol's display once it has been in hand: in it and spare
    float alarmAt = -1000;      // a security camera's alarm went off (it saw the bot)
    gh::Vec3 alarmPos;          // where the bot stood: the enemy runs there
    // The house as a player comes to know it: the enemy hears what lands (the difficulty says so),
    // and wherever he is put down or wins, he comes back to his home in the storage room.
    bool enemyHears = false;
    bool enemyVeryFast = false; // faster than the drink's run
    gh::Vec3 enemyHome;
    gh::Vec3 enemyHomeFacing{0, 0, 1};
    bool homeKnown = false;
    float enemyBackAt = -1000;  // when he last came back home (a wake-up, his own after a shot)
    // A noise the bot made (an item let go, the dispenser, the jammed fan): he runs to it.
    float noiseAt = -1000;
    gh::Vec3 noisePos;
    bool noiseToFlee = false;   // not yet run from

    int held() const
    {
        for (size_t i = 0; i < things.size(); ++i)
            if (things[i].held) return int(i);
        return -1;
    }
};

inline bool SameColour(gh::Color a, gh::Color b)
{
    return std::abs(a.r - b.r) < 0.1f && std::abs(a.g - b.g) < 0.1f && std::abs(a.b - b.b) < 0.1f;
}

} // namespace game::bot
