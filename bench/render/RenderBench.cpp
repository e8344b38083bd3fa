// Renders a house-sized scene (150 boxes, 6 point lights, fog) at 1280x720 for
// 600 frames at each of the project's quality levels and reports the median
// frame time, the draw calls per frame and the renderer's own CPU time per
// frame. Targets: frame <= 12 ms, <= 150 draws, renderer CPU <= 1 ms, with
// llvmpipe held to two threads (LP_NUM_THREADS=2) and the SDL offscreen driver
// (SDL_VIDEODRIVER may choose another, e.g. x11 under Xvfb). The game's own house,
// as the game scene builds it, is measured from three rooms at the default level
// (full resolution, lightmaps, the torch's shadow) and, for the ratio, as it was lit
// before the bake (half resolution, and full resolution, both without lightmaps).
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include "engine/platform/Platform.h"
#include "engine/platform/QualitySettings.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Assets.h"
#include "support/TestWorld.h"

namespace {

bool OpenWindow()
{
    static bool ok = [] {
        setenv("LP_NUM_THREADS", "2", 0);
        gh::Status s = grimhold::test::OpenOffscreenWindow(1280, 720, "Grimhold render bench");
        if (!s) std::fprintf(stderr, "bench_render: %s\n", s.error().c_str());
        std::atexit([] { gh::Platform::Shutdown(); });
        return s.ok();
    }();
    return ok;
}

// The window, or the benchmark marked skipped.
bool HaveWindow(benchmark::State& state)
{
    if (OpenWindow()) return true;
    state.SkipWithError("no GL context (SDL offscreen driver)");
    return false;
}

std::shared_ptr<gh::Material> TexturedMaterial(const char* texture, gh::Vec2 tiling)
{
    auto m = std::make_shared<gh::Material>();
    m->name = texture;
    auto t = gh::Assets::Load<gh::Texture>(texture);
    if (t) m->texture.asset = t.value();
    m->tiling = tiling;
    return m;
}

gh::GameObject* Box(grimhold::test::TestWorld& w, gh::Vec3 pos, gh::Vec3 scale, std::shared_ptr<gh::Material> m)
{
    gh::GameObject* go = w.Create("box");
    go->transform().setPosition(pos);
    go->transform().setLocalScale(scale);
    go->AddComponent<gh::MeshFilter>()->SetMesh(gh::Mesh::Cube());
    go->AddComponent<gh::MeshRenderer>()->setSharedMaterial(std::move(m));
    return go;
}

// A 24 x 16 unit house: floor, ceiling, outer and inner walls, and furniture, 150 boxes in all.
void BuildHouse(grimhold::test::TestWorld& w)
{
    auto wood = TexturedMaterial("wood", {4, 4});
    auto wallpaper = TexturedMaterial("wallpaper", {3, 1});
    auto concrete = TexturedMaterial("concrete", {6, 6});
    auto metal = TexturedMaterial("metal", {1, 1});
    auto fabric = TexturedMaterial("fabric", {1, 1});
    auto ceiling = TexturedMaterial("ceiling", {6, 6});
    int boxes = 0;
    auto add = [&](gh::Vec3 p, gh::Vec3 s, std::shared_ptr<gh::Material> m) { Box(w, p, s, std::move(m)); ++boxes; };
    add({0, -0.05f, 0}, {24, 0.1f, 16}, concrete);
    add({0, 3.05f, 0}, {24, 0.1f, 16}, ceiling);
    add({0, 1.5f, 8}, {24, 3, 0.2f}, wallpaper);
    add({0, 1.5f, -8}, {24, 3, 0.2f}, wallpaper);
    add({12, 1.5f, 0}, {0.2f, 3, 16}, wallpaper);
    add({-12, 1.5f, 0}, {0.2f, 3, 16}, wallpaper);
    // Inner walls with door gaps: a 3 x 2 grid of rooms.
    for (int i = -1; i <= 1; i += 2)
        for (int seg = 0; seg < 3; ++seg) {
            add({float(i) * 4, 1.5f, -8 + 2.0f + float(seg) * 6}, {0.2f, 3, 4}, wallpaper);
        }
    for (int seg = 0; seg < 4; ++seg) add({-12 + 1.5f + float(seg) * 7, 1.5f, 0}, {4, 3, 0.2f}, wallpaper);
    // Furniture: tables, shelves, crates, chairs, until 150.
    uint32_t seed = 12345;
    auto rnd = [&] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    };
    std::shared_ptr<gh::Material> furn[] = {wood, metal, fabric, wood};
    while (boxes < 150) {
        gh::Vec3 s{0.4f + rnd() * 1.2f, 0.3f + rnd() * 1.5f, 0.4f + rnd() * 1.0f};
        gh::Vec3 p{-11 + rnd() * 22, s.y / 2, -7.5f + rnd() * 15};
        add(p, s, furn[boxes % 4]);
    }
    const gh::Vec3 lamps[6] = {{-8, 2.7f, -4}, {0, 2.7f, -4}, {8, 2.7f, -4}, {-8, 2.7f, 4}, {0, 2.7f, 4}, {8, 2.7f, 4}};
    for (gh::Vec3 p : lamps) {
        gh::GameObject* go = w.Create("lamp");
        go->transform().setPosition(p);
        auto* l = go->AddComponent<gh::Light>();
        l->color = {1.0f, 0.85f, 0.6f};
        l->intensity = 1.6f;
        l->range = 7;
    }
    gh::RenderSettings::Reset();
    gh::RenderSettings::Get().fogEndDistance = 11; // the "normal" darkness
    gh::RenderSettings::Get().ambientLight = {0.08f, 0.08f, 0.1f};
}

