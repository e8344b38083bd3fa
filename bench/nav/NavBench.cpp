// Navigation costs on a house-sized mesh (40 x 30 units, two floors joined by
// stairs, 150 boxes): the bake, one path query, one agent's frame.
// Targets: bake <= 300 ms, path query <= 50 us (median), agent frame <= 10 us.
// Carving a door (on and off again) is measured for reference.
#include <benchmark/benchmark.h>

#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavSystem.h"
#include "support/TestWorld.h"
#include "tests/engine/nav/NavTestScenes.h"

namespace {

using grimhold::test::House;

void BakeHouse(benchmark::State& state)
{
    const gh::NavBuildInput input = House(150);
    const gh::NavSettings settings;
    for (auto _ : state) {
        auto mesh = gh::NavMeshData::Bake(input, settings);
        benchmark::DoNotOptimize(mesh->polyCount());
    }
    state.counters["triangles"] = input.triangleCount();
    state.counters["polygons"] = gh::NavMeshData::Bake(input, settings)->polyCount();
}
BENCHMARK(BakeHouse)->Unit(benchmark::kMillisecond)->Iterations(10);

void PathAcrossTheHouse(benchmark::State& state)
{
    auto mesh = gh::NavMeshData::Bake(House(150), gh::NavSettings{});
    gh::NavPath path;
    for (auto _ : state) {
        // From a ground-floor corner, up the stairs, to the far end upstairs.
        mesh->CalculatePath({17, 0, 12}, {-17, 3, 12}, path);
        benchmark::DoNotOptimize(path.corners.data());
    }
    state.counters["corners"] = double(path.corners.size());
    state.counters["complete"] = path.status == gh::NavPathStatus::Complete;
}
BENCHMARK(PathAcrossTheHouse)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void PathBetweenRooms(benchmark::State& state)
{
    auto mesh = gh::NavMeshData::Bake(House(150), gh::NavSettings{});
    gh::NavPath path;
    for (auto _ : state) {
        // A chase-sized query: across the ground floor through a doorway.
        mesh->CalculatePath({12, 0, 8}, {12, 0, -8}, path);
        benchmark::DoNotOptimize(path.corners.data());
    }
    state.counters["corners"] = double(path.corners.size());
    state.counters["complete"] = path.status == gh::NavPathStatus::Complete;
}
BENCHMARK(PathBetweenRooms)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void CarveADoor(benchmark::State& state)
{
    auto mesh = gh::NavMeshData::Bake(House(150), gh::NavSettings{});
    for (auto _ : state) {
        // A door closing and opening again: both re-carve the tiles under it.
        unsigned int ref = mesh->AddBoxObstacle({9, 0, 3.5f}, {11, 2, 4.5f});
        mesh->UpdateObstacles();
        mesh->RemoveObstacle(ref);
        mesh->UpdateObstacles();
    }
}
BENCHMARK(CarveADoor)->Unit(benchmark::kMillisecond);

void AgentFrame(benchmark::State& state)
{
    grimhold::test::TestWorld world;
    gh::RegisterNavComponents();
    gh::NavSystem* nav = gh::InstallNav(world.engine());
    nav->Build(House(150));
    gh::GameObject* go = world.Create("Agent");
    go->transform().setPosition({17, 0, 12});
    auto* agent = go->AddComponent<gh::NavMeshAgent>();
    const gh::Vec3 ends[2] = {{17, 0, 12}, {-17, 3, 12}};
    int leg = 1;
    agent->SetDestination(ends[leg]);
    for (auto _ : state) {
        nav->OnUpdate(1.0f / 60.0f);
        if (agent->velocity().sqrLength() < 1e-6f) {
            state.PauseTiming();
            leg = 1 - leg;
            agent->SetDestination(ends[leg]);
            state.ResumeTiming();
        }
    }
}
BENCHMARK(AgentFrame)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace
