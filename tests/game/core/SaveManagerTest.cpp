// The settings store: first start, the stored XML form, tolerant reading,
// a second copy in a later scene, the focus rule and a damaged entry.
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "game/core/SaveManager.h"
#include "support/TestWorld.h"

using game::PlayerData;
using game::SaveManager;
using grimhold::test::TestWorld;

namespace {
// Checks the settings record at its three visible ends: the playerData in memory, the text under
// "NewDataKey" and the log. A test stores text before loading the scene, or stores it later and
// calls Load() by hand, which takes the same reading path. Text that cannot be read is set aside
// under a ".damaged" key and a new record takes its place; a readable record with bad numbers is
// repaired in memory alone. The store is reached through Instance() and outlives the scene it came
// from.
const char* kStoreScene = R"({"objects":[{"name":"Store","components":[{"type":"SaveManager"}]}]})";

// Compared character for character, so the indents, the field order and the lack of a final
// newline all count. Its values are also the ones that missing or refused fields take, such as
// 1.25 for the speed and 11 for the darkness.
const std::string kNewRecordXml =
    "<?xml version=\"1.0\" encoding=\"utf-16\"?>\n"
    "<PlayerData xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n"
    "  <qualityIndex>2</qualityIndex>\n"
    "  <difficultyIndex>0</difficultyIndex>\n"
    "  <disableEnemy>false</disableEnemy>\n"
    "  <cameraWillWork>true</cameraWillWork>\n"
    "  <enemyCanHear>true</enemyCanHear>\n"
    "  <enemyWalkSound>true</enemyWalkSound>\n"
    "  <enemySpeedModifier>1.25</enemySpeedModifier>\n"
    "  <sceneDarkness>11</sceneDarkness>\n"
    "</PlayerData>";
} // namespace

TEST(SaveManager, FirstStartStoresTheNewRecordInTheSerializersForm)
{
    TestWorld w;
    ASSERT_TRUE(w.LoadSceneText(kStoreScene).ok());
    EXPECT_EQ(w.engine().prefs().GetString("NewDataKey"), kNewRecordXml);
    EXPECT_EQ(w.log().count("Creating New Save File"), 1);
    // The spelling is that of the logged message; the tests match it exactly, so the two have to
    // change together.
    EXPECT_EQ(w.log().count("Singelton Created..."), 1);
    PlayerData* d = SaveManager::Instance()->playerData.get();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->qualityIndex, 2);
    EXPECT_FLOAT_EQ(d->enemySpeedModifier, 1.25f);
}

TEST(SaveManager, ReadsFieldsInAnyOrderSkipsUnknownOnesAndDefaultsMissingOnes)
{
    TestWorld w;
    // No XML declaration, fields out of order, an unknown one and a number padded with spaces: all
    // of it must still read as a good record.
    w.engine().prefs().SetString("NewDataKey",
                                 "<PlayerData>\n <sceneDarkness>7</sceneDarkness><extra>1</extra>"
                                 "<difficultyIndex> 4 </difficultyIndex>\n<enemyCanHear>false</enemyCanHear></PlayerData>");
    ASSERT_TRUE(w.LoadSceneText(kStoreScene).ok());
    PlayerData* d = SaveManager::Instance()->playerData.get();
    EXPECT_EQ(d->difficultyIndex, 4);
    EXPECT_FLOAT_EQ(d->sceneDarkness, 7.0f);
    EXPECT_FALSE(d->enemyCanHear);
    EXPECT_EQ(d->qualityIndex, 2);        // missing: the new record's value
    EXPECT_TRUE(d->cameraWillWork);
    // Filling in missing fields does not count as making a new record.
    EXPECT_EQ(w.log().count("Creating New Save File"), 0);
}

