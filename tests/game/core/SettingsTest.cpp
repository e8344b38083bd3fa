// The settings controls: difficulty rows and messages, re-applying the stored
// levels at start, the version label and the frame pacing.
#include <gtest/gtest.h>

#include "engine/platform/Application.h"
#include "engine/platform/QualitySettings.h"
#include "game/core/SaveManager.h"
#include "game/core/Settings.h"
#include "support/TestWorld.h"

using game::SaveManager;
using game::Settings;
using grimhold::test::TestWorld;

namespace {
// A small menu wired as data: changing a dropdown calls SetQuality or SetDifficulty on the
// Settings object, which writes the store's record and shows the message for the level. Loading
// creates the record, and the first Step() lets Settings start, which applies the stored levels,
// so the tests step once before they look or choose. Choosing a level copies that level's row of
// values over the record, while an index without a row leaves those values alone. Quality level
// and frame pacing are process-wide statics, not part of the record.
const char* kMenu = R"({"objects":[
  {"name": "Store", "components": [{"type": "SaveManager"}]},
  {"name": "UI", "components": [{"type": "Canvas"}], "children": [
    {"id": "quality", "name": "Quality", "components": [{"type": "RectTransform"}, {"type": "Dropdown",
       "onValueChanged": [{"target": "settings", "component": "Settings", "method": "SetQuality"}]}]},
    {"id": "difficulty", "name": "Difficulty", "components": [{"type": "RectTransform"}, {"type": "Dropdown",
       "options": ["Explore", "Easy", "Normal", "Hard", "Nightmare"],
       "onValueChanged": [{"target": "settings", "component": "Settings", "method": "SetDifficulty"}]}]},
    {"id": "message", "name": "Message", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]},
  {"id": "version", "name": "Version", "components": [{"type": "WorldText"}]},
  {"id": "settings", "name": "Settings", "components": [{"type": "Settings", "qualityDropDown": "quality",
     "difficultyDropDown": "difficulty", "difficultyMessage": "message", "gameVersion": "version"}]}]})";

// Goes through the instance at every call and needs a scene with a store to be loaded first.
game::PlayerData& Record() { return *SaveManager::Instance()->playerData; }
std::string Message(TestWorld& w) { return w.Find("Message")->GetComponent<gh::Text>()->text; }
} // namespace

TEST(Settings, TheHardestLevelStoresItsRowAndShowsItsFiveLines)
{
    TestWorld w;
    ASSERT_TRUE(w.LoadSceneText(kMenu).ok());
    w.Step();
    // Set through the dropdown and not by calling Settings, so the onValueChanged link in the
    // scene text is tested along with the row.
    w.Find("Difficulty")->GetComponent<gh::Dropdown>()->SetValue(4);
    game::PlayerData& r = Record();
    EXPECT_TRUE(r.cameraWillWork);
    EXPECT_TRUE(r.enemyCanHear);
    EXPECT_FALSE(r.enemyWalkSound);
    EXPECT_FLOAT_EQ(r.enemySpeedModifier, 1.5f);
    EXPECT_FLOAT_EQ(r.sceneDarkness, 7);
    EXPECT_FALSE(r.disableEnemy);
    EXPECT_EQ(r.difficultyIndex, 4);
    EXPECT_EQ(Message(w), "-You cannot hear his footsteps.\n-Cameras will be working.\n-Darkness is very high.\n"
                          "-He hears everything.\n-He runs really fast.");
    // The choice must reach the preference store at once, not only the record in memory.
    std::string stored = w.engine().prefs().GetString("NewDataKey");
    EXPECT_NE(stored.find("<difficultyIndex>4</difficultyIndex>"), std::string::npos);
    EXPECT_NE(stored.find("<enemySpeedModifier>1.5</enemySpeedModifier>"), std::string::npos);
}

TEST(Settings, ANewRecordBecomesLevelZeroAtFirstStartWithTheEnemyOff)
{
    TestWorld w;
    ASSERT_TRUE(w.LoadSceneText(kMenu).ok());
    w.Step();
    // The store's new record has the enemy on and darkness 11. Level 0 is then applied at start,
    // which turns the enemy off and sets 13, so these values show that the row was applied over
    // the defaults.
    EXPECT_TRUE(Record().disableEnemy);
    EXPECT_FLOAT_EQ(Record().sceneDarkness, 13);
    EXPECT_EQ(Message(w), "-You are free to explore!");
    EXPECT_EQ(w.Find("Version")->GetComponent<gh::WorldText>()->text, "v" + gh::Application::version());
    EXPECT_EQ(gh::Application::targetFrameRate, 60);
    EXPECT_EQ(gh::QualitySettings::vSyncCount, 0);
    // 0.02 s is 50 fixed steps a second, separate from the 60 frames asked for above.
    EXPECT_FLOAT_EQ(gh::Time::fixedDeltaTime(), 0.02f);
}

