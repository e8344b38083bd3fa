// The enemy's per-frame cost in the patrol scene: its routines, navigation
// agent, animator and forget timer. Measured as the frame time of the scene
// with the enemy patrolling, against the same scene with the enemy switched off.
#include <benchmark/benchmark.h>

#include "app/Runtime.h"
#include "game/enemy/Enemy.h"
#include "support/TestWorld.h"

namespace {
const char* kRecord = "<PlayerData><difficultyIndex>2</difficultyIndex><disableEnemy>false</disableEnemy></PlayerData>";

void RunPatrol(benchmark::State& state, bool enemyOn)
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
    if (!enemyOn) game::Enemy::Instance->gameObject().SetActive(false);
    for (auto _ : state) w.Step();
}
} // namespace

static void BM_PatrolFrameWithEnemy(benchmark::State& state) { RunPatrol(state, true); }
static void BM_PatrolFrameWithoutEnemy(benchmark::State& state) { RunPatrol(state, false); }
BENCHMARK(BM_PatrolFrameWithEnemy)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PatrolFrameWithoutEnemy)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