// Frames per run: 600, or GRIMHOLD_BENCH_FRAMES (the quick run with the tests uses a few).
int Frames(int normal)
{
    const char* e = std::getenv("GRIMHOLD_BENCH_FRAMES");
    int n = e ? std::atoi(e) : 0;
    return n > 0 ? n : normal;
}

double ProcessCpuMilliseconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

double Median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_HouseFrame(benchmark::State& state)
{
    if (!HaveWindow(state)) return;
    grimhold::test::TestWorld w; // with the project's quality levels
    const int level = int(state.range(0));
    if (level >= int(gh::QualitySettings::levels().size())) {
        state.SkipWithError("the project has no such quality level");
        return;
    }
    const bool isDefault = level == gh::QualitySettings::GetQualityLevel();
    gh::InstallRender(w.engine(), false);
    gh::QualitySettings::SetQualityLevel(level, true);
    BuildHouse(w);
    gh::GameObject* cam = w.Create("player camera");
    cam->AddComponent<gh::Camera>();
    cam->transform().setPosition({-6, 1.6f, -4});

    std::vector<double> frames, cpu, build, wall, draws;
    frames.reserve(600);
    float yaw = 0;
    const char* png = std::getenv("GRIMHOLD_BENCH_PNG"); // a picture of the house from frame 100
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        if (png && frames.size() == 100) gh::Renderer::RequestScreenshot(png + std::string("_") + gh::QualitySettings::current().name + ".png");
        yaw += 0.6f; // the player looks around the room
        cam->transform().setEulerAngles({5, yaw, 0});
        w.Step();
        gh::Platform::SwapWindow();
        glFinish(); // the frame counts until llvmpipe finished its pixels
        frames.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        cpu.push_back(gh::Renderer::stats().cpuMilliseconds);
        build.push_back(gh::Renderer::stats().buildMilliseconds);
        wall.push_back(gh::Renderer::stats().wallMilliseconds);
        draws.push_back(gh::Renderer::stats().drawCalls);
    }
    state.counters["median_frame_ms"] = Median(frames);
    state.counters["renderer_cpu_ms"] = Median(cpu);
    state.counters["renderer_build_ms"] = Median(build);
    state.counters["renderer_wall_ms"] = Median(wall);
    state.counters["draw_calls"] = *std::max_element(draws.begin(), draws.end());
    state.counters["frames"] = double(frames.size());
    const gh::QualityLevel& q = gh::QualitySettings::current();
    state.SetLabel(q.name + (isDefault ? " (default)" : "") + gh::Str(", scale ", q.renderScale, ", lights ", q.maxLights, ", msaa ", q.msaa));
}

