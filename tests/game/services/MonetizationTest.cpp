// The ad facade's routing, played through both real networks in test mode: a
// network fills when its test switch is on and has nothing without it (no ad
// server is set). Each case: a record, which networks have an ad, a request,
// and which network's ad is then on screen, if any.
#include <gtest/gtest.h>

#include <thread>

#include "AdWorld.h"
#include "engine/input/Input.h"

using grimhold::test::AdWorld;
using game::GameData;

namespace {

enum class Ask { Interstitial, Rewarded, Banner, Mrec };
enum class Shown { None, Kestro, Ostrel };

struct RouteCase {
    const char* name;
    GameData record;
    bool kestroFills, ostrelFills;
    Ask ask;
    Shown expect;
};

GameData Record(std::string interstitial, std::string rewarded = "Kestro", std::string banner = "Kestro",
                bool removeAds = false, bool updatePending = false, std::string mrec = "Kestro")
{
    GameData d;
    d.InterstitialData = std::move(interstitial);
    d.RewardedData = std::move(rewarded);
    d.BannerData = std::move(banner);
    d.RemoveAds = removeAds;
    d.UpdatePending = updatePending;
    d.MrecData = std::move(mrec);
    return d;
}

const GameData kDefaults{};
const GameData kRemoved = Record("Kestro", "Kestro", "Kestro", true);
const GameData kPending = Record("Kestro", "Kestro", "Kestro", false, true);

class Routing : public testing::TestWithParam<RouteCase> {};

TEST_P(Routing, TheRecordAndTheNetworksReadinessPickTheAd)
{
    const RouteCase& c = GetParam();
    AdWorld w;
    w.units()->UseKestroTestAds = c.kestroFills;
    w.units()->UseOstrelTestAds = c.ostrelFills;
    w.Settle();
    w.record() = c.record;
    game::MonetizationManager* ads = w.ads();
    Shown shown = Shown::None;
    auto networkOf = [](const std::string& n) { return n == "Kestro" ? Shown::Kestro : n == "Ostrel" ? Shown::Ostrel : Shown::None; };
    switch (c.ask) {
    case Ask::Interstitial:
    case Ask::Rewarded:
        if (c.ask == Ask::Interstitial) ads->ShowInterstitial();
        else ads->ShowRewarded([] {});
        w.world.Step();
        if (const gh::ads::FullScreenAd* ad = w.screen()->fullScreenAd()) {
            shown = networkOf(ad->network);
            EXPECT_EQ(ad->rewarded, c.ask == Ask::Rewarded);
        }
        break;
    case Ask::Banner: {
        ads->ShowBanner();
        auto kestro = [&] { return ads->KestroAds->adaptiveBanner && ads->KestroAds->adaptiveBanner->visible(); };
        auto ostrel = [&] { return gh::ads::OstrelSdk::Current()->bannerVisible(); };
        w.StepUntil([&] { return kestro() || ostrel(); }, 120);
        shown = kestro() ? Shown::Kestro : ostrel() ? Shown::Ostrel : Shown::None;
        EXPECT_FALSE(kestro() && ostrel());
        break;
    }
    case Ask::Mrec: {
        ads->ShowMrec();
        auto mrec = [&] { return ads->KestroAds->mrecBanner && ads->KestroAds->mrecBanner->visible(); };
        w.StepUntil(mrec, 120);
        shown = mrec() ? Shown::Kestro : Shown::None;
        break;
    }
    }
    EXPECT_EQ(shown, c.expect);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Routing,
    testing::Values(
        // Interstitials: the preferred network, else the other; a name of no network gives nothing.
        RouteCase{"DefaultsKestroFirst", kDefaults, true, true, Ask::Interstitial, Shown::Kestro},
        RouteCase{"DefaultsFallBackToOstrel", kDefaults, false, true, Ask::Interstitial, Shown::Ostrel},
        RouteCase{"DefaultsNothingReady", kDefaults, false, false, Ask::Interstitial, Shown::None},
        RouteCase{"OstrelPreferred", Record("Ostrel"), true, true, Ask::Interstitial, Shown::Ostrel},
        RouteCase{"OstrelPreferredFallsBackToKestro", Record("Ostrel"), true, false, Ask::Interstitial, Shown::Kestro},
        RouteCase{"LowerCaseNamesNoNetwork", Record("ostrel"), true, true, Ask::Interstitial, Shown::None},
        RouteCase{"EmptyNameNoNetwork", Record(""), true, true, Ask::Interstitial, Shown::None},
        RouteCase{"RemovedAdsNoInterstitial", kRemoved, true, true, Ask::Interstitial, Shown::None},
        RouteCase{"PendingOnlyOstrel", kPending, true, true, Ask::Interstitial, Shown::Ostrel},
        RouteCase{"PendingNoKestroFallback", kPending, true, false, Ask::Interstitial, Shown::None},
        // Rewarded: the same, and shown even with ads removed.
        RouteCase{"RewardedKestro", kDefaults, true, true, Ask::Rewarded, Shown::Kestro},
        RouteCase{"RewardedFallBackToOstrel", kDefaults, false, true, Ask::Rewarded, Shown::Ostrel},
        RouteCase{"RewardedOstrelPreferred", Record("Kestro", "Ostrel"), true, true, Ask::Rewarded, Shown::Ostrel},
        RouteCase{"RewardedMisspeltNoNetwork", Record("Kestro", "Kestro "), true, true, Ask::Rewarded, Shown::None},
        RouteCase{"RewardedDespiteRemovedAds", kRemoved, true, true, Ask::Rewarded, Shown::Kestro},
        RouteCase{"RewardedPendingOnlyOstrel", kPending, true, true, Ask::Rewarded, Shown::Ostrel},
        // Banners: the named network only, no fallback.
        RouteCase{"BannerKestro", kDefaults, true, true, Ask::Banner, Shown::Kestro},
        RouteCase{"BannerOstrel", Record("Kestro", "Kestro", "Ostrel"), true, true, Ask::Banner, Shown::Ostrel},
        RouteCase{"BannerNoNetwork", Record("Kestro", "Kestro", "KESTRO"), true, true, Ask::Banner, Shown::None},
        RouteCase{"BannerRemoved", kRemoved, true, true, Ask::Banner, Shown::None},
        RouteCase{"BannerPendingOstrel", kPending, true, true, Ask::Banner, Shown::Ostrel},
        // The medium rectangle: the first network only, when the record allows it.
        RouteCase{"MrecShown", kDefaults, true, true, Ask::Mrec, Shown::Kestro},
        RouteCase{"MrecOtherName", Record("Kestro", "Kestro", "Kestro", false, false, "Ostrel"), true, true, Ask::Mrec, Shown::None},
        RouteCase{"MrecRemoved", kRemoved, true, true, Ask::Mrec, Shown::None},
        RouteCase{"MrecPending", kPending, true, true, Ask::Mrec, Shown::None}),
    [](const testing::TestParamInfo<RouteCase>& i) { return std::string(i.param.name); });

} // namespace

