// Scene loading for the menus: the runner object, progress, the completion
// action before activation, loads while paused and names in the build list.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Time.h"
#include "game/core/SceneLoader.h"
#include "support/TestWorld.h"

using game::SceneLoader;
using grimhold::test::TestWorld;
namespace fs = std::filesystem;

namespace {
// Writes four small scenes to a temporary directory and makes them the build list for as long as
// the object lives, so the loader can be tested by index and by name. A load request creates a
// "Scene Loader" object in the active scene, which carries the load over several frames and goes
// when that scene is replaced. The tests therefore start from a scene loaded at once with
// LoadSceneNow, make the request and then step frames until the new scene is in place.
struct Build {
    fs::path dir;
    Build()
    {
        // The process id keeps test processes running at the same time out of each other's files.
        dir = fs::temp_directory_path() / ("grimhold_loader_" + std::to_string(::getpid()));
        fs::create_directories(dir / "one");
        fs::create_directories(dir / "two");
        std::ofstream(dir / "Menu.json") << R"({"objects":[{"name":"MenuThing"},{"name":"Bar","components":[{"type":"Slider"}]}]})";
        std::ofstream(dir / "Game.json") << R"({"objects":[{"name":"GameThing"}]})";
        std::ofstream(dir / "one" / "Same.json") << R"({"objects":[]})";
        std::ofstream(dir / "two" / "Same.json") << R"({"objects":[]})";
        // The position in this list is the build index: Menu is 0, Game 1, and the two scenes
        // called Same are 2 and 3, told apart only by their directories.
        gh::SceneManager::SetBuildList({(dir / "Menu.json").string(), (dir / "Game.json").string(),
                                        (dir / "one" / "Same.json").string(), (dir / "two" / "Same.json").string()});
    }
    ~Build()
    {
        // The list is static and would otherwise go on naming files that the next line deletes.
        gh::SceneManager::SetBuildList({});
        fs::remove_all(dir);
    }
};

int CountLoaders(TestWorld& w)
{
    int n = 0;
    // Adds 1 for each match. An object waiting to be destroyed is still listed, so it is left out
    // of the count.
    for (gh::GameObject* go : w.engine().objects()) n += go->name == "Scene Loader" && !go->destroyRequested();
    return n;
}
} // namespace

TEST(SceneLoader, OneRunnerPerSceneAndANewOneAfterTheSceneChanges)
{
    TestWorld w;
    Build b;
    ASSERT_TRUE(gh::SceneManager::LoadSceneNow(0).ok());
    SceneLoader::LoadAsyncLevel(1, nullptr, nullptr);
    // A second request while the first is pending must use the runner that is already there.
    SceneLoader::LoadAsyncLevel(1, nullptr, nullptr);
    EXPECT_EQ(CountLoaders(w), 1);
    w.StepFrames(6);
    EXPECT_NE(w.Find("GameThing"), nullptr);
    EXPECT_EQ(CountLoaders(w), 0);
    // The static reference must test as empty once its object has gone with the old scene, or the
    // next request would count on a dead runner.
    EXPECT_FALSE(SceneLoader::SceneLoaderInstance);
    SceneLoader::LoadAsyncLevel(0, nullptr, nullptr);
    EXPECT_EQ(CountLoaders(w), 1);
    EXPECT_EQ(w.Find("Scene Loader")->scene(), gh::SceneManager::GetActiveScene());
}

TEST(SceneLoader, TheBarShowsProgressAndTheActionRunsAtOneBeforeTheNewSceneIsShown)
{
    TestWorld w;
    Build b;
    ASSERT_TRUE(gh::SceneManager::LoadSceneNow(0).ok());
    gh::Ref<gh::Slider> bar = w.Find("Bar")->GetComponent<gh::Slider>();
    std::vector<float> seen;
    // Starts at -1, a value the action would not record, so an action that never ran fails the
    // check for 1.
    float atAction = -1;
    bool menuStillThere = false;
    SceneLoader::LoadAsyncLevel(SceneLoader::GetCurrentSceneIndex() + 1, bar, [&] {
        atAction = bar->value;
        menuStillThere = w.Find("MenuThing") != nullptr;
    });
    // The bar belongs to the menu scene, so the reference turns empty when Game replaces it.
    // Testing it before each read ends the loop there.
    for (int i = 0; i < 6 && bar; ++i) {
        seen.push_back(bar->value);
        w.Step();
    }
    EXPECT_FLOAT_EQ(atAction, 1.0f);
    EXPECT_TRUE(menuStillThere);
    // Sorted values mean that the progress never went backwards from one frame to the next.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_NE(w.Find("GameThing"), nullptr);
    EXPECT_EQ(SceneLoader::GetCurrentSceneName(), "Game");
}

TEST(SceneLoader, ALoadStartedWhilePausedCompletes)
{
    TestWorld w;
    Build b;
    ASSERT_TRUE(gh::SceneManager::LoadSceneNow(1).ok());
    // With the scale at 0 game time stands still, so a load that waited on scaled time would never
    // finish. Frames still go by.
    gh::Time::setTimeScale(0);
    SceneLoader::LoadAsyncLevel(0, nullptr, nullptr);
    w.StepFrames(6);
    EXPECT_NE(w.Find("MenuThing"), nullptr);
}

TEST(SceneLoader, NamesMatchExactlyAndTheLowestIndexWins)
{
    TestWorld w;
    Build b;
    EXPECT_EQ(SceneLoader::SceneIndexFromName("Game"), 1);
    // Indices 2 and 3 both carry this name, and the first match is returned.
    EXPECT_EQ(SceneLoader::SceneIndexFromName("Same"), 2);
    EXPECT_EQ(SceneLoader::SceneIndexFromName("game"), -1);
    EXPECT_EQ(w.log().count("Incorrect Scene : \"game\""), 1);
    EXPECT_EQ(SceneLoader::NameFromIndex(0), "Menu");
    ASSERT_TRUE(gh::SceneManager::LoadSceneNow(0).ok());
    bool ran = false;
    // An unknown name starts nothing: the action does not run, the menu stays and the error is
    // logged once.
    SceneLoader::LoadAsyncLevel("Nowhere", nullptr, [&] { ran = true; });
    w.StepFrames(5);
    EXPECT_FALSE(ran);
    EXPECT_NE(w.Find("MenuThing"), nullptr);
    EXPECT_EQ(w.log().count("Incorrect Scene : \"Nowhere\""), 1);
}