TEST(Settings, StoredLevelsAreShownAndReappliedAtTheNextStart)
{
    TestWorld w;
    // The speed of 9 disagrees with level 3, and no darkness is stored. Both must come out as the
    // level's own values, 1.1 and 9.
    w.engine().prefs().SetString("NewDataKey", "<PlayerData><qualityIndex>1</qualityIndex><difficultyIndex>3</difficultyIndex>"
                                               "<enemySpeedModifier>9</enemySpeedModifier></PlayerData>");
    ASSERT_TRUE(w.LoadSceneText(kMenu).ok());
    w.Step();
    EXPECT_EQ(w.Find("Difficulty")->GetComponent<gh::Dropdown>()->value, 3);
    EXPECT_EQ(w.Find("Quality")->GetComponent<gh::Dropdown>()->value, 1);
    EXPECT_EQ(gh::QualitySettings::GetQualityLevel(), 1);
    EXPECT_FLOAT_EQ(Record().enemySpeedModifier, 1.1f); // the row, not the stray stored value
    EXPECT_FLOAT_EQ(Record().sceneDarkness, 9);
}

TEST(Settings, StartedStraightInTheGameSceneTheStoredQualityAndPacingApplyAndTheDifficultyStays)
{
    TestWorld w;
    // These three are set to values other than the expected ones, so the checks below cannot pass
    // on what an earlier test left behind.
    gh::QualitySettings::SetQualityLevel(0, true);
    gh::Application::targetFrameRate = -1;
    gh::QualitySettings::vSyncCount = 1;
    w.engine().prefs().SetString("NewDataKey", "<PlayerData><qualityIndex>4</qualityIndex><difficultyIndex>2</difficultyIndex>"
                                               "<sceneDarkness>9</sceneDarkness></PlayerData>");
    // Loads the real game scene from the build list instead of the small menu, with the status
    // kept so that a failed load prints its reason.
    gh::Status s = w.LoadBuildScene(1);
    ASSERT_TRUE(s.ok()) << s.error();
    w.Step();
    EXPECT_EQ(gh::QualitySettings::GetQualityLevel(), 4);
    EXPECT_EQ(gh::Application::targetFrameRate, 60);
    EXPECT_EQ(gh::QualitySettings::vSyncCount, 0);
    // Level 2's row has darkness 11, so 9 shows that starting in the game scene does not apply the
    // row again.
    EXPECT_FLOAT_EQ(Record().sceneDarkness, 9); // as stored, not level 2's row
}

TEST(Settings, AnIndexOutsideTheLevelsIsStoredButChangesNothingElse)
{
    TestWorld w;
    ASSERT_TRUE(w.LoadSceneText(kMenu).ok());
    w.Step();
    auto* s = w.Find("Settings")->GetComponent<Settings>();
    // A valid level first, to leave known values: level 2 sets the speed to 0.7, and index 7 must
    // then change the stored index and the message but not the speed.
    s->SetDifficulty(2);
    s->SetDifficulty(7);
    EXPECT_EQ(Record().difficultyIndex, 7);
    EXPECT_FLOAT_EQ(Record().enemySpeedModifier, 0.7f);
    EXPECT_EQ(Message(w), "");
    // Checks the lower side as well: a negative index gives an empty message and must not reach
    // into the table.
    EXPECT_EQ(Settings::GetDifficultMessage(-1), "");
}

TEST(Settings, StoredIndexesWithoutALevelStayStoredApplyNoLevelAndSaySo)
{
    TestWorld w;
    // Taken before loading, because the level is process-wide and its value here depends on what
    // ran earlier. The test only asks that it stays the same.
    int quality = gh::QualitySettings::GetQualityLevel();
    // Speed 0.9 and darkness 12 belong to no level, so finding them unchanged later shows that no
    // row was applied, not even the nearest one.
    w.engine().prefs().SetString("NewDataKey", "<PlayerData><qualityIndex>99</qualityIndex><difficultyIndex>-3</difficultyIndex>"
                                               "<enemySpeedModifier>0.9</enemySpeedModifier><sceneDarkness>12</sceneDarkness></PlayerData>");
    ASSERT_TRUE(w.LoadSceneText(kMenu).ok());
    w.Step();
    // Neither list picks its nearest entry: nothing is applied in their name.
    EXPECT_EQ(w.Find("Difficulty")->GetComponent<gh::Dropdown>()->value, -1);
    EXPECT_EQ(w.Find("Quality")->GetComponent<gh::Dropdown>()->value, -1);
    // The odd indexes stay in the record as they were read. Showing -1 in the lists must not be
    // taken as a choice and written back over them.
    EXPECT_EQ(Record().difficultyIndex, -3);
    EXPECT_EQ(Record().qualityIndex, 99);
    EXPECT_EQ(gh::QualitySettings::GetQualityLevel(), quality);
    EXPECT_FLOAT_EQ(Record().enemySpeedModifier, 0.9f);
    EXPECT_FLOAT_EQ(Record().sceneDarkness, 12);
    EXPECT_EQ(Message(w), "");
    // The log names the value that was refused, since the empty lists alone would not tell why
    // nothing was applied.
    EXPECT_TRUE(w.log().contains("Stored difficulty level -3 is not one of 0 to 4"));
    EXPECT_TRUE(w.log().contains("Stored quality level 99 is not one of the"));
    // Choosing an entry then applies it.
    w.Find("Difficulty")->GetComponent<gh::Dropdown>()->SetValue(0);
    // The unusable index does not block the list: picking entry 0 replaces -3 and applies that
    // level, with the enemy off.
    EXPECT_EQ(Record().difficultyIndex, 0);
    EXPECT_TRUE(Record().disableEnemy);
}
