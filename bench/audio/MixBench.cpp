// What the player hears, measured: the game played headless, its mix rendered
// through OpenAL Soft's loopback device at 48 kHz stereo, frame for frame, in
// three passes of the same deterministic run (everything; only the occupant's
// own source; only the music), so that each of his steps can be set against the
// music bed under it.
//   bench_mix                        the scripted capture (docs/runs/pickup-and-throw.input at
//                                    difficulty 2, seed 1, 40 s: the chase, the blow, the blackout
//                                    and the waking) and a minute of the bot (seed 1, from the menu)
//                                    and the pistol's run (docs/runs/pistol.input, 30 s: the shots)
//   bench_mix --capture-seconds S --bot-seconds S --pistol-seconds S   shorter or longer runs (0 leaves one out)
//   bench_mix --wav DIR              also writes each run's full mix to DIR/capture.wav, bot.wav, pistol.wav
// For each run: his steps over the bed by distance (median margin in dB of the loudest
// 400 ms, unweighted, and the share of steps louder than the bed), the chase music's rise
// (the mix's momentary level after the chase starts, against the 2 s before), the true peak
// (4x oversampled) and the longest stretch of silence (under -60 dBFS).
// It uses only the engine's and the game's long-standing interfaces, so the same file builds
// on older trees for before-and-after figures.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/Runtime.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneManager.h"
#include "game/bot/EscapeBot.h"
#include "game/core/Names.h"
#include "game/enemy/Enemy.h"
#include "game/ui/AudioManager.h"

