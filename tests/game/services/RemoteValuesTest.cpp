// The remote values reaching the record, against a loopback configuration
// service: the version check that fetches past the cache on a new version,
// the cache on later runs, the key of the current game, and hostile answers
// that change nothing, hang nothing and say why.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "AdWorld.h"
#include "engine/net/RemoteConfig.h"
#include "engine/platform/Application.h"
#include "game/services/RemoteConfigManager.h"
#include "support/LoopbackServer.h"
#include "support/ScratchDir.h"

using grimhold::test::AdWorld;
using grimhold::test::LoopbackServer;
using game::RemoteConfigManager;

namespace {

// A test sets the server's answer, and the cache file if it needs one, then calls Start and Finish
// and looks at the record. The server and the directory are members, so they outlive the world
// that the test holds in a local pointer.
class RemoteValues : public testing::Test {
protected:
    // The game's services with the remote values, the service at the loopback server.
    std::unique_ptr<AdWorld> Start(std::function<void(AdWorld&)> beforeFirstFrame = nullptr)
    {
        grimhold::RuntimeOptions o;
        o.dataDir = dir.path().string();
        // On the heap, because the AdWorld gives the ad screen a callback holding its own address
        // and so must not move.
        auto w = std::make_unique<AdWorld>(o, true);
        gh::net::RemoteConfigSettings s;
        s.address = server.url("/values");
        s.cacheFile = (dir / "remote-config.json").string();
        // Half a second keeps the case of a server that never answers short.
        s.timeoutSeconds = 0.5;
        // No frame has run yet, so the first fetch already goes to the loopback server.
        gh::net::RemoteConfigService::Current()->Configure(s);
        // The scene is loaded by now, so the hook can reach the preferences, the record and the
        // manager before they are put to use.
        if (beforeFirstFrame) beforeFirstFrame(*w);
        return w;
    }
    // Frames until the sequence ended: values assigned, or the fetch finished without them.
    void Finish(AdWorld& w)
    {
        // There are two ways to end. A fetch that worked sets isDataFetched, even when the key has
        // no value; a failed one shows in the service's status, which counts once the manager has
        // initialised the service.
        w.StepUntil([&] {
            auto& rc = gh::net::RemoteConfigService::Current()->instance();
            return RemoteConfigManager::Instance()->isDataFetched ||
                   (RemoteConfigManager::Instance()->isServiceInitialized && rc.lastFetchStatus() == gh::net::LastFetchStatus::Failure);
        });
        w.world.StepFrames(3);
    }
    // The value is itself JSON, carried as text inside the outer object, so dump escapes its
    // quotes. Wardmoor's value is fixed at Ostrel, so reading the wrong key shows whenever
    // Grimhold's differs.
    void Serve(const std::string& grimholdValue)
    {
        nlohmann::json j;
        j["Grimhold"] = grimholdValue;
        j["Wardmoor"] = R"({"BannerData":"Ostrel"})";
        server.SetJson("/values", j.dump());
    }
    // Call it before Start, which names the same file to the service. The address is the one Start
    // configures, so the entry belongs to this server.
    void CacheHolds(const std::string& grimholdValue, double ageSeconds)
    {
        nlohmann::json j;
        // Seconds on the system clock, moved back by the age: 60 makes an entry fetched a minute
        // ago.
        j["fetchedAt"] = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count() - ageSeconds;
        j["address"] = server.url("/values");
        j["values"]["Grimhold"] = grimholdValue;
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the service opens it.
        std::ofstream(dir / "remote-config.json") << j.dump();
    }
    // Zero here shows that the values came from the cache.
    int serverFetches() { return gh::net::RemoteConfigService::Current()->instance().serverFetches(); }

    LoopbackServer server;
    grimhold::test::ScratchDir dir;
};

} // namespace

TEST_F(RemoteValues, TheFirstRunOfAVersionFetchesPastTheCacheAndStoresTheVersion)
{
    // The cache is a minute old and disagrees with the server, so the record shows which of the
    // two was used. Ostrel is not the default either, so it must have come from the answer.
    CacheHolds(R"({"InterstitialData":"Kestro"})", 60);
    Serve(R"({"InterstitialData":"Ostrel","UpdatePending":false})");
    auto w = Start();
    Finish(*w);
    EXPECT_TRUE(w->world.log().contains("Remote Values Need To Be Updated!"));
    EXPECT_EQ(w->world.engine().prefs().GetString("GAME_VERSION"), gh::Application::version());
    EXPECT_EQ(serverFetches(), 1);
    EXPECT_EQ(w->record().InterstitialData, "Ostrel");
    EXPECT_TRUE(w->world.log().contains("GameData Loaded From Server:\n{\"InterstitialData\":\"Ostrel\""));
    EXPECT_TRUE(RemoteConfigManager::Instance()->isDataFetched);
}

TEST_F(RemoteValues, ALaterRunOfTheSameVersionTakesYoungCachedValues)
{
    // The other way round from the first run: Ostrel is now in the cache, while the server and the
    // defaults both say Kestro.
    CacheHolds(R"({"InterstitialData":"Ostrel"})", 60);
    Serve(R"({"InterstitialData":"Kestro"})");
    // With the version stored before the first frame, this counts as a later run.
    auto w = Start([](AdWorld& w) { w.world.engine().prefs().SetString("GAME_VERSION", gh::Application::version()); });
    Finish(*w);
    EXPECT_FALSE(w->world.log().contains("Remote Values Need To Be Updated!"));
    EXPECT_FALSE(RemoteConfigManager::Instance()->CanFetchNewValues);
    EXPECT_EQ(serverFetches(), 0);
    EXPECT_EQ(w->record().InterstitialData, "Ostrel");
}

