// Whole games played from scripted input, as `grimhold --headless --input`
// plays them: a throw that brings the enemy, a capture and the wake-up after
// it, and the whole puzzle chain to an escape through the main doors.
#include <gtest/gtest.h>

#include <map>

#include "app/Runtime.h"
#include "engine/core/Random.h"
#include "engine/render/Camera.h"
#include "engine/ui/Ui.h"
#include "game/enemy/Enemy.h"
#include "game/player/FirstPersonController.h"
#include "support/Records.h"
#include "support/TestWorld.h"

using grimhold::test::kDifficulty2;
using grimhold::test::TestWorld;

namespace {
const char* kDifficulty0 = "<PlayerData><difficultyIndex>0</difficultyIndex><disableEnemy>true</disableEnemy>"
                           "<cameraWillWork>false</cameraWillWork><enemyCanHear>false</enemyCanHear>"
                           "<enemySpeedModifier>1</enemySpeedModifier><sceneDarkness>13</sceneDarkness></PlayerData>";

grimhold::RuntimeOptions Scripted(const char* input, uint64_t seed)
{
    grimhold::RuntimeOptions o;
    o.inputScript = grimhold::DefaultAssetsDir() + "/../docs/runs/" + input;
    o.seed = seed;
    o.seeded = true;
    o.lockstep = true; // as `grimhold --input` runs it
    return o;
}

bool Shown(TestWorld& w, const char* name)
{
    gh::GameObject* g = w.Find(name);
    return g && g->activeInHierarchy();
}

// Each line in order, each after the one before.
void ExpectInOrder(TestWorld& w, std::initializer_list<const char*> lines)
{
    int at = -1;
    for (const char* l : lines) {
        int next = w.log().indexOf(l, at + 1);
        EXPECT_GT(next, at) << "\"" << l << "\" missing or out of order";
        if (next > at) at = next;
    }
}
} // namespace

TEST(ScriptedRun, AThrownBoxBringsTheEnemyWhoCatchesThePlayerWhoWakesUpWithTheEnemyHome)
{
    TestWorld w(Scripted("pickup-and-throw.input", 1));
    w.engine().prefs().SetString("NewDataKey", kDifficulty2);
    ASSERT_TRUE(w.LoadBuildScene(1).ok());
    // Until the second wake-up hands control back.
    for (int i = 0; i < 3000 && w.log().count("Player is awake") < 2; ++i) w.Step();
    ExpectInOrder(w, {"Player is awake", "Dropped : Box", "Enemy inspects Inspection Vector", "Enemy sees the player",
                      "Enemy attacks the player", "Player spotted", "Player knocked out", "Player wakes up",
                      "Player is awake"});
    EXPECT_EQ(w.log().countLevel(gh::LogLevel::Error), 0);
    gh::GameObject* player = w.Find("Player");
    EXPECT_TRUE(player->activeInHierarchy());
    EXPECT_LT(gh::Distance(player->transform().localPosition(), {-0.7f, 1.1f, 1.3f}), 0.3f);
    gh::GameObject* enemy = w.Find("Enemy");
    EXPECT_LT(gh::Distance(enemy->transform().position(), {-40, -10.2f, 31}), 3.0f); // home, setting off again
}

// The whole chain of docs/house.md, by input alone: the note, the keypad's code, the
// handle from the raised cage on the panel, the rod from the cage without shocks in
// the fan, the fan's key on the hall door, the coin's drink and a run to the key of
// the padlock's colour; the escape, and the menu follows.
TEST(ScriptedRun, TheWholeChainFromTheNoteToThePadlockEndsInTheEscape)
{
    TestWorld w(Scripted("chain.input", 7));
    w.engine().prefs().SetString("NewDataKey", kDifficulty0);
    ASSERT_TRUE(w.LoadBuildScene(1).ok());
    bool ran = false;
    for (int i = 0; i < 6700 && gh::SceneManager::GetActiveScene()->name == "Game"; ++i) {
        w.Step();
        if (auto* fpc = game::FirstPersonController::Instance.get()) ran = ran || !fpc->isWalking();
    }
    ExpectInOrder(w, {"Keypad Pass : 7461", "Padlock shows Blue", "Player is awake", "Pass Picked Up", "Keypad code accepted",
                      "Electric handle mounted: the shocks are off", "Fan Ceiling Fan Unit jammed", "Door Hall Door unlocked",
                      "The dispenser drops a drink", "Drink drunk", "Padlock opened", "Successfully Escaped",
                      "Scene Menu loaded"});
    EXPECT_TRUE(ran); // the drink's boost
    EXPECT_EQ(w.log().count("Keypad code wrong"), 0);
    EXPECT_EQ(w.log().countLevel(gh::LogLevel::Error), 0);
    EXPECT_EQ(gh::SceneManager::GetActiveScene()->name, "Menu");
}

