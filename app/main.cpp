// Grimhold's executable: the game in a window, or headless for tests and scripted runs.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/Runtime.h"
#include "engine/core/EngineSystem.h"
#include "engine/ads/AdScreen.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/LoadJobs.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/render/RunWindowed.h"
#include "engine/scene/SceneManager.h"
#include "game/bot/EscapeBot.h"
#include "game/services/AdUnitID.h"
#include "game/services/MonetizationManager.h"

namespace {

// Turns the command line into RuntimeOptions and a few run settings, builds one engine from them
// and plays the chosen scene in a window or headless. Control runs in a fixed order: parse the
// options, start prefetching the scene, open the window, call SetUpRuntime, add the optional
// systems, load the scene, run the frames, then finish. Pose traces, state traces and scheduled
// ads are engine systems, added only when their options are given and driven by the engine's frame
// callbacks. The exit status is 2 for a bad option or a log or trace file that cannot be opened, 1
// when set-up or loading fails, and 3 for a bot that did not escape.
const char* kUsage =
    "Usage: grimhold [options]\n"
    "  --headless         no window and no audio device; frames at a fixed 60 Hz, as fast as the machine goes\n"
    "  --frames N         exit after N frames\n"
    "  --scene NAME|INDEX start in this scene of the build (by name or index), or a scene file path\n"
    "  --data-dir DIR     preferences and caches (default: $XDG_DATA_HOME/grimhold)\n"
    "  --assets DIR       the assets folder (default: ../share/grimhold beside the executable, else the build's checkout)\n"
    "  --seed N           seed of the random source (without it, a new one each game, logged)\n"
    "  --input FILE       scripted input timeline (see README)\n"
    "  --log FILE         also write the log to FILE\n"
    "  --screenshot FILE  with --frames N: write the last frame to FILE (PNG); needs a window\n"
    "  --fullscreen       fill the screen\n"
    "  --remote-config URL  the remote-configuration service (replaces the project setting)\n"
    "  --ad-server URL    both ad networks' ad server (replaces the project settings)\n"
    "  --live-ads         both ad networks out of test mode: ads come from the ad server (--ad-server)\n"
    "  --ad KIND@FRAME    ask the ad facade for an ad at a frame (banner, hide-banner, mrec, hide-mrec,\n"
    "                     interstitial, rewarded; repeatable): screenshots and trying ad servers by hand\n"
    "  --bot              a program plays from the menu to the escape at the stored difficulty, through the\n"
    "                     input layer, then prints one line of figures (exit status 3 when it did not escape)\n"
    "  --bot-minutes N    game minutes the bot plays before it gives up (default 20)\n"
    "  --realtime         a scripted, pictured or bot run in a window is paced to real time (60 frames a\n"
    "                     second) as well as stepped 1/60 s a frame, so that what it plays can be recorded\n"
    "  --trace NAME       log the pose of the object NAME once a second (repeatable)\n"
    "  --trace-startup    log where the time from launch to the first frame goes\n"
    "  --trace-state FILE write the game's state every frame to FILE (comparing two runs of one seed)\n"
    "  --version          print the version and exit\n"
    "  --help             this text\n";

// Accepts plain decimal digits filling the whole string: "120" gives 120, while "", "-5", "+5", "
// 5" and "12x" are refused, as is a number beyond 64 bits. The second test is what refuses "12x",
// where from_chars succeeds but stops at the x. In that case out has already become 12, so callers
// must not use it after a false return.
bool ParseU64(const char* s, uint64_t& out)
{
    auto r = std::from_chars(s, s + std::strlen(s), out);
    return r.ec == std::errc() && *r.ptr == 0;
}

// Logs the first object of that name that is not already marked for destruction, then stops, so
// further objects with the same name are not reported. When there is no such object nothing is
// logged, and the trace simply has a gap.
void TracePose(gh::Engine& engine, const std::string& name)
{
    for (gh::GameObject* go : engine.objects()) {
        if (go->name != name || go->destroyRequested()) continue;
        gh::Vec3 p = go->transform().position(), e = go->transform().eulerAngles();
        gh::Log::Info(gh::Str("trace ", name, " frame ", engine.time().frameCount, " at (", p.x, ", ", p.y, ", ", p.z,
                              ") facing (", e.x, ", ", e.y, ", ", e.z, ")", go->activeInHierarchy() ? "" : " inactive"));
        return;
    }
}

// --trace NAME: the pose of each named object once a second, headless or windowed.
class PoseTrace : public gh::EngineSystem {
public:
    explicit PoseTrace(std::vector<std::string> names) : m_names(std::move(names)) {}
    void OnFrameEnd() override
    {
        gh::Engine& engine = gh::Engine::Get();
        // Counts frames rather than time: at the fixed step of 1/60 s, 60 frames are one game
        // second, so frames 0, 60, 120 and so on are logged.
        if (engine.time().frameCount % 60 == 0)
            for (const std::string& t : m_names) TracePose(engine, t);
    }

private:
    std::vector<std::string> m_names;
};

// Ad requests at given frames (--ad KIND@FRAME), made as the game's own callers make them.
class ScheduledAds : public gh::EngineSystem {
public:
    // The names --ad accepts. OnFrameBegin compares against the same strings, so a kind added here
    // also needs a branch there, or it would be logged and do nothing else.
    static constexpr const char* kKinds[] = {"banner", "hide-banner", "mrec", "hide-mrec", "interstitial", "rewarded"};
    // Frame and kind, in command-line order. Entries stay in the list after they have fired, and
    // several may share one frame.
    std::vector<std::pair<uint64_t, std::string>> requests;

