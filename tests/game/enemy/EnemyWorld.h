// A small walled yard for the enemy: a floor, a wall to hide behind, three
// waypoints, the services it talks to and a stand-in player.
#pragma once

#include <string>

#include "game/core/SaveManager.h"
#include "game/enemy/Enemy.h"
#include "support/TestWorld.h"

namespace grimhold::test {

// The stored settings the enemy reads: difficulty 2's values unless told otherwise. The stored
// level itself is 0 unless told: the stealth table's row 0, the enemy of the difficulty rows alone.
inline std::string RecordXml(bool disableEnemy = false, bool canHear = true, float speed = 0.7f, bool walkSound = true,
                             int level = 0)
{
    return gh::Str("<PlayerData><difficultyIndex>", level, "</difficultyIndex><disableEnemy>", disableEnemy ? "true" : "false",
                   "</disableEnemy><enemyCanHear>", canHear ? "true" : "false", "</enemyCanHear><enemyWalkSound>",
                   walkSound ? "true" : "false", "</enemyWalkSound><enemySpeedModifier>", speed,
                   "</enemySpeedModifier></PlayerData>");
}

struct EnemyYard {
    std::string record = RecordXml();
    bool randomWaypoint = false;
    float walkSpeed = 3;
    float idleTime = 1;
    gh::Vec3 playerAt{0, 0.9f, -8}; // behind the enemy's back, far from the patrol

    std::string Scene() const;
};

// Loads the yard and steps the first frame; the enemy is then at home and walking.
gh::Status LoadEnemyYard(TestWorld& w, const EnemyYard& yard = {});

inline game::Enemy* TheEnemy() { return game::Enemy::Instance.get(); }

// The yard lies around the enemy's home, (-40, -10.2, 31): the enemy is a root object.
constexpr gh::Vec3 kYardOrigin{-40, -10.2f, 31};
inline gh::Vec3 YardPoint(gh::Vec3 local) { return kYardOrigin + local; }
// A yard point as scene JSON: "[x, y, z]".
inline std::string YardJson(float x, float y, float z)
{
    gh::Vec3 p = YardPoint({x, y, z});
    return gh::Str("[", p.x, ", ", p.y, ", ", p.z, "]");
}

} // namespace grimhold::test
