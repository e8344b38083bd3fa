// HTTP within the game's limits, against a server on this machine: good
// answers arrive; oversized, late, missing and looping ones fail quickly
// with a reason; addresses other than https or loopback http are refused.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/MainThreadDispatcher.h"
#include "engine/net/Http.h"
#include "support/LoopbackServer.h"

using gh::net::HttpGet;
using gh::net::HttpRequest;
using grimhold::test::LoopbackServer;

namespace {

// One row of the table below: what the server replies and a piece of text the reported error must
// contain.
struct HostileCase {
    const char* name;
    LoopbackServer::Answer answer;
    const char* error; // part of the reason
};

class HttpHostile : public testing::TestWithParam<HostileCase> {};

TEST_P(HttpHostile, FailsQuicklyWithAReason)
{
    LoopbackServer server;
    const HostileCase& c = GetParam();
    LoopbackServer::Answer a = c.answer;
    // The table is built before any server exists, so it can hold only a path; the full address is
    // filled in here. As "/x" redirects to "/x", the request goes round until the redirect limit
    // stops it.
    if (!a.location.empty()) a.location = server.url(a.location);
    server.Set("/x", a);
    HttpRequest r;
    r.url = server.url("/x");
    r.timeoutSeconds = 0.5;
    // 64 * 1024 is 65536, the number the TenMegabytes row expects to find in its error.
    r.maxBytes = 64 * 1024;
    auto start = std::chrono::steady_clock::now();
    gh::net::HttpResponse res = HttpGet(r);
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_FALSE(res.ok);
    EXPECT_NE(res.error.find(c.error), std::string::npos) << res.error;
    // The request may take 0.5 seconds; the rest is slack for a busy machine.
    EXPECT_LT(took, 3.0); // bounded by the time limit, whatever the server does
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores. The large body is 10485760 bytes, 160 times the limit.
INSTANTIATE_TEST_SUITE_P(
    Answers, HttpHostile,
    testing::Values(HostileCase{"TenMegabytes", LoopbackServer::Answer::Json(std::string(10 * 1024 * 1024, 'x')),
                                "larger than 65536 bytes"},
                    HostileCase{"NeverAnswers", LoopbackServer::Answer::Hang(), "timed out"},
                    HostileCase{"RedirectLoop", LoopbackServer::Answer::Redirect("/x"), "more than 3 redirects"},
                    HostileCase{"NotFound", LoopbackServer::Answer::Status(404), "HTTP 404"},
                    HostileCase{"ServerError", LoopbackServer::Answer::Status(500), "HTTP 500"}),
    [](const testing::TestParamInfo<HostileCase>& i) { return std::string(i.param.name); });

} // namespace

TEST(Http, AGoodAnswerArrivesWhole)
{
    LoopbackServer server;
    // The value is a string that itself contains JSON, and it must arrive exactly as sent.
    server.SetJson("/values", R"({"Grimhold":"{}"})");
    HttpRequest r;
    r.url = server.url("/values");
    gh::net::HttpResponse res = HttpGet(r);
    ASSERT_TRUE(res.ok) << res.error;
    EXPECT_EQ(res.status, 200);
    EXPECT_EQ(res.body, R"({"Grimhold":"{}"})");
}

TEST(Http, RedirectsWithinTheLimitAreFollowed)
{
    LoopbackServer server;
    server.Set("/a", LoopbackServer::Answer::Redirect(server.url("/b")));
    server.SetJson("/b", "{}");
    HttpRequest r;
    r.url = server.url("/a");
    gh::net::HttpResponse res = HttpGet(r);
    EXPECT_TRUE(res.ok) << res.error;
    // finalUrl names the address that gave the answer, not the one first asked for.
    EXPECT_EQ(res.finalUrl, server.url("/b"));
}

TEST(Http, PlainHttpOnlyReachesThisMachineAndARedirectCannotLeaveIt)
{
    EXPECT_EQ(gh::net::CheckUrl("https://config.example.com/values"), "");
    EXPECT_EQ(gh::net::CheckUrl("http://127.0.0.1:8080/values"), "");
    EXPECT_EQ(gh::net::CheckUrl("http://localhost/values"), "");
    EXPECT_NE(gh::net::CheckUrl("http://config.example.com/values"), "");
    EXPECT_NE(gh::net::CheckUrl("file:///etc/passwd"), "");
    EXPECT_NE(gh::net::CheckUrl("ftp://127.0.0.1/x"), "");
    EXPECT_NE(gh::net::CheckUrl("not a url"), "");
    // Loopback is an address (or "localhost"), never a name that merely looks like one.
    for (const char* near : {"http://127.5.6.7/v", "http://[::1]:9/v", "http://LOCALHOST/v", "http://[::ffff:127.0.0.1]/v"})
        EXPECT_EQ(gh::net::CheckUrl(near), "") << near;
    // Near misses: host names that merely start with a loopback address or with localhost, the
    // IPv4 and IPv6 addresses just past the loopback ones, and a private IPv4 address wrapped in
    // IPv6. Comparing only the start of the text would let some of them through.
    for (const char* far : {"http://127.evil.example/v", "http://127.0.0.1.evil.example/v", "http://localhost.evil.example/v",
                            "http://128.0.0.1/v", "http://[::2]/v", "http://[::ffff:10.0.0.1]/v"})
        EXPECT_NE(gh::net::CheckUrl(far), "") << far;

    // The first address is loopback and passes, so the refusal has to come from checking the
    // redirect's target as well.
    LoopbackServer server;
    server.Set("/away", LoopbackServer::Answer::Redirect("http://config.example.com/values"));
    HttpRequest r;
    r.url = server.url("/away");
    gh::net::HttpResponse res = HttpGet(r);
    EXPECT_FALSE(res.ok);
    EXPECT_NE(res.error.find("only allowed to this machine"), std::string::npos) << res.error;
}

TEST(Http, ACancelledTransferEndsAtOnce)
{
    LoopbackServer server;
    server.Set("/slow", LoopbackServer::Answer::Hang());
    std::atomic<bool> cancel{false};
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        cancel = true;
    });
    HttpRequest r;
    r.url = server.url("/slow");
    // The limit is far longer than the 100 ms before the cancel, so the error must read
    // "cancelled" and not report a timeout.
    r.timeoutSeconds = 20;
    gh::net::HttpResponse res = HttpGet(r, &cancel);
    // The thread must be joined before it goes out of scope, since destroying a joinable
    // std::thread ends the program.
    canceller.join();
    EXPECT_FALSE(res.ok);
    EXPECT_EQ(res.error, "cancelled");
}

TEST(MainThreadDispatcher, WorkPostedFromAnotherThreadRunsOnTheMainThreadInTheNextFrame)
{
    gh::Engine engine;
    std::thread::id ranOn;
    int runs = 0;
    std::thread worker([&] {
        engine.dispatcher()->Post([&] {
            ranOn = std::this_thread::get_id();
            ++runs;
        });
    });
    // Joining first guarantees the work is already posted, so the zero below means it is waiting
    // for a frame and not that the worker was slow.
    worker.join();
    EXPECT_EQ(runs, 0); // nothing runs before the frame
    engine.Step(1.0f / 60);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    // A second frame must not repeat the work: each posted item runs once.
    engine.Step(1.0f / 60);
    EXPECT_EQ(runs, 1);

    // Posted after the engine shut down: dropped, never run.
    gh::DispatcherPtr kept = engine.dispatcher();
    // The handle taken above keeps the dispatcher usable past shutdown, when Post reports the
    // refusal by returning false and RunPending finds nothing to run.
    engine.Shutdown();
    EXPECT_FALSE(kept->Post([&] { ++runs; }));
    EXPECT_EQ(kept->RunPending(), 0u);
    EXPECT_EQ(runs, 1);
}