    // "KIND@FRAME", or false.
    bool Add(const std::string& arg)
    {
        // "banner@120" splits at index 6 into the kind "banner" and the frame 120. "banner@" fails
        // because no digits follow, and "banner@1@2" fails because "1@2" is not a number.
        auto at = arg.find('@');
        uint64_t frame = 0;
        if (at == std::string::npos || !ParseU64(arg.c_str() + at + 1, frame)) return false;
        std::string kind = arg.substr(0, at);
        for (const char* k : kKinds)
            if (kind == k) {
                requests.emplace_back(frame, kind);
                return true;
            }
        return false;
    }
    void OnFrameBegin() override
    {
        uint64_t frame = gh::Engine::Get().time().frameCount;
        for (auto& [f, kind] : requests) {
            // Only an exact match fires, so a request is neither made early nor caught up on
            // later.
            if (f != frame) continue;
            game::MonetizationManager* ads = game::MonetizationManager::Instance();
            // Without a manager this frame's remaining requests are dropped. They are not retried,
            // since the next frame's number no longer matches theirs.
            if (!ads) return;
            gh::Log::Info("Asking for an ad: " + kind);
            if (kind == "banner") ads->ShowBanner();
            else if (kind == "hide-banner") ads->HideBanner();
            else if (kind == "mrec") ads->ShowMrec();
            else if (kind == "hide-mrec") ads->HideMrec();
            else if (kind == "interstitial") ads->ShowInterstitial();
            else if (kind == "rewarded") ads->ShowRewarded([] { gh::Log::Info("Reward paid"); });
        }
    }
};

// --trace-state FILE: one line of the game's state at the end of every frame.
class StateTrace : public gh::EngineSystem {
public:
    // Takes ownership of an open, non-null file. The destructor closes it, so the caller must not.
    explicit StateTrace(std::FILE* out) : m_out(out) {}
    ~StateTrace() override { std::fclose(m_out); }
    void OnFrameEnd() override { std::fprintf(m_out, "%s\n", grimhold::DescribeState(gh::Engine::Get()).c_str()); }

private:
    std::FILE* m_out;
};

// --trace-startup: how long each step from launch to the first frame takes.
class StartupTrace {
public:
    // Must be set before Begin; while it is false, both Begin and Step return without measuring or
    // logging.
    bool on = false;