TEST_F(RemoteValues, AnAnswerWithoutMrecDataMakesItKestroAgain)
{
    Serve(R"({"BannerData":"Ostrel"})");
    // A value that is neither the default nor in the answer: keeping it would leave Off, while the
    // reset gives Kestro.
    auto w = Start([](AdWorld& w) { w.record().MrecData = "Off"; });
    Finish(*w);
    EXPECT_EQ(w->record().BannerData, "Ostrel");
    EXPECT_EQ(w->record().MrecData, "Kestro");
}

TEST_F(RemoteValues, TheCurrentGameChoosesTheKey)
{
    Serve(R"({"BannerData":"Kestro"})");
    // Set before the first frame, ahead of the choice of key. The two games' values differ, so
    // Ostrel can only be Wardmoor's.
    auto w = Start([](AdWorld&) { RemoteConfigManager::Instance()->currentGame = RemoteConfigManager::ListOfGames::Wardmoor; });
    Finish(*w);
    EXPECT_EQ(w->record().BannerData, "Ostrel");
}

TEST_F(RemoteValues, AKeyWithoutAValueLeavesTheRecord)
{
    // The answer is valid but has another game's key, so the fetch succeeds and there is still
    // nothing to assign.
    server.SetJson("/values", R"({"Tollbrook":"{}"})");
    auto w = Start();
    Finish(*w);
    EXPECT_TRUE(w->world.log().contains("Data From Server Is Null..."));
    EXPECT_TRUE(RemoteConfigManager::Instance()->isDataFetched);
    // Comparing the texts covers all six members at once.
    EXPECT_EQ(w->record().ToJson(), game::GameData{}.ToJson());
}

namespace {
// The name becomes part of the test's name, so gtest allows it letters, digits and underscores
// only; logged is a piece of the message expected in the log.
struct Hostile {
    const char* name;
    LoopbackServer::Answer answer;
    const char* logged;
};
// WithParamInterface adds just the parameter. TestWithParam would bring in testing::Test a second
// time, beside the fixture's.
class HostileRemoteValues : public RemoteValues, public testing::WithParamInterface<Hostile> {};
// The outer answer is always well formed, so a bad record inside it gets past the fetch and is
// refused when the record is read.
std::string Values(const std::string& grimhold) { return nlohmann::json{{"Grimhold", grimhold}}.dump(); }
using A = LoopbackServer::Answer;
} // namespace

TEST_P(HostileRemoteValues, ChangeNothingHangNothingAndSayWhy)
{
    const Hostile& h = GetParam();
    A a = h.answer;
    // The table is built before this test's server exists, so it holds a bare path, which becomes
    // a full address here. The redirect case thus leads back to the path it came from.
    if (!a.location.empty()) a.location = server.url(a.location);
    server.Set("/values", a);
    auto w = Start();
    // Times the wait alone, not the building of the world. Ten seconds is far above the
    // half-second timeout, so a slow machine passes and a hang does not.
    auto began = std::chrono::steady_clock::now();
    Finish(*w);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count(), 10.0);
    EXPECT_EQ(w->record().ToJson(), game::GameData{}.ToJson());
    EXPECT_TRUE(w->world.log().contains(h.logged)) << h.name;
}

// The cases fail at different depths: the transfer, the outer JSON, the type of the value, then
// the record inside it. RecordWrongType has a good BannerData ahead of the bad member, and the
// record must still equal the defaults, so a record is taken whole or not at all.
INSTANTIATE_TEST_SUITE_P(
    Answers, HostileRemoteValues,
    testing::Values(Hostile{"MalformedJson", A::Json("{\"Grimhold\":"), "the answer is not JSON"},
                    Hostile{"NotAnObject", A::Json("[1]"), "not an object of values"},
                    Hostile{"ValueNotText", A::Json(R"({"Grimhold":{"BannerData":"Ostrel"}})"), "Data From Server Is Null..."},
                    Hostile{"RecordMalformed", A::Json(Values("{\"BannerData\":")), "GameData from the server cannot be read (not JSON)"},
                    Hostile{"RecordWrongType", A::Json(Values(R"({"BannerData":"Ostrel","UpdatePending":"yes"})")),
                            "UpdatePending is a string, not true or false"},
                    Hostile{"TenMegabytes", A::Json(std::string(10 * 1024 * 1024, ' ')), "larger than"},
                    Hostile{"NeverAnswers", A::Hang(), "timed out"},
                    Hostile{"RedirectLoop", A::Redirect("/values"), "more than 3 redirects"}),
    [](const testing::TestParamInfo<Hostile>& i) { return std::string(i.param.name); });

TEST_F(RemoteValues, ANetworkNameInOtherLetterCaseNamesNoNetwork)
{
    Serve(R"({"InterstitialData":"ostrel"})");
    auto w = Start();
    Finish(*w);
    EXPECT_TRUE(w->world.log().contains("InterstitialData \"ostrel\" names no network"));
    // Without loaded ads the screen would stay empty whatever the name, and the check would show
    // nothing.
    w->Settle();
    w->ads()->ShowInterstitial();
    w->world.Step();
    EXPECT_FALSE(w->screen()->showingFullScreen()); // neither network, though both have one
}
