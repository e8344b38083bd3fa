// The remote-configuration client against a loopback service: values fetched,
// activated and read; the cache answering within its expiry and bypassed with
// an expiry of zero; bad answers and a forged cache changing nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/net/RemoteConfig.h"
#include "support/LoopbackServer.h"
#include "support/ScratchDir.h"

using namespace gh::net;
using grimhold::test::LoopbackServer;

namespace {

// Follows values from the service to the game: Fetch brings them from the server or the cache
// file, Activate makes them current, and GetString reads the current ones. Continuations arrive
// through the engine's dispatcher, so a test has to step frames while it waits. Clients built from
// Settings() share one cache file in the scratch directory, so a second client in a test stands
// for a later run of the game.
class RemoteConfigTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Grimhold's value is JSON held as text, hence the escaped quotes; count is a plain
        // number, there to be skipped.
        server.SetJson("/values", R"({"Grimhold":"{\"BannerData\":\"Ostrel\"}","Wardmoor":"{}","count":3})");
    }
    RemoteConfigSettings Settings() const
    {
        RemoteConfigSettings s;
        s.address = server.url("/values");
        s.cacheFile = (dir / "remote-config.json").string();
        // Must stay below the time Until waits, so that a server that hangs is reported as a
        // failed fetch before the wait gives up.
        s.timeoutSeconds = 0.5;
        return s;
    }
    // Runs frames until the continuation ran.
    template <class F> void Until(F done)
    {
        // 400 passes of at least 2 ms give 0.8 seconds or more, longer than the 0.5 second fetch
        // limit. The sleep gives the transfer time to progress between frames.
        for (int i = 0; i < 400 && !done(); ++i) {
            engine.Step(1.0f / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // A failed ASSERT returns from Until alone; the caller carries on.
        ASSERT_TRUE(done());
    }
    // Fetches with the expiry, activates, and says whether the fetch succeeded.
    bool FetchAndActivate(RemoteConfig& rc, double expiry)
    {
        // The continuations write to these locals by reference, so both have to run before this
        // method returns.
        bool fetched = false, activated = false;
        rc.Fetch(expiry, [&](const RemoteConfigTask&) { fetched = true; });
        Until([&] { return fetched; });
        // Leaves before Activate, so a failed fetch cannot touch the active values through this
        // helper.
        if (rc.lastFetchStatus() != LastFetchStatus::Success) return false;
        rc.Activate([&](const RemoteConfigTask&) { activated = true; });
        Until([&] { return activated; });
        return true;
    }

    gh::Engine engine;
    gh::LogCapture log;
    LoopbackServer server;
    grimhold::test::ScratchDir dir;
};

} // namespace

TEST_F(RemoteConfigTest, FetchedValuesShowOnlyOnceActivatedAndOnTheMainThread)
{
    RemoteConfig rc(Settings(), engine.dispatcher());
    std::thread::id continuedOn;
    bool fetched = false;
    rc.Fetch(0, [&](const RemoteConfigTask& t) {
        continuedOn = std::this_thread::get_id();
        fetched = t.completed && !t.faulted;
    });
    Until([&] { return fetched; });
    EXPECT_EQ(continuedOn, std::this_thread::get_id());
    EXPECT_EQ(rc.lastFetchStatus(), LastFetchStatus::Success);
    EXPECT_EQ(rc.GetString("Grimhold"), ""); // fetched, not yet active
    bool activated = false;
    rc.Activate([&](const RemoteConfigTask&) { activated = true; });
    Until([&] { return activated; });
    // Parsing the answer removed one level of escaping, so the text can now be read as JSON
    // itself.
    EXPECT_EQ(rc.GetString("Grimhold"), R"({"BannerData":"Ostrel"})");
    // A key the service did not send reads as an empty string, the same as one that was skipped.
    EXPECT_EQ(rc.GetString("Tollbrook"), "");
    EXPECT_EQ(rc.GetString("count"), ""); // not text: skipped, and said so
    EXPECT_TRUE(log.contains("values that are not text were skipped: count"));
}