// How the game's house is lit in a run: as the default level does it now, or as it was
// before the light bake (the old default's half resolution, or full resolution, with every
// lamp summed per pixel and no shadow), so the gain reads as a ratio from one run; or as the
// default level draws it, but culled by the frustum alone, not by the rooms and doorways too.
enum class HouseLighting { Default, OldDefault, NativeUnbaked, DefaultWithoutRooms };

// The game's own house (the scene the game plays, with its models): a camera in the middle
// of a room (the bedroom, 0; the corridor, 1; the living room, 2) turning on the spot as a
// player looks around, with the lighting (and culling) of the second argument. With
// GRIMHOLD_BENCH_PNG=PREFIX, the default level's runs write PREFIX_house_ROOM.png of frame 100.
void BM_GameHouseFrame(benchmark::State& state)
{
    if (!HaveWindow(state)) return;
    grimhold::test::TestWorld w;
    gh::InstallRender(w.engine(), false);
    const auto lighting = HouseLighting(state.range(1));
    if (lighting == HouseLighting::OldDefault)
        gh::QualitySettings::Configure(nlohmann::json::parse(
            R"({"levels": [{"name": "Medium before the bake", "renderScale": 0.5, "maxLights": 6}], "default": 0})"));
    if (lighting == HouseLighting::NativeUnbaked)
        gh::QualitySettings::Configure(
            nlohmann::json::parse(R"({"levels": [{"name": "Native, unbaked", "renderScale": 1.0, "maxLights": 6}], "default": 0})"));
    gh::RenderSettings::Get().useLightmaps = lighting == HouseLighting::Default || lighting == HouseLighting::DefaultWithoutRooms;
    gh::RenderSettings::Get().portalCulling = lighting != HouseLighting::DefaultWithoutRooms;
    gh::QualitySettings::SetQualityLevel(gh::QualitySettings::GetQualityLevel(), true);
    if (gh::Status s = w.LoadBuildScene(1); !s) {
        state.SkipWithError(s.error().c_str());
        return;
    }
    gh::GameObject* house = w.Find("House");
    const gh::Vec3 rooms[] = {{5, 1.6f, 4}, {11.5f, 1.6f, 8}, {18.5f, 1.6f, 4.5f}};
    gh::Vec3 origin = house ? house->transform().position() : gh::Vec3{};
    gh::GameObject* cam = w.Create("bench camera");
    auto* c = cam->AddComponent<gh::Camera>();
    c->depth = 50; // drawn over the game's own cameras
    cam->transform().setPosition(origin + rooms[state.range(0) % 3]);
    // Only the bench's camera draws (the game switches its own on and off during the wake-up):
    // one the game switches on again within a step sees and clears nothing.
    auto onlyOurs = [&] {
        for (gh::Camera* other : w.engine().FindObjectsOfType<gh::Camera>(true))
            if (other != c) {
                other->cullingMask = 0;
                other->clearFlags = gh::CameraClearFlags::Nothing;
                if (other->enabled()) other->setEnabled(false);
            }
    };
    for (int i = 0; i < 30; ++i) { onlyOurs(); w.Step(); } // the scene's first frames: uploads, the wake-up starting
    std::vector<double> frames, draws, renderCpu, drawLights;
    // The process's CPU time (all of llvmpipe's threads too) per frame: unlike the wall
    // time it hardly moves when other work shares the machine.
    const double cpu0 = ProcessCpuMilliseconds();
    float yaw = 0;
    // A picture of the room from frame 100 (the default level only), to compare builds by.
    const char* png = lighting == HouseLighting::Default ? std::getenv("GRIMHOLD_BENCH_PNG") : nullptr;
    static const char* const kRoomNames[] = {"bedroom", "corridor", "living-room"};
    for (auto _ : state) {
        onlyOurs();
        if (png && frames.size() == 100) gh::Renderer::RequestScreenshot(gh::Str(png, "_house_", kRoomNames[state.range(0) % 3], ".png"));
        auto t0 = std::chrono::steady_clock::now();
        yaw += 0.6f;
        cam->transform().setEulerAngles({5, yaw, 0});
        w.Step();
        gh::Platform::SwapWindow();
        glFinish();
        frames.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        draws.push_back(gh::Renderer::stats().drawCalls);
        renderCpu.push_back(gh::Renderer::stats().cpuMilliseconds);
        drawLights.push_back(gh::Renderer::stats().drawLights);
    }
    state.counters["median_frame_ms"] = Median(frames);
    state.counters["renderer_cpu_ms"] = Median(renderCpu); // the main thread's part: culling, GL calls, vertices
    state.counters["median_draw_lights"] = Median(drawLights);
    state.counters["cpu_ms_per_frame"] = (ProcessCpuMilliseconds() - cpu0) / double(std::max<size_t>(frames.size(), 1));
    state.counters["draw_calls"] = *std::max_element(draws.begin(), draws.end());
    state.counters["median_draw_calls"] = Median(draws);
    const gh::QualityLevel& q = gh::QualitySettings::current();
    const bool isDefault = lighting == HouseLighting::Default || lighting == HouseLighting::DefaultWithoutRooms;
    state.SetLabel(gh::Str(q.name, isDefault ? " (default)" : "", ", scale ", q.renderScale,
                           gh::RenderSettings::Get().useLightmaps ? ", lightmaps" : ", no lightmaps",
                           q.shadows ? ", torch shadow" : "",
                           gh::RenderSettings::Get().portalCulling ? "" : ", culled by the frustum alone"));
}