TEST(ScriptedRun, ThePistolFromTheBedPutsTheEnemyDownAndItWakesUpAtHomeTwentySecondsLater)
{
    TestWorld w(Scripted("pistol.input", 1));
    w.engine().prefs().SetString("NewDataKey", kDifficulty2);
    ASSERT_TRUE(w.LoadBuildScene(1).ok());
    for (int i = 0; i < 2600 && w.log().count("Enemy wakes up") < 1; ++i) w.Step();
    ExpectInOrder(w, {"Player is awake", "Enemy inspects Inspection Vector", "Shot hits Enemy", "Enemy is down",
                      "Enemy wakes up"});
    EXPECT_EQ(w.log().count("Player spotted"), 0);
    EXPECT_EQ(w.log().countLevel(gh::LogLevel::Error), 0);
    gh::GameObject* enemy = w.Find("Enemy");
    EXPECT_LT(gh::Distance(enemy->transform().position(), {-40, -10.2f, 31}), 0.5f); // home, alive again
    EXPECT_FALSE(enemy->GetComponent<game::Enemy>()->isDead);
}

TEST(ScriptedRun, SpendingAnEyeShowsTheHouseThroughTheEnemysEyesForFiveSeconds)
{
    TestWorld w(Scripted("eyes.input", 1));
    w.engine().prefs().SetString("NewDataKey", kDifficulty2);
    ASSERT_TRUE(w.LoadBuildScene(1).ok());
    w.StepFrames(520);
    auto* enemy = w.Find("Enemy")->GetComponent<game::Enemy>();
    EXPECT_TRUE(enemy->enemyCam->gameObject().activeSelf());
    EXPECT_EQ(gh::Camera::main(), enemy->enemyCam.get());
    EXPECT_EQ(w.log().count("Watching through the enemy's eyes"), 1);
    w.StepFrames(301);
    EXPECT_FALSE(enemy->enemyCam->gameObject().activeSelf());
    EXPECT_TRUE(w.Find("Player Camera")->activeSelf());
    EXPECT_EQ(w.log().countLevel(gh::LogLevel::Error), 0);
}

TEST(ScriptedRun, TheMenuFadesInVisitsTheCreditsCancelsTheQuitDialogAndStartsTheGame)
{
    TestWorld w(Scripted("menu.input", 1));
    w.engine().prefs().SetString("NewDataKey", kDifficulty0);
    ASSERT_TRUE(w.LoadBuildScene(0).ok());
    auto on = [&](const char* name) { return Shown(w, name); };
    bool credits = false, quit = false, quitClosed = false, loading = false;
    for (int i = 0; i < 1100 && gh::SceneManager::GetActiveScene()->name == "Menu"; ++i) {
        w.Step();
        credits = credits || on("Credits Window");
        if (on("Quit Dialog")) quit = true;
        else if (quit) quitClosed = quitClosed || on("Main Window");
        loading = loading || on("Loading Screen");
    }
    EXPECT_TRUE(credits);
    EXPECT_TRUE(quit);
    EXPECT_TRUE(quitClosed);
    EXPECT_TRUE(loading);
    EXPECT_EQ(gh::SceneManager::GetActiveScene()->name, "Game");
    EXPECT_EQ(w.log().countLevel(gh::LogLevel::Error), 0);
}

TEST(ScriptedRun, TheMenuWalkedByKeysOnlyVisitsTheQuitDialogAndTheOptionsAndStartsTheGame)
{
    TestWorld w(Scripted("menu-keys.input", 1));
    w.engine().prefs().SetString("NewDataKey", kDifficulty0);
    ASSERT_TRUE(w.LoadBuildScene(0).ok());
    auto on = [&](const char* name) { return Shown(w, name); };
    auto focus = [] {
        gh::UiSystem* ui = gh::UiSystem::Current();
        gh::Component* f = ui ? ui->focused() : nullptr;
        return f ? f->gameObject().name : std::string("(none)");
    };
    // Where the focus rests at a few frames of the run (see the comments in the file).
    const std::map<int, std::string> focusAt = {{135, "Play Button"}, {165, "Rate Button"}, {180, "Quit Button"},
                                                {190, "Rate Button"}, {280, "No Button"}, {320, "Options Button"},
                                                {520, "Start Button"}};
    bool quit = false, quitClosed = false, options = false, optionsClosed = false, quitOverOptions = false, play = false;
    for (int frame = 1; frame <= 1100 && gh::SceneManager::GetActiveScene()->name == "Menu"; ++frame) {
        w.Step();
        if (auto it = focusAt.find(frame); it != focusAt.end()) EXPECT_EQ(focus(), it->second) << "frame " << frame;
        if (on("Quit Dialog")) quit = true;
        else if (quit) quitClosed = true;
        if (on("Options Screen")) options = true;
        else if (options) optionsClosed = true;
        // From the options screen's Escape until Play, no quit dialog comes up.
        if (options && !play && on("Quit Dialog")) quitOverOptions = true;
        play = play || on("Play Window");
    }
    EXPECT_TRUE(quit);
    EXPECT_TRUE(quitClosed);
    EXPECT_TRUE(options);
    EXPECT_TRUE(optionsClosed);
    EXPECT_FALSE(quitOverOptions);
    EXPECT_TRUE(play);
    EXPECT_EQ(gh::SceneManager::GetActiveScene()->name, "Game");
    EXPECT_EQ(w.log().countLevel(gh::LogLevel::Error), 0);
}