namespace {

constexpr int kRate = 48000;
constexpr int kPerFrame = kRate / 60;
const char* kDifficulty2 = "<PlayerData><qualityIndex>2</qualityIndex><difficultyIndex>2</difficultyIndex>"
                           "<disableEnemy>false</disableEnemy><cameraWillWork>false</cameraWillWork>"
                           "<enemyCanHear>true</enemyCanHear><enemyWalkSound>true</enemyWalkSound>"
                           "<enemySpeedModifier>0.7</enemySpeedModifier><sceneDarkness>11</sceneDarkness></PlayerData>";

enum class Heard { All, OnlyHim, OnlyMusic };

struct Pass {
    std::vector<float> s;           // interleaved stereo, -1..1
    std::vector<float> distance;    // per frame: his distance from the ears, metres (-1: not there)
    std::vector<bool> chase;        // per frame: the chase music plays
};

struct Run {
    const char* name;
    bool bot = false;
    float seconds = 30;
    const char* input = "pickup-and-throw.input"; // under docs/runs, for a scripted run
};

Pass Play(const Run& run, Heard heard)
{
    Pass out;
    gh::Engine engine;
    grimhold::RuntimeOptions o;
    o.seed = 1;
    o.seeded = true;
    o.lockstep = true;
    if (!run.bot) o.inputScript = grimhold::DefaultAssetsDir() + "/../docs/runs/" + run.input;
    if (gh::Status s = grimhold::SetUpRuntime(engine, o); !s) {
        std::fprintf(stderr, "bench_mix: %s\n", s.error().c_str());
        std::exit(1);
    }
    gh::AudioSystem* sys = gh::AudioSystem::Current();
    if (!sys || !sys->OpenLoopback(kRate, 2)) {
        std::fprintf(stderr, "bench_mix: no OpenAL loopback device\n");
        std::exit(1);
    }
    engine.prefs().SetString("NewDataKey", kDifficulty2);
    if (run.bot) {
        game::bot::BotOptions b;
        b.quitWhenDone = false;
        game::bot::InstallEscapeBot(engine, b);
    }
    if (gh::Status l = gh::SceneManager::LoadSceneNow(run.bot ? 0 : 1); !l) {
        std::fprintf(stderr, "bench_mix: %s\n", l.error().c_str());
        std::exit(1);
    }
    std::vector<int16_t> buf;
    for (int f = 0, n = int(run.seconds * 60); f < n; ++f) {
        game::Enemy* e = game::Enemy::Instance.get();
        gh::AudioSource* his = e ? e->source.get() : nullptr;
        // The music is the three named loops; the stings and beds of the sound player are not.
        std::vector<const gh::AudioSource*> music;
        if (game::AudioManager* m = game::AudioManager::Instance())
            for (const game::Sound& snd : m->sounds)
                if (snd.name == game::sounds::GameTheme || snd.name == game::sounds::ChasePlayer || snd.name == game::sounds::MainMenu)
                    music.push_back(snd.source.get());
        if (heard != Heard::All)
            for (gh::AudioSource* a : engine.FindObjectsOfType<gh::AudioSource>(true)) {
                bool isMusic = std::find(music.begin(), music.end(), a) != music.end();
                a->mute = heard == Heard::OnlyHim ? a != his : !isMusic;
            }
        engine.Step(1.0f / 60.0f);
        sys->Render(buf, kPerFrame);
        for (int i = 0; i < 2 * kPerFrame; ++i) out.s.push_back(float(buf[size_t(i)]) / 32768.0f);
        const gh::Transform* ears = gh::AudioListener::hearingTransform();
        out.distance.push_back(e && ears ? (e->transform().position() - ears->position()).length() : -1.0f);
        game::AudioManager* a = game::AudioManager::Instance();
        out.chase.push_back(a && a->isPlaying(game::sounds::ChasePlayer));
    }
    engine.Shutdown();
    return out;
}

double Level(const std::vector<float>& s, double from, double length)
{
    size_t a = size_t(std::max(0.0, from) * kRate), b = std::min(s.size() / 2, size_t((from + length) * kRate));
    double sum = 0;
    for (size_t i = a; i < b; ++i) sum += double(s[2 * i]) * s[2 * i] + double(s[2 * i + 1]) * s[2 * i + 1];
    return b > a ? 10 * std::log10(sum / double(2 * (b - a)) + 1e-12) : -120;
}

double Momentary(const std::vector<float>& s, double from, double length)
{
    double best = -120;
    for (double t = from; t + 0.4 <= from + length + 1e-9; t += 0.05) best = std::max(best, Level(s, t, 0.4));
    return best;
}

double TruePeakDb(const std::vector<float>& s)
{
    constexpr int kTaps = 16;
    double worst = 0;
    size_t n = s.size() / 2;
    for (int c = 0; c < 2; ++c)
        for (int phase = 0; phase < 4; ++phase) {
            double taps[2 * kTaps];
            for (int k = 0; k < 2 * kTaps; ++k) {
                double x = phase / 4.0 - (k - kTaps + 1);
                taps[k] = (phase == 0 ? (k == kTaps - 1 ? 1.0 : 0.0) : std::sin(M_PI * x) / (M_PI * x) * (0.5 + 0.5 * std::cos(M_PI * x / kTaps)));
            }
            for (size_t i = 0; i < n; ++i) {
                double v = 0;
                for (int k = 0; k < 2 * kTaps; ++k) {
                    ptrdiff_t j = ptrdiff_t(i) + k - kTaps + 1;
                    if (j >= 0 && size_t(j) < n) v += taps[k] * s[2 * size_t(j) + size_t(c)];
                }
                worst = std::max(worst, std::abs(v));
            }
        }
    return 20 * std::log10(worst + 1e-12);
}

// The longest stretch of 50 ms windows under -60 dBFS: silence but for the output's dither.
double LongestSilence(const std::vector<float>& s)
{
    double best = 0, run = 0, seconds = double(s.size()) / 2 / kRate;
    for (double t = 0; t + 0.05 <= seconds; t += 0.05) {
        run = Level(s, t, 0.05) < -60 ? run + 0.05 : 0;
        best = std::max(best, run);
    }
    return best;
}

void WriteWav(const std::string& path, const std::vector<float>& s)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    auto u32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, f); };
    auto u16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, f); };
    uint32_t bytes = uint32_t(s.size() * 2);
    std::fwrite("RIFF", 1, 4, f); u32(36 + bytes); std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16); u16(1); u16(2); u32(kRate); u32(kRate * 4); u16(4); u16(16);
    std::fwrite("data", 1, 4, f); u32(bytes);
    for (float v : s) {
        auto x = int16_t(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
        std::fwrite(&x, 2, 1, f);
    }
    std::fclose(f);
}

