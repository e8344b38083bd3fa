// The escape bot plays whole games from the menu, headless and as fast as it goes: it
// works the whole chain (the note's code on the keypad, the handle on the panel, the rod in
// the fan, the hall key, the padlock's key, up the stair to the attic for the green one) and
// escapes within a bound of game time set from its runs: at difficulty 0 (no enemy) seeds 1, 2
// and 3 took 122, 124 and 104 s (bound 200); at difficulty 2 (the enemy hears, cameras off) the
// first three seeds, not picked ones, took 280, 781 and 576 s with 5, 13 and 11 captures (bound
// 1100), against an enemy who also hears its steps, searches where he lost it and notices doors
// (before he did, 963, 354 and 478 s). Meanwhile it crouches on its way while he is near (unheard),
// hides in the wardrobe or under the bed when he comes and one is at hand, waits out his search,
// keeps out of where it saw or heard him and of the view it saw him facing, listens at doors,
// leaves the place of a noise of its own before he comes to it, looks through his eyes on waking,
// drinks for a run and shoots him down with the pistol. Seeds 1 to 24 at difficulty 2 escaped 14
// times in 600 s before the searching enemy (bench_bot --level 2 --seeds 24 --give-up 600; not measured
// again since). And it plays the same game twice.
#include <gtest/gtest.h>

#include "engine/scene/SceneManager.h"
#include "game/bot/EscapeBot.h"
#include "support/TestWorld.h"

using grimhold::test::TestWorld;

namespace {

// The settings record as the difficulty list stores each level (docs/runs/prefs.sh).
std::string Difficulty(int level)
{
    const char* rows[] = {
        "<disableEnemy>true</disableEnemy><cameraWillWork>false</cameraWillWork><enemyCanHear>false</enemyCanHear>"
        "<enemyWalkSound>true</enemyWalkSound><enemySpeedModifier>1</enemySpeedModifier><sceneDarkness>13</sceneDarkness>",
        "<disableEnemy>false</disableEnemy><cameraWillWork>false</cameraWillWork><enemyCanHear>false</enemyCanHear>"
        "<enemyWalkSound>true</enemyWalkSound><enemySpeedModifier>0.5</enemySpeedModifier><sceneDarkness>13</sceneDarkness>",
        "<disableEnemy>false</disableEnemy><cameraWillWork>false</cameraWillWork><enemyCanHear>true</enemyCanHear>"
        "<enemyWalkSound>true</enemyWalkSound><enemySpeedModifier>0.7</enemySpeedModifier><sceneDarkness>11</sceneDarkness>",
    };
    return "<PlayerData><qualityIndex>2</qualityIndex><difficultyIndex>" + std::to_string(level) + "</difficultyIndex>" +
           rows[level] + "</PlayerData>";
}

struct Case {
    int difficulty;
    uint64_t seed;
    float bound; // seconds of game time
};

game::bot::BotResult Play(const Case& c)
{
    grimhold::RuntimeOptions o;
    o.seed = c.seed;
    o.seeded = true;
    o.lockstep = true; // as `grimhold --bot` plays, headless or in a window
    TestWorld w(o);
    w.engine().prefs().SetString("NewDataKey", Difficulty(c.difficulty));
    game::bot::BotOptions b;
    b.maxGameSeconds = c.bound;
    b.quitWhenDone = false;
    game::bot::EscapeBot* bot = game::bot::InstallEscapeBot(w.engine(), b);
    EXPECT_TRUE(w.LoadBuildScene(0).ok());
    // The menu, the loading and the game: at most the bound's frames and a minute more.
    const int frames = int((c.bound + 60) * 60);
    for (int f = 0; f < frames && !bot->finished(); ++f) w.Step();
    EXPECT_TRUE(bot->finished());
    EXPECT_EQ(bot->results().size(), 1u);
    return bot->results().empty() ? game::bot::BotResult{} : bot->results().front();
}

class EscapeBotRun : public testing::TestWithParam<Case> {};

TEST_P(EscapeBotRun, EscapesFromTheMenuWithinTheBound)
{
    const Case& c = GetParam();
    game::bot::BotResult r = Play(c);
    EXPECT_TRUE(r.escaped) << game::bot::FormatResult(r);
    EXPECT_LE(r.gameSeconds, c.bound);
    EXPECT_EQ(r.difficulty, c.difficulty);
    EXPECT_GE(r.itemsUsed, 1);   // the padlock's key at least
    EXPECT_GT(r.distance, 20.0f); // from the bed to the main doors and back and forth
    if (c.difficulty == 0) EXPECT_EQ(r.captures, 0);
}

std::string CaseName(const testing::TestParamInfo<Case>& i)
{
    return "Difficulty" + std::to_string(i.param.difficulty) + "Seed" + std::to_string(i.param.seed);
}

INSTANTIATE_TEST_SUITE_P(Levels, EscapeBotRun, testing::Values(Case{0, 1, 200}, Case{0, 2, 200}, Case{0, 3, 200}),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(Hearing, EscapeBotRun, testing::Values(Case{2, 1, 1100}, Case{2, 2, 1100}, Case{2, 3, 1100}),
                         CaseName);

TEST(EscapeBot, TheSameSeedAndDifficultyPlayTheSameGame)
{
    // A whole game with the enemy about, an escape after a capture.
    game::bot::BotResult a = Play({2, 2, 600}), b = Play({2, 2, 600});
    EXPECT_EQ(a.escaped, b.escaped);
    EXPECT_EQ(a.gameSeconds, b.gameSeconds);
    EXPECT_EQ(a.captures, b.captures);
    EXPECT_EQ(a.itemsUsed, b.itemsUsed);
    EXPECT_EQ(a.distance, b.distance);
}

} // namespace
