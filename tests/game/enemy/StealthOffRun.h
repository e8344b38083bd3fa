// One scripted run of the enemy in the real house, as the difficulty rows alone have
// him (patrol, a noise, a camera, sight, a chase and a capture): where he stands and
// which way he faces every half second. The stealth tests compare it with the run
// the enemy made before any of his searching, hearing or turning existed.
#pragma once

#include <vector>

#include "EnemyWorld.h"
#include "engine/physics/Physics.h"

namespace grimhold::test {

struct RunSample {
    float x, z, yaw;
};

// `prepare` runs once the scene stands, before the first scripted frame.
template <class Prepare>
std::vector<RunSample> SpecEnemyRun(TestWorld& w, const std::string& record, Prepare prepare)
{
    std::vector<RunSample> out;
    w.engine().prefs().SetString("NewDataKey", record);
    if (!w.LoadSceneFile(grimhold::DefaultAssetsDir() + "/scenes/tests/HouseTestMode.json").ok()) return out;
    w.Step();
    game::Enemy* e = TheEnemy();
    gh::GameObject* player = w.Find("Player");
    if (!e || !player) return out;
    prepare(*e);
    // The house's (0, 0, 0) is (-58.5, -10.2, 18.5): the player waits in the corridor's south end.
    player->transform().setPosition({-58.5f + 11.5f, -10.2f + 1.0f, 18.5f + 3.0f});
    gh::Physics::SyncTransforms();
    gh::GameObject* noise = w.Create("Scripted Noise");
    noise->transform().setPosition({-58.5f + 6.0f, -10.2f + 0.5f, 18.5f + 12.0f});
    int chased = -1;
    for (int i = 0; i < 60 * 80; ++i) {
        if (i == 120) e->setInspectingTransform(noise);
        // Half a second into the first chase the player is gone, into the bedroom's far corner:
        // the chase runs out on the forget timer.
        if (chased < 0 && e->enemyState == "Chase") chased = i;
        if (chased >= 0 && i == chased + 30) {
            player->transform().setPosition({-58.5f + 1.0f, -10.2f + 1.0f, 18.5f + 1.0f});
            gh::Physics::SyncTransforms();
        }
        w.Step();
        if (i % 30 == 0) {
            gh::Vec3 p = e->transform().position();
            out.push_back({p.x, p.z, e->transform().eulerAngles().y});
        }
    }
    return out;
}

} // namespace grimhold::test
