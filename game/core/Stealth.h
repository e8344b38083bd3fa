// What the enemy does beyond his patrol, chase and reported noises, per difficulty
// level: whether he searches where he lost the player, hears the player's steps,
// doors and knocks, notices doors left open and looks into hiding places, and how
// far and how long. A table beside the difficulty rows; the rows themselves stay.
#pragma once

namespace game {

struct StealthLevel {
    bool search = false;          // a chase that runs out, or an inspection, ends in a search nearby
    bool hearPlayer = false;      // footsteps, doors swung fast, items knocked over (only where he hears at all)
    bool noticeDoors = false;     // a door he saw shut that stands open makes him look
    bool checkHiding = false;     // a search may open a hiding place near it
    bool boundedTurn = false;     // turns at most turnRate, slowing down for sharp turns
    float searchTime = 0;         // seconds of looking around where the player was last seen (half after an inspection)
    int searchSpots = 0;          // places nearby walked to after looking around
    float runHearRadius = 0;      // units: running footsteps are heard within this
    float walkHearRadius = 0;     // units: walking footsteps; crouching steps are never heard
    float bangHearRadius = 0;     // units: a door swung fast, an item knocked over
    float hidingCheckChance = 0;  // 0..1, for each hiding place near the search
    float turnRate = 0;           // degrees per second
};

inline constexpr int kStealthLevels = 5;

// The row of a difficulty level; outside 0..4 everything is off.
StealthLevel StealthForDifficulty(int level);

} // namespace game
