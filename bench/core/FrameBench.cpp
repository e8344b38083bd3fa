// The frame loop's own cost: 1,000 active components with a per-frame method
// and 100 waiting routines; and loading a scene file of 500 objects.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "engine/scene/ComponentRegistry.h"
#include "support/TestWorld.h"

namespace {
// Times whole engine frames over a populated world, and the load of a scene file it writes itself.
// Populate fills the engine with Spinner and Waiter objects; each frame benchmark then takes one
// step before its timed loop, so that first-frame work stays out of the result. The scene
// benchmark reuses Spinner, which has to be registered by name before a file can refer to it.
struct Spinner : gh::Component {
    float angle = 0;
    float speed = 90;
    void Update() { angle += speed * gh::Time::deltaTime(); }
    static void Fields(auto& f)
    {
        f("angle", &Spinner::angle);
        f("speed", &Spinner::speed);
    }
};

struct Waiter : gh::Component {
    int wakes = 0;
    gh::Routine Wait()
    {
        // A wait of 1000 s equals 60,000 frames of 1/60 s, so a frame pays for routines that wait
        // and hardly ever for one that wakes.
        for (;;) {
            co_await gh::WaitSeconds{1000.0f};
            ++wakes;
        }
    }
    void Start() { StartRoutine(Wait()); }
};
} // namespace

namespace {
void Populate(gh::Engine& e)
{
    for (int i = 0; i < 1000; ++i) e.CreateGameObject("spinner")->AddComponent<Spinner>();
    for (int i = 0; i < 100; ++i) e.CreateGameObject("waiter")->AddComponent<Waiter>();
}
} // namespace

// The frame loop itself: the engine with no modules installed.
static void BM_FrameLoopWith1000ComponentsAnd100Routines(benchmark::State& state)
{
    gh::Log::SetStderr(false);
    gh::Engine e;
    Populate(e);
    e.Step(1.0f / 60);
    for (auto _ : state) e.Step(1.0f / 60);
    state.counters["routines"] = double(e.routines().count());
}
BENCHMARK(BM_FrameLoopWith1000ComponentsAnd100Routines)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same with every module of the game installed (headless): what a frame costs before any game content.
static void BM_RuntimeFrameWith1000ComponentsAnd100Routines(benchmark::State& state)
{
    gh::Log::SetStderr(false);
    grimhold::test::TestWorld w;
    Populate(w.engine());
    w.Step();
    for (auto _ : state) w.Step();
}
BENCHMARK(BM_RuntimeFrameWith1000ComponentsAnd100Routines)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Taken from the populated result above, this leaves what the 1,100 objects add to a frame with
// the modules installed.
static void BM_RuntimeEmptyFrame(benchmark::State& state)
{
    gh::Log::SetStderr(false);
    grimhold::test::TestWorld w;
    w.Step();
    for (auto _ : state) w.Step();
}
BENCHMARK(BM_RuntimeEmptyFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

static void BM_LoadSceneOf500Objects(benchmark::State& state)
{
    gh::Log::SetStderr(false);
    gh::RegisterComponent<Spinner>("BenchSpinner");
    namespace fs = std::filesystem;
    // The process id keeps two runs at the same time from sharing, and deleting, one file.
    fs::path file = fs::temp_directory_path() / ("grimhold_bench_scene_" + std::to_string(::getpid()) + ".json");
    {
        gh::json objects = gh::json::array();
        for (int i = 0; i < 500; ++i) {
            gh::json o = {{"id", gh::Str("o", i)},
                          {"name", gh::Str("Object ", i)},
                          {"position", {i * 0.5, 0, i % 7}},
                          {"rotation", {0, i % 360, 0}},
                          {"components", gh::json::array({{{"type", "BenchSpinner"}, {"speed", i}}})}};
            // Every fifth object gets a child, 100 in all, so a load creates 600 objects though
            // the list holds 500.
            if (i % 5 == 0) o["children"] = gh::json::array({{{"name", "child"}, {"position", {0, 1, 0}}}});
            objects.push_back(o);
        }
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the first load.
        std::ofstream(file) << gh::json{{"objects", objects}}.dump(1);
    }
    grimhold::test::TestWorld w;
    for (auto _ : state) {
        gh::Status s = gh::SceneManager::LoadSceneFileNow(file.string());
        if (!s) state.SkipWithError(s.error().c_str());
    }
    fs::remove(file);
}
BENCHMARK(BM_LoadSceneOf500Objects)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