TEST_F(RemoteConfigTest, TheCacheAnswersWithinItsExpiryAndZeroGoesToTheServer)
{
    {
        // The inner scope destroys this client before the next is built, so only the cache file
        // carries over.
        RemoteConfig rc(Settings(), engine.dispatcher());
        ASSERT_TRUE(FetchAndActivate(rc, 0));
        EXPECT_EQ(rc.serverFetches(), 1);
    }
    ASSERT_TRUE(std::filesystem::exists(dir / "remote-config.json"));
    // The server now differs from the cache, so the value read shows which of the two answered.
    server.SetJson("/values", R"({"Grimhold":"new"})");
    RemoteConfig rc(Settings(), engine.dispatcher());
    ASSERT_TRUE(FetchAndActivate(rc, 3600));
    EXPECT_EQ(rc.serverFetches(), 0); // young enough: from the cache
    EXPECT_EQ(rc.GetString("Grimhold"), R"({"BannerData":"Ostrel"})");
    // The same client with an expiry of zero passes over a cache it accepted a moment ago.
    // serverFetches counts per client, so it goes from 0 to 1 here.
    ASSERT_TRUE(FetchAndActivate(rc, 0));
    EXPECT_EQ(rc.serverFetches(), 1);
    EXPECT_EQ(rc.GetString("Grimhold"), "new");
}

// The forgeries are text that is not JSON, a fetch time far in the future, an array in place of an
// object, and a time given as text. An expiry of 3600 would let a good cache answer, so one server
// fetch shows that the file was rejected.
TEST_F(RemoteConfigTest, AForgedOrDamagedCacheIsIgnored)
{
    for (const char* forged : {"not json", R"({"fetchedAt":1e300,"address":"x","values":{}})", "[1,2]",
                               R"({"fetchedAt":"soon","address":"a","values":{"Grimhold":"x"}})"}) {
        // The temporary stream replaces the file's content and closes it at the end of this
        // statement, before the client is built.
        std::ofstream(dir / "remote-config.json") << forged;
        RemoteConfig rc(Settings(), engine.dispatcher());
        ASSERT_TRUE(FetchAndActivate(rc, 3600)) << forged;
        EXPECT_EQ(rc.serverFetches(), 1) << forged;
        EXPECT_EQ(rc.GetString("Grimhold"), R"({"BannerData":"Ostrel"})") << forged;
    }
}

TEST_F(RemoteConfigTest, BadAnswersFailTheFetchAndKeepTheActiveValues)
{
    RemoteConfig rc(Settings(), engine.dispatcher());
    ASSERT_TRUE(FetchAndActivate(rc, 0));
    using A = LoopbackServer::Answer;
    // The good fetch above left a usable cache, so the expiry of zero matters: it stops the cache
    // from hiding these failures.
    for (const A& bad : {A::Json("{not json"), A::Json("[\"Grimhold\"]"), A::Json(std::string(10 * 1024 * 1024, ' ')),
                         A::Hang(), A::Status(503), A::Redirect("/values")}) {
        server.Set("/values", bad);
        // Cleared on each pass, so the message looked for below must come from this answer.
        log.clear();
        EXPECT_FALSE(FetchAndActivate(rc, 0));
        EXPECT_EQ(rc.lastFetchStatus(), LastFetchStatus::Failure);
        EXPECT_TRUE(log.contains("Remote configuration: fetch from")) << bad.status;
        EXPECT_EQ(rc.GetString("Grimhold"), R"({"BannerData":"Ostrel"})");
    }
}

TEST_F(RemoteConfigTest, WithoutAnAddressTheServiceIsUnavailable)
{
    RemoteConfigSettings s;
    RemoteConfig rc(s, engine.dispatcher());
    // Stays empty until the answer arrives, so any status, good or bad, ends the wait.
    std::optional<DependencyStatus> status;
    rc.CheckAndFixDependencies([&](DependencyStatus d) { status = d; });
    Until([&] { return status.has_value(); });
    EXPECT_EQ(*status, DependencyStatus::UnavailableMissing);
    EXPECT_TRUE(log.contains("no service address"));
}

// A run that must replay: the fetch waits for the next frame's start, whatever the machine's
// speed, and its answer reaches the game in that same frame.
TEST_F(RemoteConfigTest, InALockstepEngineAFetchIsDoneAtTheNextFramesStart)
{
    engine.lockstep = true;
    RemoteConfigService* service = InstallRemoteConfig(engine, "");
    service->Configure(Settings());
    bool fetched = false;
    service->instance().Fetch(0, [&](const RemoteConfigTask&) { fetched = true; });
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // no thread of its own takes it meanwhile
    EXPECT_EQ(service->instance().serverFetches(), 0);
    // One plain step in place of Until: the transfer and its continuation must both fit in this
    // single frame.
    engine.Step(1.0f / 60);
    EXPECT_EQ(service->instance().serverFetches(), 1);
    EXPECT_TRUE(fetched);
    EXPECT_EQ(service->instance().lastFetchStatus(), LastFetchStatus::Success);
}
