// Engine set-up shared by the executable, tests and benchmarks.
#include "Runtime.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>

#include "engine/ads/AdScreen.h"
#include "engine/ads/Ads.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Json.h"
#include "engine/core/LoadJobs.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/net/RemoteConfig.h"
#include "engine/nav/NavSystem.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Application.h"
#include "engine/platform/Platform.h"
#include "engine/platform/QualitySettings.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Ui.h"
#include "engine/scene/Assets.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/ProjectSettings.h"
#include "engine/scene/SceneBuilder.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Slider.h"
#include "game/core/CoreComponents.h"
#include "game/core/SoundOcclusion.h"
#include "game/enemy/EnemyComponents.h"
#include "game/player/PlayerComponents.h"
#include "game/props/PropsComponents.h"
#include "game/services/ServicesComponents.h"
#include "game/ui/UiComponents.h"

namespace grimhold {

namespace {

namespace fs = std::filesystem;

// The file CMake leaves at the root of every build tree (never installed): the
// checkout's assets folder on its first line, the build's generated assets on its
// second. Executables of the build sit a few folders below that root.
constexpr const char* kBuildTreeMarker = "grimhold-build-tree.txt";
constexpr int kBuildTreeDepth = 6;

struct AssetRoots {
    std::string assets;      // project.json, scenes, templates, materials, models...
    std::string generated;   // the generated sounds and textures
    std::string from;        // how they were found, for the log
};

AssetRoots FindAssetRoots()
{
    std::error_code ec;
    fs::path exeDir = gh::Platform::executableDir();
    if (exeDir.empty()) return {};
    // An installed game: PREFIX/games/grimhold next to PREFIX/share/grimhold.
    fs::path shared = (exeDir / ".." / "share" / "grimhold").lexically_normal();
    if (fs::is_regular_file(shared / "project.json", ec))
        return {shared.string(), (shared / "generated").string(), "the installed game"};
    // A development build: walk up from the executable to the build's root.
    fs::path dir = exeDir.lexically_normal();
    if (!dir.has_filename()) dir = dir.parent_path();
    for (int i = 0; i <= kBuildTreeDepth && !dir.empty(); ++i, dir = dir.parent_path()) {
        std::ifstream marker(dir / kBuildTreeMarker);
        if (marker) {
            AssetRoots r;
            std::getline(marker, r.assets);
            std::getline(marker, r.generated);
            r.from = "the build tree " + dir.string();
            if (!r.assets.empty()) return r;
        }
        if (dir == dir.root_path()) break;
    }
    return {};
}

const AssetRoots& Roots()
{
    static const AssetRoots roots = FindAssetRoots();
    return roots;
}

} // namespace

std::string DefaultAssetsDir() { return Roots().assets; }
std::string GeneratedAssetsDir() { return Roots().generated; }
std::string VersionString() { return GRIMHOLD_VERSION; }

std::string DefaultDataDir()
{
    // The XDG base-directory rules ignore a relative XDG_DATA_HOME.
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x == '/') return std::string(x) + "/grimhold";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/grimhold";
    return ".grimhold";
}

// Every module's types; registering again changes nothing.
static void RegisterAllComponents()
{
    gh::RegisterPhysicsComponents();
    gh::RegisterNavComponents();
    gh::RegisterAudioComponents();
    gh::RegisterAnimComponents();
    gh::RegisterRenderComponents();
    gh::RegisterUiComponents();
    gh::ComponentRegistry& registry = gh::ComponentRegistry::Get();
    game::RegisterCoreComponents(registry);
    game::RegisterServicesComponents(registry);
    game::RegisterUiComponents(registry);
    game::RegisterEnemyComponents(registry);
    game::RegisterPlayerComponents(registry);
    game::RegisterPropsComponents(registry);
}

// The assets folder the options name or the game finds, added to the asset search paths
// with its generated sounds and textures; empty when there is none.
static std::string AddAssetFolders(const RuntimeOptions& o)
{
    std::string assets = o.assetsDir.empty() ? DefaultAssetsDir() : o.assetsDir;
    if (assets.empty()) return assets;
    // An installed copy of the assets (given with --assets) carries its generated sounds and textures inside.
    std::error_code ec;
    std::string generated = GeneratedAssetsDir();
    if (!o.assetsDir.empty() && fs::is_directory(fs::path(assets) / "generated", ec))
        generated = (fs::path(assets) / "generated").string();
    gh::Assets::AddSearchPath(assets);
    if (!generated.empty()) gh::Assets::AddSearchPath(generated);
    return assets;
}

std::optional<int> SceneArgumentBuildIndex(const std::string& scene)
{
    if (scene.empty()) return 0;
    uint64_t index = 0;
    auto r = std::from_chars(scene.data(), scene.data() + scene.size(), index);
    if (r.ec == std::errc() && r.ptr == scene.data() + scene.size())
        return index <= uint64_t(std::numeric_limits<int>::max()) ? std::optional<int>(int(index)) : std::optional<int>(-1);
    if (int byName = gh::SceneManager::BuildIndexByName(scene); byName >= 0) return byName;
    return std::nullopt;
}

void PrefetchScene(const RuntimeOptions& o, const std::string& scene)
{
    if (!gh::LoadJobs::batchOpen()) return;
    // Where the decoded pictures are cached, as SetUpRuntime sets it again.
    if (gh::Engine* engine = gh::Engine::Current()) engine->dataDir = o.dataDir;
    std::string assets = AddAssetFolders(o);
    if (assets.empty() || !gh::ProjectSettings::Load((fs::path(assets) / "project.json").string())) return;
    RegisterAllComponents(); // the settings' prefetches come with their modules
    const std::vector<std::string>& list = gh::SceneManager::buildList();
    std::string path = scene;
    if (std::optional<int> index = SceneArgumentBuildIndex(scene))
        path = *index >= 0 && size_t(*index) < list.size() ? list[size_t(*index)] : "";
    if (path.empty()) return;
    auto doc = gh::SceneBuilder::ReadFile(path);
    if (doc) gh::SceneBuilder::PrefetchSettings(doc.value());
}