void Measure(const Run& run, const std::string& wavDir)
{
    Pass all = Play(run, Heard::All), him = Play(run, Heard::OnlyHim), bed = Play(run, Heard::OnlyMusic);
    if (!wavDir.empty()) WriteWav(wavDir + "/" + run.name + ".wav", all.s);
    std::printf("%s (%.0f s):\n", run.name, double(run.seconds));

    // His steps: onsets of his own stem, each against the bed in the same 400 ms.
    struct Step { double margin; float distance; };
    std::vector<Step> steps;
    double quietUntil = 0;
    for (double t = 0.05; t + 0.45 < double(all.s.size()) / 2 / kRate; t += 0.01) {
        double now = Level(him.s, t, 0.02), before = Level(him.s, t - 0.05, 0.04);
        if (t < quietUntil || now < -70 || now < before + 10) continue;
        size_t frame = std::min(size_t(t * 60), him.distance.size() - 1);
        if (him.distance[frame] < 0) continue;
        steps.push_back({Momentary(him.s, t, 0.4) - Momentary(bed.s, t, 0.4), him.distance[frame]});
        quietUntil = t + 0.3;
    }
    struct Band { float lo, hi; } bands[] = {{0, 5}, {5, 11}, {11, 17}, {17, 1e9f}};
    int over = 0;
    for (const Step& s : steps) over += s.margin > 0 ? 1 : 0;
    std::printf("  his sounds (steps, voice): %zu, over the music: %d%%\n", steps.size(), steps.empty() ? 0 : over * 100 / int(steps.size()));
    for (const Band& b : bands) {
        std::vector<double> m;
        for (const Step& s : steps)
            if (s.distance >= b.lo && s.distance < b.hi) m.push_back(s.margin);
        if (m.empty()) continue;
        std::sort(m.begin(), m.end());
        std::printf("    %4.0f-%-4.0f m: %3zu, over the music by %+.1f dB (median; %+.1f to %+.1f)\n", double(b.lo),
                    b.hi > 1e8f ? 99.0 : double(b.hi), m.size(), m[m.size() / 2], m.front(), m.back());
    }
    // The chase's rise: each start of the chase music.
    for (size_t f = 1; f < all.chase.size(); ++f)
        if (all.chase[f] && !all.chase[f - 1]) {
            double t = double(f) / 60;
            std::printf("  chase at %.1f s (him at %.1f m), against the 2 s before, at +0.2, +0.4, +1, +2 and +3 s:\n", t,
                        double(all.distance[f]));
            for (const auto* pass : {&bed, &all}) {
                double before = Level(pass->s, t - 2.0, 1.8);
                std::printf("    %-6s %+.1f %+.1f %+.1f %+.1f %+.1f dB\n", pass == &bed ? "music" : "mix",
                            Level(pass->s, t, 0.2) - before, Level(pass->s, t + 0.2, 0.2) - before,
                            Level(pass->s, t + 0.8, 0.2) - before, Level(pass->s, t + 1.8, 0.2) - before,
                            Level(pass->s, t + 2.8, 0.2) - before);
            }
        }
    std::printf("  true peak %.1f dBTP, longest silence (under -60 dBFS) %.1f s\n", TruePeakDb(all.s), LongestSilence(all.s));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    float captureSeconds = 40, botSeconds = 60, pistolSeconds = 30;
    std::string wavDir;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--capture-seconds" && i + 1 < argc) captureSeconds = float(std::atof(argv[++i]));
        else if (a == "--bot-seconds" && i + 1 < argc) botSeconds = float(std::atof(argv[++i]));
        else if (a == "--pistol-seconds" && i + 1 < argc) pistolSeconds = float(std::atof(argv[++i]));
        else if (a == "--wav" && i + 1 < argc) wavDir = argv[++i];
        else if (a.rfind("--benchmark", 0) == 0) continue; // scripts/bench.sh hands every bench Google Benchmark's
        else {
            std::fprintf(stderr, "usage: bench_mix [--capture-seconds S] [--bot-seconds S] [--pistol-seconds S] [--wav DIR]\n");
            return 2;
        }
    }
    gh::Log::SetStderr(false); // the game's own lines would drown the figures
    if (captureSeconds > 0) Measure({"capture", false, captureSeconds}, wavDir);
    if (botSeconds > 0) Measure({"bot", true, botSeconds}, wavDir);
    if (pistolSeconds > 0) Measure({"pistol", false, pistolSeconds, "pistol.input"}, wavDir);
    return 0;
}
