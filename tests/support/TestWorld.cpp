// The test world: an engine with the game's runtime, stepped by hand.
#include "TestWorld.h"

#include "engine/input/Touch.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include "engine/core/Json.h"
#include "engine/platform/Platform.h"

namespace grimhold::test {

// Builds and steps an engine for tests. The TestWorld constructor settles process-wide log and
// touch state, then creates the engine and runs SetUpRuntime on it; scenes load from text, a path
// or a build index, and the Step methods move frames on. OpenOffscreenWindow stands apart: the
// constructor does not call it.
gh::Status OpenOffscreenWindow(int width, int height, const std::string& title, const std::string& version)
{
    // The 0 keeps a driver already named in the environment; SDL reads this at start-up, so it
    // comes before Init.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    gh::PlatformOptions o;
    o.width = width;
    o.height = height;
    o.hidden = true;
    o.title = title;
    o.version = version;
    return gh::Platform::Init(o);
}

TestWorld::TestWorld(RuntimeOptions options)
{
    gh::Log::SetStderr(std::getenv("GRIMHOLD_TEST_LOG") != nullptr);
    // Whether the screen can be touched is the machine's, not the engine's: each test starts without.
    gh::Touch::ResetAvailability();
    // So is the system's language: the tests read the English texts on any machine (a test of
    // another language chooses it in the options).
    setenv("LANGUAGE", "en", 1);
    m_engine = std::make_unique<gh::Engine>();
    gh::Status s = SetUpRuntime(*m_engine, options);
    EXPECT_TRUE(s.ok()) << s.error();
}

TestWorld::~TestWorld()
{
    // Destroyed here, not with the members, so teardown messages still follow the constructor's
    // stderr choice.
    m_engine.reset();
    gh::Log::SetStderr(true);
}

gh::Status TestWorld::LoadSceneText(const std::string& text, const std::string& name)
{
    auto doc = gh::ParseJson(text, name + ".json");
    if (!doc) return gh::Status::Fail(doc.error());
    gh::SceneInfo* scene = m_engine->CreateScene(name, name + ".json", -1);
    m_engine->SetActiveScene(scene);
    return gh::SceneBuilder::Build(doc.value(), name + ".json", scene);
}

gh::Status TestWorld::LoadSceneFile(const std::string& path) { return gh::SceneManager::LoadSceneFileNow(path); }

gh::Status TestWorld::LoadBuildScene(int index) { return gh::SceneManager::LoadSceneNow(index); }

gh::GameObject* TestWorld::Find(const std::string& name) const
{
    for (gh::GameObject* go : m_engine->objects())
        if (go->name == name && !go->destroyRequested()) return go;
    return nullptr;
}

void TestWorld::Step(float dt) { m_engine->Step(dt); }

void TestWorld::StepFrames(int n, float dt)
{
    for (int i = 0; i < n; ++i) m_engine->Step(dt);
}

void TestWorld::StepSeconds(float seconds, float dt)
{
    // Adding 0.5 rounds to the nearest whole frame: 0.11 s at 1/60 gives 6.6, then 7.1, cut to 7.
    int n = int(seconds / dt + 0.5f);
    StepFrames(n, dt);
}

} // namespace grimhold::test