TEST(SaveManager, FloatsRoundTripInTheirShortestForm)
{
    PlayerData d;
    // 0.7 has no exact float; written with more digits it would come out as 0.699999988. The
    // shortest text that reads back to the same float is wanted, and a whole number such as 13
    // gets no decimal point.
    d.enemySpeedModifier = 0.7f;
    d.sceneDarkness = 13;
    std::string xml = game::Serialize(d);
    EXPECT_NE(xml.find("<enemySpeedModifier>0.7</enemySpeedModifier>"), std::string::npos);
    EXPECT_NE(xml.find("<sceneDarkness>13</sceneDarkness>"), std::string::npos);
    auto back = game::Deserialize<PlayerData>(xml);
    ASSERT_TRUE(back);
    // Compared exactly and not within a tolerance, since the round trip must lose nothing.
    EXPECT_EQ(back->enemySpeedModifier, 0.7f);
}

TEST(SaveManager, ADamagedEntryIsKeptAndLoggedBeforeANewRecordReplacesIt)
{
    TestWorld w;
    // One field that is not a number makes the whole record unreadable, unlike a field that is
    // missing or unknown.
    w.engine().prefs().SetString("NewDataKey", "<PlayerData><qualityIndex>lots</qualityIndex></PlayerData>");
    ASSERT_TRUE(w.LoadSceneText(kStoreScene).ok());
    EXPECT_NE(SaveManager::Instance()->playerData, nullptr);
    EXPECT_EQ(w.engine().prefs().GetString("NewDataKey.damaged"), "<PlayerData><qualityIndex>lots</qualityIndex></PlayerData>");
    EXPECT_EQ(w.engine().prefs().GetString("NewDataKey"), kNewRecordXml);
    int warned = w.log().indexOf("cannot be read");
    int created = w.log().indexOf("Creating New Save File");
    ASSERT_GE(warned, 0);
    // The warning has to come first in the log, before the line about the new record.
    EXPECT_LT(warned, created);
    w.engine().prefs().SetString("NewDataKey", "not xml at all <");
    // Load() run again on a living store must also end with a usable record, not with a null one.
    SaveManager::Instance()->Load();
    EXPECT_EQ(SaveManager::Instance()->playerData->qualityIndex, 2);
}

TEST(SaveManager, ASecondStoreInALaterSceneIsRemovedAndTheFirstRecordStays)
{
    TestWorld w;
    ASSERT_TRUE(w.LoadSceneText(kStoreScene).ok());
    SaveManager* first = SaveManager::Instance();
    // Changed in memory and not saved, so a 3 at the end shows that the first record itself stayed
    // and was not read again from the preferences.
    first->playerData->difficultyIndex = 3;
    ASSERT_TRUE(w.LoadSceneText(R"({"objects":[{"name":"Store2","components":[{"type":"SaveManager"}]}]})").ok());
    // Looks the object up by name on each call, because the pointer is no good once the object is
    // gone.
    auto store2 = [&]() -> gh::GameObject* {
        for (gh::GameObject* go : w.engine().objects())
            if (go->name == "Store2") return go;
        return nullptr;
    };
    ASSERT_NE(store2(), nullptr);
    EXPECT_TRUE(store2()->destroyRequested()); // goes at the end of this frame
    w.Step();
    EXPECT_EQ(store2(), nullptr);
    EXPECT_EQ(SaveManager::Instance(), first);
    EXPECT_EQ(first->playerData->difficultyIndex, 3);
    EXPECT_EQ(w.log().count("Singelton Created..."), 1);
}

namespace {
// Asks for the store from its own Awake, which runs before the store's because its object stands
// first in the scene.
struct AsksEarly : gh::Component {
    SaveManager* seen = nullptr;
    void Awake() { seen = SaveManager::Instance(); }
    static void Fields(auto&) {}
};
} // namespace

TEST(SaveManager, InstanceAskedBeforeTheStoresOwnCreationReturnsThatStore)
{
    // The type has to be registered before a scene can name it.
    gh::RegisterComponent<AsksEarly>("AsksEarly");
    TestWorld w;
    ASSERT_TRUE(w.LoadSceneText(R"({"objects":[{"name":"Asker","components":[{"type":"AsksEarly"}]},
                                               {"name":"Store","components":[{"type":"SaveManager"}]}]})").ok());
    auto* asker = w.Find("Asker")->GetComponent<AsksEarly>();
    // Instance() must find the store already in the scene and not make another beside it.
    EXPECT_EQ(asker->seen, w.Find("Store")->GetComponent<SaveManager>());
    ASSERT_NE(asker->seen->playerData, nullptr);
    w.Step();
    EXPECT_NE(w.Find("Store"), nullptr);
    EXPECT_EQ(w.log().count("Singelton Created..."), 0);
    // The early request and the store's own start together load the record once.
    EXPECT_EQ(w.log().count("Creating New Save File"), 1);
}

