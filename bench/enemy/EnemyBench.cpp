// The enemy's per-frame cost in the patrol scene: its routines, navigation
// agent, animator, body and senses, and forget timer. The same world is stepped
// in alternating blocks with the enemy patrolling and switched off, so machine
// load falls on both alike; the difference of the medians is the enemy's cost.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "app/Runtime.h"
#include "game/enemy/Enemy.h"
#include "support/TestWorld.h"

namespace {
const char* kRecord = "<PlayerData><difficultyIndex>2</difficultyIndex><disableEnemy>false</disableEnemy></PlayerData>";

double Median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
    return v[v.size() / 2];
}
} // namespace

static void BM_EnemyFrameCost(benchmark::State& state)
{
    gh::Log::SetStderr(false);
    grimhold::test::TestWorld w;
    w.engine().prefs().SetString("NewDataKey", kRecord);
    gh::Status s = w.LoadSceneFile(grimhold::DefaultAssetsDir() + "/scenes/tests/EnemyPatrol.json");
    if (!s) {
        state.SkipWithError(s.error().c_str());
        return;
    }
    w.StepFrames(120); // past the bake and the first steps of the patrol
    gh::GameObject* enemy = &game::Enemy::Instance->gameObject();
    std::vector<double> on, off;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        for (int block = 0; block < 2; ++block) {
            // Switching the enemy off ends its routines; switched on, it starts over from home.
            enemy->SetActive(block == 0);
            if (block == 0) game::Enemy::Instance->resetEnemy(); // patrolling again from home
            w.StepFrames(5);
            for (int i = 0; i < 60; ++i) {
                auto t0 = Clock::now();
                w.Step();
                double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
                (block == 0 ? on : off).push_back(us);
            }
        }
    }
    double withEnemy = Median(on), without = Median(off);
    state.counters["frame_with_enemy_us"] = withEnemy;
    state.counters["frame_without_us"] = without;
    state.counters["enemy_us"] = withEnemy - without;
}
BENCHMARK(BM_EnemyFrameCost)->Unit(benchmark::kMillisecond)->Iterations(40);