    // Logs the time since the previous step, then moves m_last so the next step starts from here.
    // The figure in brackets adds what Begin measured to the time since this object was built:
    // with 30 ms before main and 120 ms since, it shows 150 ms.
    void Step(const char* what)
    {
        if (!on) return;
        auto now = Clock::now();
        gh::Log::Info(gh::Str("startup: ", what, " ", Ms(now - m_last), " ms (", Ms(now - m_main) + m_beforeMain, " ms since launch)"));
        m_last = now;
    }
    void Begin()
    {
        if (!on) return;
        m_beforeMain = SinceLaunchMs();
        gh::Log::Info(gh::Str("startup: before main (loading the program and its libraries) ", m_beforeMain, " ms"));
    }

private:
    using Clock = std::chrono::steady_clock;
    // Rounds to whole microseconds first, so the log shows at most three decimals: 1234567 ns
    // becomes 1235 us and then 1.235 ms.
    static double Ms(Clock::duration d) { return std::chrono::round<std::chrono::microseconds>(d).count() / 1000.0; }
    // The kernel's record of the process start, in clock ticks since boot (so to 10 ms here).
    static double SinceLaunchMs()
    {
        std::ifstream in("/proc/self/stat");
        std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The second field is the program's name in parentheses, and the name may itself hold
        // spaces or parentheses. Counting fields is only reliable after the last closing one.
        size_t close = stat.rfind(')');
        if (close == std::string::npos) return 0;
        // Skips the parenthesis and the space after it, so the stream begins at field 3.
        std::istringstream rest(stat.substr(close + 2));
        std::string field;
        // Reads away fields 3 to 21, nineteen of them, which leaves field 22, the start time, as
        // the next one.
        for (int i = 3; i < 22 && rest >> field; ++i) {}
        unsigned long long ticks = 0;
        if (!(rest >> ticks)) return 0;
        timespec boot{};
        // The start time counts from boot with suspended time included. CLOCK_BOOTTIME does the
        // same, whereas CLOCK_MONOTONIC would leave the suspended time out and give too small a
        // difference.
        clock_gettime(CLOCK_BOOTTIME, &boot);
        double started = double(ticks) / double(sysconf(_SC_CLK_TCK));
        double now = double(boot.tv_sec) + double(boot.tv_nsec) * 1e-9;
        // Seconds times 1e4, rounded and divided by 10, gives milliseconds to one decimal: 0.04 s
        // becomes 400 and then 40.0 ms. A negative difference is reported as 0.
        return std::max(0.0, std::round((now - started) * 1e4) / 10.0);
    }
    // m_main must stay declared before m_last, because members are initialised in declaration
    // order and m_last copies it.
    Clock::time_point m_main = Clock::now(), m_last = m_main;
    double m_beforeMain = 0;
};

} // namespace

