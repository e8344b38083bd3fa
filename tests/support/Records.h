// Stored settings records the tests start games with, as the difficulty menu writes them.
#pragma once

namespace grimhold::test {

// Difficulty 2 ("Normal"): his footsteps heard, cameras off, he hears, runs at 0.7, darkness 11.
inline const char* kDifficulty2 = "<PlayerData><difficultyIndex>2</difficultyIndex><disableEnemy>false</disableEnemy>"
                                  "<cameraWillWork>false</cameraWillWork><enemyCanHear>true</enemyCanHear>"
                                  "<enemySpeedModifier>0.7</enemySpeedModifier><sceneDarkness>11</sceneDarkness></PlayerData>";

} // namespace grimhold::test
