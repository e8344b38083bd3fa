// Scene changes: immediate and asynchronous loads, and objects that survive them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/TestWorld.h"

using grimhold::test::TestWorld;
namespace fs = std::filesystem;

namespace {
// Checks that a scene change swaps objects only when it should: an asynchronous load waits for
// permission to activate, and a failed one leaves the old scene in place. This helper writes two
// one-object scene files and registers them, so index 0 is Menu and index 1 is Game. Each test
// loads Menu at once, starts loading Game, then steps the world and looks objects up by name.
struct ScenesOnDisk {
    fs::path dir;
    ScenesOnDisk()
    {
        dir = fs::temp_directory_path() / ("grimhold_scenes_" + std::to_string(::getpid()));
        fs::create_directories(dir / "a");
        std::ofstream(dir / "Menu.json") << R"({"objects":[{"name":"MenuThing"}]})";
        std::ofstream(dir / "Game.json") << R"({"objects":[{"name":"GameThing"}]})";
        gh::SceneManager::SetBuildList({(dir / "Menu.json").string(), (dir / "Game.json").string()});
    }
    ~ScenesOnDisk()
    {
        // The build list is static, so it is emptied before the files it names are deleted.
        gh::SceneManager::SetBuildList({});
        fs::remove_all(dir);
    }
};
} // namespace

TEST(SceneManager, AnAsyncLoadReadsTo90PercentAndWaitsForActivation)
{
    TestWorld w;
    ScenesOnDisk disk;
    ASSERT_TRUE(gh::SceneManager::LoadSceneNow(0).ok());
    gh::GameObject* keeper = w.Create("Keeper");
    w.engine().DontDestroyOnLoad(keeper);
    auto op = gh::SceneManager::LoadSceneAsync(1);
    // Set before the first step, so the load cannot activate during the ten frames below.
    op->allowSceneActivation = false;
    float last = -1;
    for (int i = 0; i < 10; ++i) {
        w.Step();
        EXPECT_GE(op->progress, last);
        last = op->progress;
    }
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    EXPECT_FALSE(op->isDone);
    EXPECT_NE(w.Find("MenuThing"), nullptr);
    op->allowSceneActivation = true;
    w.Step();
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(w.Find("MenuThing"), nullptr);
    EXPECT_NE(w.Find("GameThing"), nullptr);
    EXPECT_NE(w.Find("Keeper"), nullptr);
    EXPECT_EQ(gh::SceneManager::GetActiveScene()->buildIndex, 1);
    EXPECT_EQ(gh::SceneManager::GetActiveScene()->name, "Game");
    // Each stage was measured as it ran.
    EXPECT_GT(op->readSeconds, 0);
    EXPECT_GT(op->parseSeconds, 0);
    EXPECT_GT(op->buildSeconds, 0);
}

TEST(SceneManager, ABrokenSceneKeepsTheOldOneAndReportsTheError)
{
    TestWorld w;
    ScenesOnDisk disk;
    ASSERT_TRUE(gh::SceneManager::LoadSceneNow(0).ok());
    // Replaces Game.json with one good object followed by one of an unknown component type, so a
    // build abandoned halfway would leave Half behind.
    std::ofstream(disk.dir / "Game.json") << R"({"objects":[{"name":"Half"},{"name":"Bad","components":[{"type":"Nope"}]}]})";
    auto op = gh::SceneManager::LoadSceneAsync(1);
    w.StepFrames(5);
    EXPECT_TRUE(op->isDone);
    EXPECT_NE(op->error.find("Nope"), std::string::npos) << op->error;
    EXPECT_NE(w.Find("MenuThing"), nullptr);
    EXPECT_EQ(w.Find("Half"), nullptr);
    EXPECT_EQ(w.log().countLevel(gh::LogLevel::Error), 1);
}