TEST(Monetization, TheEarnedRewardArrivesOnTheMainThreadOncePerRewardedAd)
{
    AdWorld w;
    w.Settle();
    std::thread::id paidOn;
    int paid = 0;
    w.ads()->ShowRewarded([&] {
        paidOn = std::this_thread::get_id();
        ++paid;
    });
    w.world.Step();
    ASSERT_TRUE(w.screen()->showingFullScreen());
    EXPECT_EQ(w.screen()->fullScreenAd()->network, "Kestro");
    // Game time and input stand still while it plays.
    float before = gh::Time::time();
    w.world.HoldKey(gh::KeyCode::W);
    w.world.StepSeconds(1.0f);
    EXPECT_EQ(gh::Time::time(), before);
    EXPECT_FALSE(gh::Input::GetKey(gh::KeyCode::W));
    EXPECT_FALSE(w.screen()->closeButtonRect().has_value()); // not before the reward
    ASSERT_TRUE(w.Close());
    w.StepUntil([&] { return paid > 0; }, 120);
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(paidOn, std::this_thread::get_id());
    EXPECT_GT(gh::Time::time(), before - 1); // time runs again
    w.world.StepFrames(2);
    EXPECT_GT(gh::Time::time(), before);
    EXPECT_TRUE(gh::Input::GetKey(gh::KeyCode::W));
    w.world.HoldKey(gh::KeyCode::W, false);
    // A second completion with nothing new asked pays nothing.
    w.ads()->RewardedVideoComplete();
    EXPECT_EQ(paid, 1);
}