TEST(SaveManager, FocusStopsAndRestartsGameTime)
{
    // With no pause menu in the scene (the menu scene) nothing else holds game time.
    TestWorld w;
    ASSERT_TRUE(w.LoadSceneText(kStoreScene).ok());
    // Takes effect within the call, so no step is needed before the check.
    w.engine().SetFocus(false);
    EXPECT_EQ(gh::Time::timeScale(), 0.0f);
    w.engine().SetFocus(true);
    EXPECT_EQ(gh::Time::timeScale(), 1.0f);
}

TEST(SaveManager, StoredNumbersOutOfRangeTakeTheNewRecordsValuesAndTheTextIsKept)
{
    TestWorld w;
    // NaN and INF do parse as floats, so the record is readable and the range check has to catch
    // them. Just those two fields are replaced; the difficulty of 3 and the deaf enemy stay.
    const std::string stored = "<PlayerData><difficultyIndex>3</difficultyIndex><enemySpeedModifier>NaN</enemySpeedModifier>"
                               "<sceneDarkness>INF</sceneDarkness><enemyCanHear>false</enemyCanHear></PlayerData>";
    w.engine().prefs().SetString("NewDataKey", stored);
    ASSERT_TRUE(w.LoadSceneText(kStoreScene).ok());
    const PlayerData& r = *SaveManager::Instance()->playerData;
    EXPECT_FLOAT_EQ(r.enemySpeedModifier, 1.25f);
    EXPECT_FLOAT_EQ(r.sceneDarkness, 11);
    EXPECT_EQ(r.difficultyIndex, 3);
    EXPECT_FALSE(r.enemyCanHear);
    EXPECT_TRUE(w.log().contains("hold values out of range: enemySpeedModifier nan"));
    EXPECT_EQ(w.engine().prefs().GetString("NewDataKey.damaged"), stored);
    EXPECT_EQ(w.engine().prefs().GetString("NewDataKey"), stored); // saved only when the settings change
    // Zero is refused along with negative, huge and infinite speeds.
    for (const char* speed : {"1e30", "-1", "0", "-INF"}) {
        w.engine().prefs().SetString("NewDataKey", std::string("<PlayerData><enemySpeedModifier>") + speed + "</enemySpeedModifier></PlayerData>");
        SaveManager::Instance()->Load();
        EXPECT_FLOAT_EQ(SaveManager::Instance()->playerData->enemySpeedModifier, 1.25f) << speed;
    }
}

TEST(SaveManager, EachDamagedRecordIsKept)
{
    TestWorld w;
    w.engine().prefs().SetString("NewDataKey", "<PlayerData><qualityIndex>lots</qualityIndex></PlayerData>");
    ASSERT_TRUE(w.LoadSceneText(kStoreScene).ok());
    // Three loads but two new copies: the last text equals the one already kept under
    // ".damaged.2", so no fourth key appears.
    for (const char* text : {"not xml <", "<Other/>", "not xml <"}) {
        w.engine().prefs().SetString("NewDataKey", text);
        SaveManager::Instance()->Load();
    }
    gh::Preferences& p = w.engine().prefs();
    // The oldest copy keeps the plain key and is not overwritten; later ones are numbered from 2.
    EXPECT_EQ(p.GetString("NewDataKey.damaged"), "<PlayerData><qualityIndex>lots</qualityIndex></PlayerData>");
    EXPECT_EQ(p.GetString("NewDataKey.damaged.2"), "not xml <");
    EXPECT_EQ(p.GetString("NewDataKey.damaged.3"), "<Other/>");
    EXPECT_FALSE(p.HasKey("NewDataKey.damaged.4")); // the same text is kept once
}
