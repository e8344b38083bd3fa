// Engine set-up shared by the executable, tests and benchmarks.
#include "Runtime.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/nav/NavSystem.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Application.h"
#include "engine/platform/QualitySettings.h"
#include "engine/render/Renderer.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Ui.h"
#include "engine/scene/Assets.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/ProjectSettings.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Slider.h"
#include "game/core/CoreComponents.h"
#include "game/enemy/EnemyComponents.h"
#include "game/player/PlayerComponents.h"
#include "game/props/PropsComponents.h"
#include "game/services/ServicesComponents.h"
#include "game/ui/UiComponents.h"

namespace grimhold {

std::string DefaultAssetsDir() { return GRIMHOLD_ASSETS_DIR; }
std::string GeneratedAssetsDir() { return GRIMHOLD_GENERATED_ASSETS_DIR; }
std::string VersionString() { return GRIMHOLD_VERSION; }

std::string DefaultDataDir()
{
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/grimhold";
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

gh::Status SetUpRuntime(gh::Engine& engine, const RuntimeOptions& o)
{
    namespace fs = std::filesystem;
    engine.headless = o.headless;
    engine.dataDir = o.dataDir;
    std::string assets = o.assetsDir.empty() ? DefaultAssetsDir() : o.assetsDir;
    gh::Assets::AddSearchPath(assets);
    gh::Assets::AddSearchPath(GeneratedAssetsDir());

    gh::Status s = gh::ProjectSettings::Load((fs::path(assets) / "project.json").string());
    if (!s) return s;
    RegisterAllComponents();

    if (o.seeded) gh::Random::Seed(o.seed);
    if (!o.dataDir.empty()) {
        std::error_code ec;
        fs::create_directories(o.dataDir, ec);
        if (ec) return gh::Status::Fail("cannot create the data directory " + o.dataDir + ": " + ec.message());
        engine.prefs().Open((fs::path(o.dataDir) / "preferences.json").string());
    }

    gh::Application::SetVersion(VersionString());
    gh::QualitySettings::LoadFromProject();
    gh::SceneManager::Install(engine);
    auto* input = engine.AddSystem(std::make_unique<gh::InputSystem>(), -100);
    gh::InstallPhysics(engine, 0);
    gh::InstallNav(engine);
    gh::InstallTween(engine);
    gh::InstallAnim(engine);
    gh::InstallAudio(engine, !o.headless);
    gh::InstallRender(engine, o.headless);
    gh::InstallUi(engine, o.headless);
    if (!o.inputScript.empty()) {
        std::ifstream in(o.inputScript);
        if (!in) return gh::Status::Fail("cannot open the input script " + o.inputScript);
        std::stringstream ss;
        ss << in.rdbuf();
        auto events = gh::ParseInputScript(ss.str());
        if (!events) return gh::Status::Fail(o.inputScript + ": " + events.error());
        input->SetScript(std::move(events.value()));
    }
    return gh::Ok{};
}

} // namespace grimhold
