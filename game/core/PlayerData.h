// The record of the player's settings: quality, difficulty and the six values
// a difficulty level expands into. Stored as XML under "NewDataKey".
#pragma once

#include <cstdint>

namespace game {

struct PlayerData {
    static constexpr const char* kTypeName = "PlayerData";

    int32_t qualityIndex = 2;
    int32_t difficultyIndex = 0;
    bool disableEnemy = false;
    bool cameraWillWork = true;
    bool enemyCanHear = true;
    bool enemyWalkSound = true;
    float enemySpeedModifier = 1.25f; // on the enemy's run speed and run animation, kSpeedModifierRange
    float sceneDarkness = 11;         // fog end distance in the game scene, world units, kDarknessRange

    // What a stored record may hold (the difficulty rows use 0.5 to 1.5 and 7 to 13):
    // beyond these, a value is not a setting but damage.
    static constexpr float kSpeedModifierRange[2] = {0.1f, 5.0f};
    static constexpr float kDarknessRange[2] = {1.0f, 1000.0f};

    // Declaration order is the order of the stored form.
    static void Fields(auto& f)
    {
        f("qualityIndex", &PlayerData::qualityIndex);
        f("difficultyIndex", &PlayerData::difficultyIndex);
        f("disableEnemy", &PlayerData::disableEnemy);
        f("cameraWillWork", &PlayerData::cameraWillWork);
        f("enemyCanHear", &PlayerData::enemyCanHear);
        f("enemyWalkSound", &PlayerData::enemyWalkSound);
        f("enemySpeedModifier", &PlayerData::enemySpeedModifier);
        f("sceneDarkness", &PlayerData::sceneDarkness);
    }
};

} // namespace game