TEST(Monetization, TwoRewardedRequestsKeepOnlyTheSecondAction)
{
    AdWorld w;
    w.units()->UseKestroTestAds = false; // nothing fills
    w.units()->UseOstrelTestAds = false;
    w.Settle();
    int first = 0, second = 0;
    w.ads()->ShowRewarded([&] { ++first; });
    w.ads()->ShowRewarded([&] { ++second; });
    EXPECT_FALSE(w.screen()->showingFullScreen());
    w.ads()->RewardedVideoComplete();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST(Monetization, AnOstrelInterstitialWatchedToItsEndPaysNoReward)
{
    AdWorld w;
    w.units()->UseKestroTestAds = false; // only the second network fills
    w.Settle();
    int paid = 0;
    w.ads()->ShowRewarded([&] { ++paid; });
    w.world.Step();
    ASSERT_TRUE(w.screen()->showingFullScreen());
    EXPECT_EQ(w.screen()->fullScreenAd()->network, "Ostrel");
    ASSERT_TRUE(w.Close());
    w.StepUntil([&] { return paid > 0; }, 60);
    EXPECT_EQ(paid, 1);

    // The next rewarded request finds nothing ready at once (the placement reloads); an
    // interstitial video watched to its end must not pay out the stored reward again.
    w.ads()->ShowRewarded([&] { paid += 10; });
    w.StepUntil([] { return gh::ads::OstrelSdk::Current()->IsReady(); });
    w.ads()->ShowInterstitial();
    w.world.Step();
    ASSERT_TRUE(w.screen()->showingFullScreen());
    EXPECT_FALSE(w.screen()->fullScreenAd()->rewarded);
    ASSERT_TRUE(w.Close());
    w.world.StepFrames(5);
    EXPECT_EQ(paid, 1);
}

TEST(Monetization, ASkippedVideoIsNoCompletion)
{
    AdWorld w;
    w.units()->UseKestroTestAds = false;
    w.Settle();
    w.ads()->ShowInterstitial();
    w.world.Step();
    ASSERT_TRUE(w.screen()->showingFullScreen());
    ASSERT_TRUE(w.StepUntil([&] { return w.screen()->skipButtonRect().has_value(); }, 400));
    gh::Rect r = *w.screen()->skipButtonRect();
    w.world.log().clear();
    gh::UiInput::Click(r.center().x, r.center().y);
    w.world.Step();
    EXPECT_FALSE(w.screen()->showingFullScreen());
    EXPECT_TRUE(w.world.log().contains("Ostrel: full-screen ad skipped"));
}

TEST(Monetization, TheFirstNetworksBannerIsMadeOnceThenOnlyShownAndHidden)
{
    AdWorld w;
    w.Settle();
    w.ads()->ShowBanner();
    auto& banner = w.ads()->KestroAds->adaptiveBanner;
    ASSERT_TRUE(w.StepUntil([&] { return banner && banner->visible(); }, 900));
    int id = banner->screenId();
    // Anchored at the bottom, centred, 320 x 50 density-independent pixels.
    gh::Rect r = *w.screen()->bannerRect(id);
    EXPECT_FLOAT_EQ(r.center().x, gh::Screen::width() * 0.5f);
    EXPECT_FLOAT_EQ(r.yMax(), float(gh::Screen::height()));
    EXPECT_NEAR(r.width / r.height, 320.0f / 50.0f, 0.01f);
    w.ads()->HideBanner();
    EXPECT_FALSE(banner->visible());
    w.ads()->ShowBanner();
    EXPECT_TRUE(banner->visible());
    EXPECT_EQ(banner->screenId(), id); // the same view, not loaded again

    w.ads()->ShowMrec();
    auto& mrec = w.ads()->KestroAds->mrecBanner;
    ASSERT_TRUE(w.StepUntil([&] { return mrec && mrec->visible(); }, 900)); // loaded on the SDK's worker
    gh::Rect m = *w.screen()->bannerRect(mrec->screenId());
    EXPECT_FLOAT_EQ(m.xMax(), float(gh::Screen::width())); // top right, 300 x 250
    EXPECT_FLOAT_EQ(m.y, 0);
    EXPECT_NEAR(m.width / m.height, 300.0f / 250.0f, 0.01f);
}

TEST(Monetization, ASecondNetworkBannerAskedBeforeItsStartShowsOnceItHasStarted)
{
    AdWorld w;
    gh::ads::OstrelSdk::Current()->initializeSeconds = 1.0f;
    w.record().BannerData = "Ostrel";
    w.world.Step(); // the adapters start; the SDK starts initialising
    w.ads()->ShowBanner();
    w.world.StepFrames(10);
    EXPECT_FALSE(gh::ads::OstrelSdk::Current()->bannerVisible());
    // The SDK's start-up takes a second of the wall clock; frames of a fast machine step that
    // second in about a thousand (each waits a millisecond), so the wait is given plenty more.
    ASSERT_TRUE(w.StepUntil([] { return gh::ads::OstrelSdk::Current()->isInitialized(); }, 6000));
    int framesAfter = 0;
    ASSERT_TRUE(w.StepUntil([&] { ++framesAfter; return gh::ads::OstrelSdk::Current()->bannerWanted(); }, 120));
    EXPECT_LE(framesAfter, 31); // asked for within 0.5 s of game time
    EXPECT_TRUE(w.StepUntil([] { return gh::ads::OstrelSdk::Current()->bannerVisible(); }));
}

TEST(Monetization, AnAskedFirstNetworkLoadStillRunningIsStartedAgain)
{
    AdWorld w;
    w.world.Step();
    game::KestroMonetization* k = w.ads()->KestroAds.get();
    k->RequestInterstitial();
    auto firstLoaded = std::make_shared<std::atomic<bool>>(false);
    k->interstitialAd->SetOnAdLoaded([firstLoaded] { *firstLoaded = true; });
    ASSERT_TRUE(k->interstitialAd->IsLoading());
    EXPECT_FALSE(k->IsInterstitialLoaded()); // destroys the loading one, starts another
    ASSERT_TRUE(w.StepUntil([&] { return k->interstitialAd->IsLoaded(); }));
    w.world.StepFrames(3);
    EXPECT_FALSE(*firstLoaded);
}
