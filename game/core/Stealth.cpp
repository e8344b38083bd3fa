// The stealth table: one row per difficulty level (docs/house.md shows it).
#include "Stealth.h"

namespace game {

namespace {
// search, hear, doors, hiding, turn; searchTime, spots; run, walk, bang radii; chance; turn rate.
constexpr StealthLevel kRows[kStealthLevels] = {
    {false, false, false, false, false, 0, 0, 0, 0, 0, 0, 0},     // no enemy
    {true, false, false, false, true, 4, 1, 0, 0, 0, 0, 240},     // he hears nothing (difficulty row)
    {true, true, true, true, false, 6, 1, 8, 3, 9, 0.25f, 0},    // turns as the rows' enemy does
    {true, true, true, true, true, 8, 2, 10, 4, 11, 0.5f, 270},
    {true, true, true, true, true, 10, 2, 12, 5, 13, 0.75f, 300},
};
} // namespace

StealthLevel StealthForDifficulty(int level)
{
    if (level < 0 || level >= kStealthLevels) return {};
    return kRows[level];
}

} // namespace game