gh::Status SetUpRuntime(gh::Engine& engine, const RuntimeOptions& o)
{
    auto traced = [&](const char* step) {
        if (o.traceStep) o.traceStep(step);
    };
    engine.headless = o.headless;
    engine.lockstep = o.lockstep;
    engine.dataDir = o.dataDir;
    std::error_code ec;
    std::string assets = AddAssetFolders(o);
    if (assets.empty())
        return gh::Status::Fail("cannot find the game's assets (looked for ../share/grimhold beside the executable "
                                "in " + gh::Platform::executableDir() + " and for a build tree above it); "
                                "give the folder with --assets DIR");
    if (o.assetsDir.empty()) gh::Log::Info("Assets from " + Roots().from + ": " + assets);
    else gh::Log::Info("Assets from --assets: " + assets);

    gh::Status s = gh::ProjectSettings::Load((fs::path(assets) / "project.json").string());
    if (!s) return s;
    if (!o.remoteConfigAddress.empty()) {
        nlohmann::json section = gh::ProjectSettings::Section("remoteConfig");
        if (!section.is_object()) section = nlohmann::json::object();
        section["address"] = o.remoteConfigAddress;
        gh::ProjectSettings::SetSection("remoteConfig", section);
    }
    if (!o.adServer.empty()) {
        nlohmann::json section = gh::ProjectSettings::Section("ads");
        if (!section.is_object()) section = nlohmann::json::object();
        for (const char* network : {"kestro", "ostrel"}) {
            if (!section[network].is_object()) section[network] = nlohmann::json::object();
            section[network]["server"] = o.adServer;
        }
        gh::ProjectSettings::SetSection("ads", section);
    }
    traced("project settings");
    RegisterAllComponents();
    traced("component types");

    if (o.seeded) gh::Random::Seed(o.seed);
    if (!o.dataDir.empty()) {
        fs::create_directories(o.dataDir, ec);
        if (ec) return gh::Status::Fail("cannot create the data directory " + o.dataDir + ": " + ec.message());
        engine.prefs().Open((fs::path(o.dataDir) / "preferences.json").string());
    }

    gh::Application::SetVersion(VersionString());
    traced("preferences");
    gh::QualitySettings::LoadFromProject();
    gh::SceneManager::Install(engine);
    auto* input = engine.AddSystem(std::make_unique<gh::InputSystem>(), -100);
    gh::InstallPhysics(engine, 0);
    traced("physics");
    gh::InstallNav(engine);
    traced("navigation");
    gh::InstallTween(engine);
    gh::InstallAnim(engine);
    traced("tweens and animation");
    gh::InstallAudio(engine, !o.headless);
    // Sounds behind walls and shut doors are muffled by what a ray meets on the way.
    if (gh::AudioSystem* audio = gh::AudioSystem::Current()) audio->SetOcclusionQuery(game::SoundOcclusion);
    traced("audio");
    gh::InstallRender(engine, o.headless);
    // Sounds are heard from the view on screen when its camera carries no listener
    // (the enemy's eyes, the sequence camera).
    gh::AudioListener::SetViewSource([]() -> const gh::Transform* {
        gh::Camera* view = gh::Camera::main();
        return view ? &view->transform() : nullptr;
    });
    traced("renderer");
    gh::InstallUi(engine, o.headless);
    gh::ads::InstallAds(engine);
    // Nobody is there to close an ad in a headless or scripted run: it closes itself a second after it may.
    if (o.headless || !o.inputScript.empty()) gh::ads::AdScreen::Current()->autoCloseSeconds = 1;
    gh::net::InstallRemoteConfig(engine, o.dataDir);
    traced("UI");
    if (!o.inputScript.empty()) {
        // A timeline of a few hours is a few megabytes.
        auto text = gh::ReadTextFile(o.inputScript, size_t(64) << 20);
        if (!text) return gh::Status::Fail("cannot read the input script: " + text.error());
        auto events = gh::ParseInputScript(text.value());
        if (!events) return gh::Status::Fail(o.inputScript + ": " + events.error());
        input->SetScript(std::move(events.value()));
    }
    return gh::Ok{};
}

std::string DescribeState(gh::Engine& engine)
{
    auto pose = [&](const char* name) -> std::string {
        for (gh::GameObject* go : engine.objects()) {
            if (go->name != name || go->destroyRequested()) continue;
            gh::Vec3 p = go->transform().position(), e = go->transform().eulerAngles();
            char text[160];
            std::snprintf(text, sizeof text, " %s (%.4f %.4f %.4f) (%.3f %.3f %.3f)%s", name, p.x, p.y, p.z, e.x, e.y,
                          e.z, go->activeInHierarchy() ? "" : " off");
            return text;
        }
        return gh::Str(" ", name, " none");
    };
    // A copy of the generator drawn once: equal only when every draw so far was the same.
    std::mt19937_64 copy = gh::Random::engine();
    const gh::TimeState& t = engine.time();
    gh::SceneInfo* scene = engine.activeScene();
    gh::Camera* view = gh::Camera::main();
    char head[96];
    std::snprintf(head, sizeof head, "frame %llu time %.4f", static_cast<unsigned long long>(t.frameCount), t.time);
    return gh::Str(head, " scene ", scene ? scene->name : "none", pose("Player"), pose("Enemy"), " camera ",
                   view ? view->gameObject().name : "none", " random ", copy() & 0xffffffffu);
}

} // namespace grimhold
