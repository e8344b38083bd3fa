// The escape bot as a benchmark, headless and as fast as it goes.
//   bench_bot [--level N] [--seeds K]   K games at level N (default 4 and 5): each game's line, then the
//                                       escape rate, the median game time and the median captures
//   bench_bot --table                   the same for every level, 0 to 4
//   bench_bot --level N --seed S        that one game
//   bench_bot ... --give-up S           a game not escaped after S seconds of game time is lost (default 1200)
//   bench_bot --soak [--minutes M]      M minutes of game time (default 60) at level 3, game after game:
//                                       peak memory at 10 minutes and at the end, and every warning or
//                                       error of the log (the game's own two lines of an escape apart)
// BENCH_BOT_LOG=FILE writes the whole log to FILE, each line after the game time of its frame.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/Runtime.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneManager.h"
#include "game/bot/EscapeBot.h"

namespace {

// The settings record of each level as the difficulty list stores it (docs/runs/prefs.sh).
std::string Difficulty(int level)
{
    struct Row {
        const char *cam, *hear, *walk, *speed, *dark, *off;
    };
    const Row rows[] = {{"false", "false", "true", "1", "13", "true"},
                        {"false", "false", "true", "0.5", "13", "false"},
                        {"false", "true", "true", "0.7", "11", "false"},
                        {"true", "true", "true", "1.1", "9", "false"},
                        {"true", "true", "false", "1.5", "7", "false"}};
    const Row& r = rows[std::clamp(level, 0, 4)];
    return std::string("<PlayerData><qualityIndex>2</qualityIndex><difficultyIndex>") + std::to_string(level) +
           "</difficultyIndex><disableEnemy>" + r.off + "</disableEnemy><cameraWillWork>" + r.cam +
           "</cameraWillWork><enemyCanHear>" + r.hear + "</enemyCanHear><enemyWalkSound>" + r.walk +
           "</enemyWalkSound><enemySpeedModifier>" + r.speed + "</enemySpeedModifier><sceneDarkness>" + r.dark +
           "</sceneDarkness></PlayerData>";
}

// Kilobytes of the process's resident memory: now and at its peak so far.
std::pair<long, long> MemoryKb()
{
    std::ifstream in("/proc/self/status");
    std::string line;
    long rss = 0, hwm = 0;
    while (std::getline(in, line)) {
        if (line.rfind("VmRSS:", 0) == 0) rss = std::atol(line.c_str() + 6);
        if (line.rfind("VmHWM:", 0) == 0) hwm = std::atol(line.c_str() + 6);
    }
    return {rss, hwm};
}

struct Game {
    std::vector<game::bot::BotResult> results;
    bool ok = true;
};

// Plays from the menu until the bot is done (or, with `soakSeconds`, for that much game time).
float giveUpSeconds = 1200;

Game Play(int level, uint64_t seed, float soakSeconds, const std::function<void(double gameSeconds)>& tick = {})
{
    Game out;
    gh::Engine engine;
    grimhold::RuntimeOptions o;
    o.seed = seed;
    o.seeded = true;
    o.lockstep = true; // as `grimhold --bot` plays, headless or in a window
    gh::Status s = grimhold::SetUpRuntime(engine, o);
    if (!s) {
        std::fprintf(stderr, "bench_bot: %s\n", s.error().c_str());
        out.ok = false;
        return out;
    }
    engine.prefs().SetString("NewDataKey", Difficulty(level));
    game::bot::BotOptions b;
    b.quitWhenDone = false;
    b.verbose = std::getenv("BENCH_BOT_LOG") != nullptr;
    b.maxGameSeconds = giveUpSeconds;
    if (soakSeconds > 0) b.replay = true; // game after game, each given up after giveUpSeconds
    game::bot::EscapeBot* bot = game::bot::InstallEscapeBot(engine, b);
    if (gh::Status l = gh::SceneManager::LoadSceneNow(0); !l) {
        std::fprintf(stderr, "bench_bot: %s\n", l.error().c_str());
        out.ok = false;
        return out;
    }
    const double limit = soakSeconds > 0 ? soakSeconds : b.maxGameSeconds + 120;
    while (!bot->finished() && engine.time().time < limit) {
        engine.Step(1.0f / 60.0f);
        if (tick) tick(engine.time().time);
    }
    out.results = bot->results();
    engine.Shutdown();
    return out;
}

template <class T> T Median(std::vector<T> v)
{
    if (v.empty()) return T{};
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

int Level(int level, int seeds, int only = 0)
{
    int escaped = 0;
    std::vector<float> times;
    std::vector<int> captures;
    for (int seed = only ? only : 1; seed <= (only ? only : seeds); ++seed) {
        Game g = Play(level, uint64_t(seed), 0);
        if (!g.ok || g.results.empty()) return 1;
        const game::bot::BotResult& r = g.results.front();
        std::printf("level %d seed %d: %s\n", level, seed, game::bot::FormatResult(r).c_str());
        escaped += r.escaped ? 1 : 0;
        times.push_back(r.gameSeconds);
        captures.push_back(r.captures);
    }
    std::printf("level %d: escaped %d of %zu, median game time %.1f s, median captures %d\n", level, escaped, times.size(),
                double(Median(times)), Median(captures));
    std::fflush(stdout);
    return 0;
}

int Soak(float minutes)
{
    // Every escape logs "Successfully Escaped" as a warning, and the escape's message cuts short
    // the message still fading ("Tween Was Canceled"): the game's own, counted apart.
    const std::string ofAnEscape[] = {"Successfully Escaped", "Tween Was Canceled"};
    std::map<std::string, int> problems, escapeLines;
    int sink = gh::Log::AddSink([&](const gh::LogRecord& r) {
        if (r.level == gh::LogLevel::Info) return;
        // So is the bot's own line for a game it gives up.
        bool own = std::find(std::begin(ofAnEscape), std::end(ofAnEscape), r.message) != std::end(ofAnEscape) ||
                   r.message.rfind("Bot: no escape after", 0) == 0;
        ++(own ? escapeLines : problems)[r.message];
    });
    std::pair<long, long> at10{}, atEnd{};
    bool took10 = false;
    Game g = Play(3, 1, minutes * 60, [&](double t) {
        if (!took10 && t >= 600) {
            took10 = true;
            at10 = MemoryKb();
        }
        if (t + 1.0 / 60 >= minutes * 60) atEnd = MemoryKb();
    });
    gh::Log::RemoveSink(sink);
    int escapes = 0;
    for (auto& r : g.results) escapes += r.escaped ? 1 : 0;
    int captures = 0;
    for (auto& r : g.results) captures += r.captures;
    std::printf("soak: %.0f minutes of game time at level 3, %zu games played out (each given up after %.0f s), %d escapes, "
                "%d captures in them\n",
                double(minutes), g.results.size(), double(giveUpSeconds), escapes, captures);
    std::printf("soak: peak memory %.1f MB at 10 minutes (resident %.1f MB), %.1f MB at %.0f minutes (resident %.1f MB)\n",
                double(at10.second) / 1024, double(at10.first) / 1024, double(atEnd.second) / 1024, double(minutes),
                double(atEnd.first) / 1024);
    for (auto& [message, count] : escapeLines)
        std::printf("soak: the game's own (escapes, games given up) %dx \"%s\"\n", count, message.c_str());
    std::printf("soak: %zu kinds of other warning or error in the log\n", problems.size());
    for (auto& [message, count] : problems) std::printf("  %dx %s\n", count, message.c_str());
    return g.ok && problems.empty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    int level = 4, seeds = 5, only = 0;
    bool table = false, soak = false;
    float minutes = 60;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto number = [&](auto& out) {
            if (i + 1 >= argc) return false;
            const char* s = argv[++i];
            auto r = std::from_chars(s, s + std::strlen(s), out);
            return r.ec == std::errc() && *r.ptr == 0;
        };
        bool good = true;
        if (a == "--level") good = number(level) && level >= 0 && level <= 4;
        else if (a == "--seeds") good = number(seeds) && seeds >= 1 && seeds <= 1000;
        else if (a == "--minutes") good = number(minutes) && minutes > 0 && minutes <= 100000;
        else if (a == "--seed") good = number(only) && only >= 1;
        else if (a == "--give-up") good = number(giveUpSeconds) && giveUpSeconds >= 10 && giveUpSeconds <= 100000;
        else if (a == "--table") table = true;
        else if (a == "--soak") soak = true;
        else good = false;
        if (!good) {
            std::fprintf(stderr, "usage: bench_bot [--level 0..4] [--seeds N | --seed S] [--give-up S] | --table [--give-up S] | --soak [--minutes M]\n");
            return 2;
        }
    }
    gh::Log::SetStderr(false);
    std::FILE* logFile = nullptr;
    if (const char* f = std::getenv("BENCH_BOT_LOG")) logFile = std::fopen(f, "w");
    if (logFile)
        gh::Log::AddSink([logFile](const gh::LogRecord& r) {
            gh::Engine* e = gh::Engine::Current();
            std::fprintf(logFile, "%9.3f [%s] %s\n", e ? e->time().time : 0.0, gh::Log::LevelName(r.level), r.message.c_str());
        });
    if (soak) return Soak(minutes);
    if (!table) return Level(level, seeds, only);
    for (int l = 0; l <= 4; ++l)
        if (int rc = Level(l, seeds)) return rc;
    return 0;
}
