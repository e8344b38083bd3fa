// The networks' SDKs loading creatives from an ad server on this machine:
// a good answer fills and shows; a missing, slow, oversized or malformed one
// is no fill with a reason, while frames go on. Events of the first network
// arrive off the main thread; the ad layer stops game time and input under a
// full-screen ad and gives both back.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/Runtime.h"
#include "engine/ads/AdScreen.h"
#include "engine/ads/KestroSdk.h"
#include "engine/ads/OstrelSdk.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Texture.h"
#include "engine/ui/Ui.h"
#include "support/LoopbackServer.h"
#include "support/TestWorld.h"

using namespace gh::ads;
using grimhold::test::LoopbackServer;
using grimhold::test::TestWorld;
using A = LoopbackServer::Answer;

namespace {

std::string Picture(const std::string& name)
{
    return grimhold::GeneratedAssetsDir() + "/textures/" + name + ".png";
}

class AdServer : public testing::Test {
protected:
    void SetUp() override
    {
        KestroSdk::Current()->settings.server = server.url("/ads");
        KestroSdk::Current()->settings.timeoutSeconds = 0.5;
        AdScreen::Current()->autoCloseSeconds = -1;
        AdScreen::Current()->openUrl = [this](const std::string& url) {
            opened.push_back(url);
            return true;
        };
        server.SetFile("/pictures/eye.png", Picture("ad_kestro_interstitial"), "image/png");
        server.SetJson("/ads/kestro/interstitial.json",
                       R"({"image":"/pictures/eye.png","clickUrl":"https://kestro.example/offer","caption":"An offer",)"
                       R"("expiresInSeconds":600})");
    }
    template <class F> bool StepUntil(F done, int frames = 600)
    {
        for (int i = 0; i < frames && !done(); ++i) {
            world.Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

    TestWorld world;
    LoopbackServer server;
    std::vector<std::string> opened;
};

struct BadCreative {
    const char* name;
    const char* path; // what to change
    A answer;
    const char* logged;
};
class AdServerHostile : public AdServer, public testing::WithParamInterface<BadCreative> {};

} // namespace

TEST_F(AdServer, AServedCreativeFillsShowsAndLeadsWhereItSays)
{
    KestroInterstitialAd ad("grimhold-interstitial");
    std::atomic<bool> loaded{false}, closed{false};
    std::thread::id closedOn;
    ad.SetOnAdLoaded([&] { loaded = true; });
    ad.SetOnAdClosed([&] {
        closedOn = std::this_thread::get_id();
        closed = true;
    });
    ad.LoadAd({});
    ASSERT_TRUE(StepUntil([&] { return loaded.load(); }));
    EXPECT_TRUE(ad.IsLoaded());
    EXPECT_EQ(server.hits("/ads/kestro/interstitial.json"), 1);
    EXPECT_EQ(server.hits("/pictures/eye.png"), 1);

    world.engine().time().timeScale = 1;
    ad.Show();
    AdScreen* screen = AdScreen::Current();
    ASSERT_TRUE(screen->showingFullScreen());
    EXPECT_FALSE(ad.IsLoaded()); // shown once
    EXPECT_EQ(screen->fullScreenAd()->creative.caption, "An offer");
    EXPECT_FALSE(screen->fullScreenAd()->testAd);
    ASSERT_TRUE(screen->fullScreenAd()->creative.image);
    EXPECT_EQ(screen->fullScreenAd()->creative.image->width, 1280);

    // Under it: no game time, no input; a tap on the picture opens the offer.
    float t = gh::Time::time();
    gh::Input::SetKey(gh::KeyCode::Space, true);
    world.StepFrames(30);
    EXPECT_EQ(gh::Time::time(), t);
    EXPECT_FALSE(gh::Input::GetButton("Jump"));
    gh::UiInput::Click(400, 360);
    world.Step();
    EXPECT_EQ(opened, std::vector<std::string>{"https://kestro.example/offer"});
    EXPECT_FALSE(screen->closeButtonRect()); // not before the countdown

    ASSERT_TRUE(StepUntil([&] { return screen->closeButtonRect().has_value(); }, 400));
    gh::Rect close = *screen->closeButtonRect();
    gh::UiInput::Click(close.center().x, close.center().y);
    world.Step();
    EXPECT_FALSE(screen->showingFullScreen());
    EXPECT_EQ(world.engine().time().timeScale, 1);
    EXPECT_TRUE(gh::Input::GetButton("Jump"));
    gh::Input::SetKey(gh::KeyCode::Space, false);
    ASSERT_TRUE(StepUntil([&] { return closed.load(); }));
    EXPECT_NE(closedOn, std::this_thread::get_id()); // the SDK's own thread
}

TEST_F(AdServer, OnlyWebLinksAreKept)
{
    server.SetJson("/ads/kestro/interstitial.json", R"({"image":"/pictures/eye.png","clickUrl":"file:///etc/passwd"})");
    KestroInterstitialAd ad("grimhold-interstitial");
    ad.LoadAd({});
    ASSERT_TRUE(StepUntil([&] { return ad.IsLoaded(); }));
    ad.Show();
    ASSERT_TRUE(AdScreen::Current()->showingFullScreen());
    EXPECT_EQ(AdScreen::Current()->fullScreenAd()->creative.clickUrl, "");
    gh::UiInput::Click(400, 360);
    world.Step();
    EXPECT_TRUE(opened.empty());
}

TEST_P(AdServerHostile, IsNoFillWithAReasonWhileFramesGoOn)
{
    const BadCreative& c = GetParam();
    A a = c.answer;
    if (!a.location.empty()) a.location = server.url(a.location);
    server.Set(c.path, a);
    KestroInterstitialAd ad("grimhold-interstitial");
    std::atomic<bool> failed{false};
    ad.SetOnAdFailedToLoad([&](const std::string&) { failed = true; });
    ad.LoadAd({});
    uint64_t frameBefore = world.engine().time().frameCount;
    ASSERT_TRUE(StepUntil([&] { return failed.load(); }, 2000));
    world.StepFrames(2); // the SDK's log lines reach the main thread
    EXPECT_GT(world.engine().time().frameCount, frameBefore); // the load never held up a frame
    EXPECT_FALSE(ad.IsLoaded());
    EXPECT_TRUE(world.log().contains("Kestro: no fill for grimhold-interstitial")) << c.name;
    std::string lines;
    for (const gh::LogRecord& r : world.log().records()) lines += r.message + "\n";
    EXPECT_TRUE(world.log().contains(c.logged)) << c.name << ":\n" << lines;
}

INSTANTIATE_TEST_SUITE_P(
    Answers, AdServerHostile,
    testing::Values(
        BadCreative{"NoAd", "/ads/kestro/interstitial.json", A::Status(204), "no ad to show"},
        BadCreative{"Missing", "/ads/kestro/interstitial.json", A::Status(404), "HTTP 404"},
        BadCreative{"Malformed", "/ads/kestro/interstitial.json", A::Json("{\"image\":"), "not a JSON object"},
        BadCreative{"WrongType", "/ads/kestro/interstitial.json", A::Json(R"({"image":42})"), "names no \"image\""},
        BadCreative{"Slow", "/ads/kestro/interstitial.json", A::Hang(), "timed out"},
        BadCreative{"Looping", "/ads/kestro/interstitial.json", A::Redirect("/ads/kestro/interstitial.json"), "redirects"},
        BadCreative{"HugeDescription", "/ads/kestro/interstitial.json", A::Json(std::string(1 << 20, ' ')), "larger than"},
        BadCreative{"HugePicture", "/pictures/eye.png", A::Json(std::string(10 << 20, 'x')), "larger than"},
        BadCreative{"NotAPicture", "/pictures/eye.png", A::Json("<html>moved</html>"), "is not a picture"},
        BadCreative{"PictureTooLarge", "/pictures/eye.png", A::Json("GIF89a but not really"), "more than 2048 a side"}),
    [](const testing::TestParamInfo<BadCreative>& i) { return std::string(i.param.name); });

TEST(AdSdk, TestUnitsFillFromTheShippedPicturesWithoutAServer)
{
    TestWorld world;
    KestroRewardedAd ad(KestroSdk::kTestRewardedUnit);
    std::atomic<bool> rewarded{false};
    ad.SetOnUserEarnedReward([&](const KestroReward& r) { rewarded = r.amount > 0; });
    ad.LoadAd({});
    for (int i = 0; i < 600 && !ad.IsLoaded(); ++i) {
        world.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(ad.IsLoaded());
    AdScreen::Current()->autoCloseSeconds = 0; // as in a headless run: it closes once it may
    ad.Show();
    EXPECT_TRUE(AdScreen::Current()->fullScreenAd()->testAd);
    world.StepSeconds(KestroSdk::Current()->settings.rewardedSeconds + 0.1f);
    for (int i = 0; i < 200 && !rewarded; ++i) {
        world.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(rewarded);
    EXPECT_FALSE(AdScreen::Current()->showingFullScreen());
}

TEST(AdSdk, ADestroyedAdHearsNothingMore)
{
    TestWorld world;
    auto ad = std::make_unique<KestroInterstitialAd>(KestroSdk::kTestInterstitialUnit);
    auto heard = std::make_shared<std::atomic<int>>(0);
    ad->SetOnAdLoaded([heard] { ++*heard; });
    ad->LoadAd({});
    ad.reset(); // while its load runs
    for (int i = 0; i < 60; ++i) {
        world.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(*heard, 0);
}

// A run that must replay (the executable's fixed-step runs): what the SDKs hand to their
// threads is done at the next frame's start, so an ad is loaded at the same frame however
// fast the machine is, its events come on the main thread, and it expires on game time.
TEST(AdSdk, InALockstepRunAnAdIsLoadedAtTheNextFrameAndExpiresOnTheEnginesClock)
{
    grimhold::RuntimeOptions o;
    o.lockstep = true;
    TestWorld world(o);
    KestroSdk::Current()->settings.expirySeconds = 2;
    KestroInterstitialAd ad(KestroSdk::kTestInterstitialUnit);
    std::thread::id heardOn;
    ad.SetOnAdLoaded([&] { heardOn = std::this_thread::get_id(); });
    ad.LoadAd({});
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // no thread takes it meanwhile
    EXPECT_TRUE(ad.IsLoading());
    world.Step();
    EXPECT_TRUE(ad.IsLoaded());
    EXPECT_EQ(heardOn, std::this_thread::get_id());
    world.StepSeconds(1.9f); // a fraction of a second of the machine's time
    EXPECT_TRUE(ad.IsLoaded());
    world.StepSeconds(0.2f);
    EXPECT_FALSE(ad.IsLoaded());

    // The second network starts on the engine's clock too, and fills the frame after.
    OstrelSdk* ostrel = OstrelSdk::Current();
    ostrel->initializeSeconds = 0.5f;
    ostrel->Initialize("grimhold-test", true);
    world.StepSeconds(0.45f);
    EXPECT_FALSE(ostrel->isInitialized());
    world.StepSeconds(0.1f);
    ASSERT_TRUE(ostrel->isInitialized());
    world.Step();
    EXPECT_TRUE(ostrel->IsReady(OstrelSdk::kDefaultPlacement));
}