int main(int argc, char** argv)
{
    grimhold::RuntimeOptions options;
    // RuntimeOptions is headless by default, which suits tests; the executable opens a window
    // unless told otherwise.
    options.headless = false;
    options.dataDir = grimhold::DefaultDataDir();
    uint64_t frames = 0;
    // Tells --frames 0 from no --frames at all: headless, the first runs no frame and the second
    // runs until something asks to quit.
    bool framesSet = false;
    std::string scene, logFile, screenshot, stateTrace;
    bool fullscreen = false;
    std::vector<std::string> traces;
    auto scheduledAds = std::make_unique<ScheduledAds>();
    bool liveAds = false;
    bool bot = false;
    uint64_t botMinutes = 20;
    bool realtime = false;
    StartupTrace startup;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Returns the option's value and moves i past it, so the loop does not read the value as
        // an option. Whatever follows is taken, even when it begins with dashes: "--log
        // --headless" logs to a file named "--headless". With nothing left it prints the usage and
        // exits with 2.
        auto next = [&](const char* what) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "grimhold: %s needs %s\n%s", a.c_str(), what, kUsage);
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--help" || a == "-h") { std::fputs(kUsage, stdout); return 0; }
        else if (a == "--version") { std::printf("Grimhold %s\n", grimhold::VersionString().c_str()); return 0; }
        else if (a == "--headless") options.headless = true;
        else if (a == "--frames") {
            if (!ParseU64(next("a number"), frames)) { std::fprintf(stderr, "grimhold: --frames takes a number\n"); return 2; }
            framesSet = true;
        }
        else if (a == "--scene") scene = next("a scene");
        else if (a == "--data-dir") options.dataDir = next("a directory");
        else if (a == "--assets") options.assetsDir = next("a directory");
        else if (a == "--seed") {
            if (!ParseU64(next("a number"), options.seed)) { std::fprintf(stderr, "grimhold: --seed takes a number\n"); return 2; }
            options.seeded = true;
        }
        else if (a == "--input") options.inputScript = next("a file");
        else if (a == "--remote-config") options.remoteConfigAddress = next("a URL");
        else if (a == "--live-ads") liveAds = true;
        else if (a == "--ad") {
            if (!scheduledAds->Add(next("KIND@FRAME"))) { std::fprintf(stderr, "grimhold: --ad takes KIND@FRAME, KIND one of banner, hide-banner, mrec, hide-mrec, interstitial, rewarded\n"); return 2; }
        }
        else if (a == "--ad-server") options.adServer = next("a URL");
        else if (a == "--log") logFile = next("a file");
        else if (a == "--screenshot") screenshot = next("a file");
        else if (a == "--fullscreen") fullscreen = true;
        else if (a == "--trace") traces.push_back(next("an object name"));
        else if (a == "--bot") bot = true;
        else if (a == "--realtime") realtime = true;
        else if (a == "--bot-minutes") {
            // The upper bound keeps the later conversion to seconds exact: 100000 minutes are
            // 6000000 s, below the 16777216 up to which a float holds every whole number.
            if (!ParseU64(next("a number"), botMinutes) || botMinutes == 0 || botMinutes > 100000) {
                std::fprintf(stderr, "grimhold: --bot-minutes takes a number from 1 to 100000\n");
                return 2;
            }
        }
        else if (a == "--trace-startup") startup.on = true;
        else if (a == "--trace-state") stateTrace = next("a file");
        else { std::fprintf(stderr, "grimhold: unknown option %s\n%s", a.c_str(), kUsage); return 2; }
    }

    // Opened before the first log line below, so that the random seed reaches the file too.
    if (!logFile.empty() && !gh::Log::OpenFile(logFile)) {
        std::fprintf(stderr, "grimhold: cannot open the log file %s\n", logFile.c_str());
        return 2;
    }
    // Checked after the whole command line is read, so the order of --screenshot, --frames and
    // --headless does not matter.
    if (!screenshot.empty() && (options.headless || !framesSet)) {
        std::fprintf(stderr, "grimhold: --screenshot needs a window and --frames N\n");
        return 2;
    }

    // Without --seed every game draws anew (the keypad's code, the padlock's colour, where
    // things lie); the seed goes in the log so a game can be played again with --seed.
    if (!options.seeded) {
        std::random_device entropy;
        // Each draw gives 32 bits: the first fills the upper half of the seed and the second the
        // lower half.
        options.seed = (uint64_t(entropy()) << 32) ^ entropy();
        // SetUpRuntime seeds the generator only when this is set; without it the logged seed would
        // not be the one in use.
        options.seeded = true;
    }
    gh::Log::Info("Random seed " + std::to_string(options.seed));
    // Runs stepped 1/60 s a frame (headless, scripted, pictured, the bot) play the same game
    // in a window as headless: work on other threads lands at fixed frames too.
    bool fixedStep = options.headless || !options.inputScript.empty() || !screenshot.empty() || bot;
    options.lockstep = fixedStep;
    // In a window SDL turns SIGTERM and SIGINT into a quit; headless the frame loop looks for them.
    if (options.headless) gh::Platform::CatchQuitSignals();

    startup.Begin();
    // Left empty when tracing is off, which SetUpRuntime checks before each call. The callback
    // holds a reference to startup, declared earlier in main and so still alive during set-up.
    if (startup.on) options.traceStep = [&](const char* step) { startup.Step(step); };
    // Must exist before PrefetchScene, which sets the data directory on the current engine. Being
    // declared before the batch, it is also destroyed after it when main returns early.
    gh::Engine engine;
    // The first scene's lightmaps decode on workers while the window opens and the engine is
    // set up; the scene load below takes them, and this batch's end waits for what is left.
    std::optional<gh::LoadJobs::Batch> firstLoad(std::in_place);
    grimhold::PrefetchScene(options, scene);
    if (!options.headless) {
        // The sound device is found while the window opens; the audio set-up below takes it.
        gh::AudioDevice::OpenDefaultAhead();
        // The window and its GL context come first: the renderer and the UI build on them.
        gh::PlatformOptions p;
        p.version = grimhold::VersionString();
        p.fullscreen = fullscreen;
        gh::Status opened = gh::InstallPlatform(engine, p);
        if (!opened) {
            gh::Log::Error("Cannot open the game's window: " + opened.error() + " (use --headless without a display)");
            return 1;
        }
        startup.Step("window and GL context");
    }
    gh::Status s = grimhold::SetUpRuntime(engine, options);
    if (!s) {
        gh::Log::Error(s.error());
        return 1;
    }
    // The pointer is null after the move, so nothing below may use scheduledAds.
    if (!scheduledAds->requests.empty()) engine.AddSystem(std::move(scheduledAds), 2000);
    if (!traces.empty()) engine.AddSystem(std::make_unique<PoseTrace>(traces), 3000);
    if (!stateTrace.empty()) {
        // Opening with "w" empties an existing file, so each run leaves only its own lines.
        std::FILE* out = std::fopen(stateTrace.c_str(), "w");
        if (!out) {
            gh::Log::Error("Cannot write the state trace " + stateTrace);
            return 2;
        }
        // From here the system owns the file and closes it.
        engine.AddSystem(std::make_unique<StateTrace>(out), 3000);
    }
    // Kept outside the block because the bot's callback writes it and finish reads it. It stays
    // false when the bot never reports, so a run cut short by --frames also ends with status 3.
    bool botEscaped = false;
    if (bot) {
        game::bot::BotOptions b;
        b.maxGameSeconds = float(botMinutes) * 60.0f;
        b.onGame = [&](const game::bot::BotResult& r) {
            botEscaped = r.escaped;
            std::printf("%s\n", game::bot::FormatResult(r).c_str());
            // Pushes the line out at once, even when stdout is a pipe or a file and therefore
            // buffered.
            std::fflush(stdout);
        };
        game::bot::InstallEscapeBot(engine, b);
        // The bot closes no ads: a full-screen one closes itself a second after it may, as in a scripted run.
        if (gh::ads::AdScreen* ads = gh::ads::AdScreen::Current()) ads->autoCloseSeconds = 1;
    }

    // Comes after SetUpRuntime because names are looked up in the project's build list. An empty
    // argument gives 0 and "2" gives 2; digits too large for an int give -1, which the load is
    // left to report; a name outside the list gives no index and is loaded as a file path.
    std::optional<int> buildIndex = grimhold::SceneArgumentBuildIndex(scene);
    gh::Status loaded = buildIndex ? gh::SceneManager::LoadSceneNow(*buildIndex) : gh::SceneManager::LoadSceneFileNow(scene);
    // Closed before the result is checked, so the wait happens on failure too, and the batch does
    // not stay open through the frame loop.
    firstLoad.reset();
    if (!loaded) {
        gh::Log::Error("Scene load failed: " + loaded.error());
        return 1;
    }
    if (liveAds)
        for (game::AdUnitID* units : engine.FindObjectsOfType<game::AdUnitID>(true)) {
            units->UseKestroTestAds = false; // read when the adapters start, in the first frame
            units->UseOstrelTestAds = false;
        }
    startup.Step("scene load");

    int status = 0;
    // Shared ending for both kinds of run: called directly after the headless loop, or by
    // RunWindowed after the last frame. It works on main's variables by reference, so they must
    // still be alive when it runs.
    auto finish = [&] {
        startup.Step("running");
        // The engine goes first because the renderer and the UI depend on the window's GL context,
        // which the platform shutdown below takes away.
        engine.Shutdown();
        startup.Step("engine shut down");
        if (!options.headless) gh::Platform::Shutdown();
        startup.Step("window closed");
        // Comes after the last startup step, so that all of the timings are logged before the log
        // changes.
        gh::Log::OpenFile("");
        status = bot && !botEscaped ? 3 : 0;
    };
    if (options.headless) {
        const float dt = 1.0f / 60.0f;
        // With --frames 2 this steps f = 0 and 1. Without --frames the count is ignored and only a
        // quit request or a signal ends the loop.
        for (uint64_t f = 0; (!framesSet || f < frames) && !engine.quitRequested(); ++f) {
            // Looked at before each step, so a signal lets the current frame complete and the run
            // still passes through finish.
            if (gh::Platform::quitSignalled()) {
                gh::Log::Info("Quit signal: the game ends as it does when closed");
                break;
            }
            engine.Step(dt);
            if (f == 0) startup.Step("first frame");
        }
        finish();
    } else {
        gh::WindowedRunOptions run;
        run.frames = framesSet ? frames : 0;
        run.screenshotPath = screenshot;
        // A scripted or pictured run plays frame for frame as the headless runner does.
        if (fixedStep) run.fixedStep = 1.0f / 60.0f;
        run.realtime = realtime;
        if (startup.on) run.afterFirstFrame = [&] { startup.Step("first frame (drawn and swapped)"); };
        // In the browser RunWindowed does not come back here: the page runs the frames, then this.
        run.afterLastFrame = finish;
        gh::RunWindowed(engine, run);
    }
    return status;
}