// The floor figures are taken at the window's own resolution, whatever the project's levels scale.
void UseNativeLevel()
{
    gh::QualitySettings::Configure(nlohmann::json::parse(R"({"levels": [{"name": "Native", "maxLights": 4}], "default": 0})"));
}

// Steps and presents one frame per iteration, waiting for llvmpipe's pixels; the median in ms.
double TimeStillFrames(benchmark::State& state, grimhold::test::TestWorld& w)
{
    std::vector<double> frames;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        w.Step();
        gh::Platform::SwapWindow();
        glFinish();
        frames.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    return Median(frames);
}

// Clear and present only: the machine's floor, to read the other figures against.
void BM_EmptyFrame(benchmark::State& state)
{
    if (!HaveWindow(state)) return;
    grimhold::test::TestWorld w;
    gh::InstallRender(w.engine(), false);
    UseNativeLevel();
    w.Create("cam")->AddComponent<gh::Camera>();
    state.counters["median_frame_ms"] = TimeStillFrames(state, w);
}

// The cost of one screen of lit, fogged, textured pixels: the unit the house frame is made of.
void BM_FullScreenOfPixels(benchmark::State& state)
{
    if (!HaveWindow(state)) return;
    grimhold::test::TestWorld w;
    gh::InstallRender(w.engine(), false);
    UseNativeLevel();
    gh::RenderSettings::Reset();
    gh::RenderSettings::Get().fogEndDistance = 11;
    w.Create("cam")->AddComponent<gh::Camera>();
    Box(w, {0, 0, 2}, {8, 8, 0.1f}, TexturedMaterial("wallpaper", {3, 3}));
    for (int i = 0; i < 4; ++i) {
        gh::GameObject* go = w.Create("lamp");
        go->transform().setPosition({float(i) - 1.5f, 0.5f, 1});
        go->AddComponent<gh::Light>()->range = 7;
    }
    state.counters["median_frame_ms"] = TimeStillFrames(state, w);
}

} // namespace

BENCHMARK(BM_EmptyFrame)->Iterations(Frames(100))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullScreenOfPixels)->Iterations(Frames(100))->Unit(benchmark::kMillisecond);
// One run per quality level of the project (six today; an index past the last is skipped).
BENCHMARK(BM_HouseFrame)->DenseRange(0, 5)->Iterations(Frames(600))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameHouseFrame)->ArgsProduct({{0, 1, 2}, {0, 1, 2, 3}})->Iterations(Frames(600))->Unit(benchmark::kMillisecond);
