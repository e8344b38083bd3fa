// Trigger volumes in numbers: one object carrying N trigger boxes on a grid or stacked (and
// then also carried about),
// and a body lying in a few of them, stepped at the physics step. What a step costs should
// grow with the triggers that overlap something, not with every trigger against every other.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

#include "engine/physics/Colliders.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "support/TestWorld.h"

namespace {

struct Counter : gh::Component {
    int stays = 0;
    void OnTriggerStay(gh::Collider*) { ++stays; }
};

void BM_TriggersOnOneObject(benchmark::State& state)
{
    const int n = int(state.range(0));
    const bool stacked = state.range(1) != 0;
    const bool moving = state.range(1) == 2; // stacked, and the object carried about every step
    gh::RegisterPhysicsComponents();
    grimhold::test::TestWorld world;
    gh::InstallPhysics(world.engine());
    gh::GameObject* floor = world.Create("Floor");
    floor->transform().setPosition({0, -0.5f, 0});
    floor->AddComponent<gh::BoxCollider>()->size = {1000, 1, 1000};
    gh::GameObject* swarm = world.Create("Swarm");
    for (int i = 0; i < n; ++i) {
        auto* b = swarm->AddComponent<gh::BoxCollider>();
        b->isTrigger = true;
        // Side by side on a grid, or all in one place, one over the other.
        b->center = stacked ? gh::Vec3{0, 0.5f, 0} : gh::Vec3{float(i % 100) * 1.5f, 0.5f, float(i / 100) * 1.5f};
        b->size = {1, 1, 1};
    }
    auto* counter = swarm->AddComponent<Counter>();
    gh::GameObject* item = world.Create("Item");
    item->transform().setPosition({0.75f, 0.5f, 0});
    item->AddComponent<gh::BoxCollider>()->size = {1.2f, 1, 1};
    item->AddComponent<gh::Rigidbody>();
    world.StepFrames(5, 0.02f);
    float t = 0;
    for (auto _ : state) {
        if (moving) swarm->transform().setPosition({0.2f * std::sin(t += 0.1f), 0, 0});
        world.StepFrames(1, 0.02f);
    }
    state.counters["stays_per_step"] = double(counter->stays) / double(state.iterations() + 5);
}
// Up to 3000 here, so the smoke run with the tests stays short (3000 stacked boxes are 4.5 million
// overlapping pairs for Bullet's broadphase to refuse as they are added); GRIMHOLD_BENCH_TRIGGERS=10000
// adds that many, stacked and on the grid.
BENCHMARK(BM_TriggersOnOneObject)->ArgsProduct({{100, 1000, 3000}, {0, 1, 2}})->ArgNames({"triggers", "stacked"})->Unit(benchmark::kMicrosecond);
const int kMoreTriggers = [] {
    const char* n = std::getenv("GRIMHOLD_BENCH_TRIGGERS");
    const int count = n ? std::atoi(n) : 0;
    if (count > 0)
        benchmark::RegisterBenchmark("BM_TriggersOnOneObject", BM_TriggersOnOneObject)
            ->ArgsProduct({{count}, {0, 1, 2}})->ArgNames({"triggers", "stacked"})->Unit(benchmark::kMicrosecond);
    return count;
}();

} // namespace
