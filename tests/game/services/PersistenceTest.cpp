// The monetization record in the preferences: its exact text, RemoveAds kept
// across a restart, the stored network names not taken back, damaged text
// kept aside.
#include <gtest/gtest.h>

#include <filesystem>

#include "AdWorld.h"
#include "support/ScratchDir.h"

using grimhold::test::AdWorld;
using game::GameData;

namespace {

// Worlds given the same directory share their stored preferences, which is how a restart is played
// here.
grimhold::RuntimeOptions InDataDir(const std::filesystem::path& dir)
{
    grimhold::RuntimeOptions o;
    o.dataDir = dir.string();
    return o;
}

} // namespace

TEST(GameDataRecord, TheTextHasTheSixMembersInOrder)
{
    GameData d;
    d.RemoveAds = true;
    d.InterstitialData = "Ostrel";
    // The whole text is compared, so the order of the members and the lack of spaces count too.
    // Two members differ from their defaults, so writing out the defaults would not pass.
    EXPECT_EQ(d.ToJson(), R"({"RemoveAds":true,"UpdatePending":false,"BannerData":"Kestro","InterstitialData":"Ostrel",)"
                          R"("RewardedData":"Kestro","MrecData":"Kestro"})");
    auto back = GameData::FromJson(d.ToJson());
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->RemoveAds);
    EXPECT_EQ(back->InterstitialData, "Ostrel");
}

TEST(GameDataRecord, AbsentMembersKeepTheirDefaultsAndBadTextGivesNoRecord)
{
    // The unknown member is passed over although its value is an array, and MrecData, which is
    // absent, keeps its default.
    auto partial = GameData::FromJson(R"({"BannerData":"Ostrel","Unknown":[1,2]})");
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->BannerData, "Ostrel");
    EXPECT_EQ(partial->MrecData, "Kestro");
    std::string error;
    EXPECT_FALSE(GameData::FromJson("", &error));
    EXPECT_EQ(error, ""); // no record at all
    // Broken JSON, JSON that is no object, and members of the wrong type. The last case has no
    // known member; what sets it apart from the ignored one above is five objects nested in one
    // another.
    for (const char* bad : {"{", "[]", "\"Kestro\"", R"({"RemoveAds":"yes"})", R"({"BannerData":7})",
                            R"({"MrecData":null})", R"({"a":{"b":{"c":{"d":{"e":1}}}}})"}) {
        EXPECT_FALSE(GameData::FromJson(bad, &error)) << bad;
        EXPECT_NE(error, "") << bad;
    }
    // An empty object would be a valid record of defaults, so it is the length, 100,002
    // characters, that is refused.
    EXPECT_FALSE(GameData::FromJson(std::string(100000, ' ') + "{}", &error));
}

TEST(Persistence, RemoveAdsSurvivesARestartAndTheNamesComeFromTheStartingValues)
{
    grimhold::test::ScratchDir scratch;
    auto dir = scratch.path();
    {
        // Each run has its own block, so the first world is gone before the second opens the
        // directory.
        AdWorld w(InDataDir(dir));
        w.world.Step();
        EXPECT_TRUE(w.world.log().contains("No GameData found! (Saving New Data)"));
        // Set after the first frame, when the new record has already been saved, so the save at
        // shutdown has to carry it.
        w.record().RemoveAds = true;
        w.record().InterstitialData = "Ostrel"; // a remote choice of this run
        w.world.engine().Shutdown();             // the application quits
        EXPECT_TRUE(w.world.log().contains("GameData Saved To PlayerPrefs\n{\"RemoveAds\":true,"));
    }
    {
        AdWorld w(InDataDir(dir));
        // Both networks have their ads after this, so an empty screen below comes from RemoveAds
        // and not from a missing ad.
        w.Settle();
        EXPECT_TRUE(w.world.log().contains("GameData Loaded From PlayerPrefs"));
        EXPECT_TRUE(w.record().RemoveAds);
        EXPECT_EQ(w.record().InterstitialData, "Kestro"); // not taken back
        w.ads()->ShowInterstitial();
        w.ads()->ShowBanner();
        w.world.StepFrames(30);
        EXPECT_FALSE(w.screen()->showingFullScreen());
        // The banner is not even created, rather than created and hidden.
        EXPECT_FALSE(w.ads()->KestroAds->adaptiveBanner);
        // Asked last, because a rewarded ad on screen would spoil the check that nothing is
        // showing.
        w.ads()->ShowRewarded([] {});
        w.world.Step();
        EXPECT_TRUE(w.screen()->showingFullScreen()); // rewarded ads still show
    }
}

TEST(Persistence, DamagedStoredTextIsKeptAsideAndChangesNothing)
{
    AdWorld w;
    // The text breaks off inside the value true, so a reader that took what it could might still
    // set RemoveAds.
    w.world.engine().prefs().SetString("GameData", "{\"RemoveAds\":tru");
    game::PersistentDataManager::Instance()->LoadLocalData();
    EXPECT_FALSE(w.record().RemoveAds);
    EXPECT_EQ(w.world.engine().prefs().GetString("GameData.damaged"), "{\"RemoveAds\":tru");
    EXPECT_TRUE(w.world.log().contains("Stored GameData cannot be read"));
}

TEST(Persistence, TheFacadeAndTheKeeperShareOneRecord)
{
    AdWorld w;
    // The addresses are compared, not the contents: what one writes, the other sees without
    // copying.
    EXPECT_EQ(w.ads()->GData.get(), game::PersistentDataManager::Instance()->GData.get());
    game::PersistentDataManager::Instance()->LoadDataFromServer(R"({"BannerData":"Ostrel","RemoveAds":true})");
    EXPECT_EQ(w.record().BannerData, "Ostrel");
    EXPECT_FALSE(w.record().RemoveAds); // never from the server
}
