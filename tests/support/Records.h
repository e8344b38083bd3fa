// Stored settings records the tests start games with, as the difficulty menu writes them.
#pragma once

#include <string>

#include "engine/core/Log.h"

namespace grimhold::test {

// Difficulty 2 ("Normal"): his footsteps heard, cameras off, he hears, runs at 0.7, darkness 11.
inline const char* kDifficulty2 = "<PlayerData><difficultyIndex>2</difficultyIndex><disableEnemy>false</disableEnemy>"
                                  "<cameraWillWork>false</cameraWillWork><enemyCanHear>true</enemyCanHear>"
                                  "<enemySpeedModifier>0.7</enemySpeedModifier><sceneDarkness>11</sceneDarkness></PlayerData>";

// The stored settings of any difficulty level, as the menu writes them.
inline std::string Difficulty(int level)
{
    struct Row {
        bool cameras, hear, walkSound;
        float speed, dark;
    };
    const Row rows[] = {{false, false, true, 1, 13}, {false, false, true, 0.5f, 13}, {false, true, true, 0.7f, 11},
                        {true, true, true, 1.1f, 9}, {true, true, false, 1.5f, 7}};
    const Row& r = rows[level];
    auto b = [](bool v) { return v ? "true" : "false"; };
    return gh::Str("<PlayerData><difficultyIndex>", level, "</difficultyIndex><disableEnemy>false</disableEnemy>",
                   "<cameraWillWork>", b(r.cameras), "</cameraWillWork><enemyCanHear>", b(r.hear),
                   "</enemyCanHear><enemyWalkSound>", b(r.walkSound), "</enemyWalkSound><enemySpeedModifier>", r.speed,
                   "</enemySpeedModifier><sceneDarkness>", r.dark, "</sceneDarkness></PlayerData>");
}

} // namespace grimhold::test
