// Audio without a sound card: the playback clock (clip ends, one-shots, the
// listener's pause), mixer decibels, distance attenuation, WAV loading by name,
// and, through OpenAL's loopback device, what the mix actually sounds like.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Assets.h"
#include "engine/scene/ComponentRegistry.h"

namespace {

// The fixed step of these tests, about 0.0167 s. The 0.02 s tolerance on playback times below is a
// little more than one such frame.
constexpr float kFrame = 1.0f / 60.0f;

// A mono 22050 Hz tone of the given length.
std::shared_ptr<gh::AudioClip> Tone(const char* name, float seconds, float hz = 440)
{
    // A length of 0.5 s gives 11025 samples. The peak of 12000 means an RMS level of about 8485,
    // which the loopback test's thresholds can be compared with.
    std::vector<int16_t> s(size_t(seconds * 22050));
    for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t(12000 * std::sin(2 * gh::kPi * hz * float(i) / 22050));
    return gh::AudioClip::Create(name, 1, 22050, std::move(s));
}

struct AudioWorld {
    gh::Engine engine;
    AudioWorld()
    {
        gh::RegisterAudioComponents();
        gh::InstallAudio(engine, false);
        gh::InstallAudio(engine, false);
    }
    // The listener's settings and the mixer are reached through static calls, so a test's changes
    // are undone here, before the engine member is destroyed. Only the pause and the mixer's
    // configuration are covered: a test that changes the listener's volume or view source puts it
    // back itself.
    ~AudioWorld()
    {
        gh::AudioListener::settings().pause = false;
        gh::AudioMixer::Configure(nullptr);
    }
    // The source starts only when a test calls Play or PlayOneShot. It belongs to its game object
    // in the engine, so callers must not delete it or use it after the AudioWorld has gone.
    gh::AudioSource* Source(std::shared_ptr<gh::AudioClip> clip, bool ignorePause = false)
    {
        auto* s = engine.CreateGameObject("speaker")->AddComponent<gh::AudioSource>();
        s->playOnAwake = false;
        s->setClip(std::move(clip));
        s->ignoreListenerPause = ignorePause;
        return s;
    }
    void Run(float seconds)
    {
        // Adding a half rounds to the nearest whole frame, so 0.45 s is 27 steps even if the
        // division comes out slightly under 27. Run(kFrame) is exactly one step.
        for (int i = 0, n = int(seconds / kFrame + 0.5f); i < n; ++i) engine.Step(kFrame);
    }
};

TEST(AudioSource, IsPlayingEndsAfterTheClipsLengthAlsoAtTimeScaleZero)
{
    AudioWorld w;
    auto clip = Tone("KillPlayer", 0.5f);
    EXPECT_FLOAT_EQ(clip->length(), 0.5f);
    gh::AudioSource* s = w.Source(clip);
    gh::AudioSource* looped = w.Source(clip);
    looped->loop = true;
    s->Play();
    looped->Play();
    gh::Time::setTimeScale(0); // sound runs in real time
    // 27 of the clip's 30 frames: both sources are still in their first pass. The next 0.1 s
    // brings them to 33 frames, past the end.
    w.Run(0.45f);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.45f, 0.02f);
    w.Run(0.1f);
    gh::Time::setTimeScale(1);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(looped->isPlaying());
    // The loop wraps its position instead of stopping: 0.55 s played less the 0.5 s length leaves
    // 0.05 s.
    EXPECT_NEAR(looped->time(), 0.05f, 0.02f);
    s->Play();
    s->Pause();
    // Twice the clip's length passes while the source is paused. Had its clock run on, the clip
    // would be over and UnPause would find nothing left to play.
    w.Run(1.0f);
    EXPECT_FALSE(s->isPlaying());
    s->UnPause();
    EXPECT_TRUE(s->isPlaying());
}

TEST(AudioSource, OneShotsOverlap)
{
    AudioWorld w;
    gh::AudioSource* s = w.Source(Tone("DoorOpen", 0.5f));
    s->PlayOneShot(s->clip, 0.5f);
    // Counting from the first one-shot, which ends at 0.5 s, the second one-shot and the main clip
    // start at 0.3 s and end at 0.8 s. At the check, at 0.6 s, those two are still going.
    w.Run(0.3f);
    s->PlayOneShot(s->clip);
    s->Play(); // the main clip does not cut the one-shots
    w.Run(0.3f);
    EXPECT_TRUE(s->isPlaying());
    // Stop ends the one-shots along with the main clip: the second one still had 0.2 s to go, and
    // isPlaying would report it.
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    // With no main clip running, isPlaying rests on the one-shots alone. They end at 0.5 s and 0.8
    // s, so it is true at 0.65 s and false at 0.85 s.
    s->PlayOneShot(s->clip);
    w.Run(0.3f);
    s->PlayOneShot(s->clip);
    w.Run(0.35f); // the first has ended, the second plays on
    EXPECT_TRUE(s->isPlaying());
    w.Run(0.2f);
    EXPECT_FALSE(s->isPlaying());
}

TEST(AudioListener, PauseSilencesAllButIgnoringSourcesAndResumesWhereTheyWere)
{
    AudioWorld w;
    auto clip = Tone("GameTheme", 1.0f);
    gh::AudioSource* game = w.Source(clip);
    gh::AudioSource* menu = w.Source(clip, true);
    game->Play();
    menu->Play();
    w.Run(0.3f);
    gh::AudioListener::settings().pause = true;
    w.Run(0.5f);
    // Unlike a source's own Pause, the listener's pause leaves isPlaying true; only the position
    // stands still and the gain drops to zero.
    EXPECT_TRUE(game->isPlaying());
    EXPECT_NEAR(game->time(), 0.3f, 0.02f);
    EXPECT_EQ(game->currentGain(), 0.0f);
    EXPECT_NEAR(menu->time(), 0.8f, 0.02f);
    EXPECT_EQ(menu->currentGain(), 1.0f);
    gh::AudioListener::settings().pause = false;
    // The game's clip goes on from 0.3 s to 0.6 s, while the menu's, which ran through the pause,
    // passes its 1 s end at 1.1 s.
    w.Run(0.3f);
    EXPECT_NEAR(game->time(), 0.6f, 0.02f);
    EXPECT_FALSE(menu->isPlaying());
    w.Run(0.45f);
    EXPECT_FALSE(game->isPlaying());
}

TEST(AudioMixer, DecibelsMapToGain)
{
    // Gain is 10^(dB/20), so -20 dB is 0.1 and about 6 dB doubles or halves it; -80 dB and below
    // count as silence.
    struct Case { float db, gain; } cases[] = {{0, 1}, {-6.0206f, 0.5f}, {-20, 0.1f}, {6.0206f, 2}, {-80, 0}, {-100, 0}};
    for (auto c : cases) EXPECT_NEAR(gh::AudioMixer::DecibelsToGain(c.db), c.gain, 1e-4f) << c.db;

    AudioWorld w;
    gh::AudioSource* music = w.Source(Tone("MainMenu", 2));
    music->outputAudioMixerGroup = "Music";
    music->volume = 0.5f;
    gh::AudioSource* door = w.Source(Tone("DoorClose", 2)); // routed past the mixer
    music->Play();
    door->Play();
    EXPECT_TRUE(gh::AudioMixer::SetFloat("mixerVolume", -20));
    w.Run(kFrame);
    float db = 0;
    EXPECT_TRUE(gh::AudioMixer::GetFloat("mixerVolume", db));
    EXPECT_EQ(db, -20);
    // The source's volume of 0.5 times the mixer's 0.1 for -20 dB.
    EXPECT_NEAR(music->currentGain(), 0.05f, 1e-5f);
    EXPECT_EQ(door->currentGain(), 1.0f);
    gh::AudioMixer::SetFloat("mixerVolume", -80);
    gh::AudioListener::settings().volume = 0.5f;
    w.Run(kFrame);
    // The formula alone would leave 0.0001 at -80 dB, so the exact zero shows that the mixer cuts
    // off there. The door, outside the mixer, follows only the listener's volume.
    EXPECT_EQ(music->currentGain(), 0.0f);
    EXPECT_EQ(door->currentGain(), 0.5f);
    gh::AudioListener::settings().volume = 1;

    gh::LogCapture log;
    EXPECT_FALSE(gh::AudioMixer::SetFloat("musicVolume", 0));
    EXPECT_TRUE(log.contains("no exposed parameter \"musicVolume\""));
    // The new configuration exposes the name that was refused just above. Gains multiply down the
    // parent chain: Master's 0.5 times Music's 0.5 is 0.25.
    gh::AudioMixer::Configure(gh::json::parse(R"({"groups": [{"name": "Master", "volume": -6.0206},
        {"name": "Music", "parent": "Master"}], "exposed": [{"name": "musicVolume", "group": "Music"}]})"));
    EXPECT_TRUE(gh::AudioMixer::SetFloat("musicVolume", -6.0206f));
    EXPECT_NEAR(gh::AudioMixer::GroupGain("Music"), 0.25f, 1e-4f);
}

TEST(AudioSource, ThreeDimensionalSoundsFadeWithDistance)
{
    AudioWorld w;
    auto* ears = w.engine.CreateGameObject("camera")->AddComponent<gh::AudioListener>();
    // The listener is turned but stays at the origin. The gains expected below depend on distance
    // alone, not on direction.
    ears->transform().setEulerAngles({0, 90, 0});
    gh::AudioSource* step = w.Source(Tone("EnemyStep1", 2));
    step->transform().setPosition({4, 0, 0});
    step->spatialBlend = 1;
    step->Play();
    w.Run(kFrame);
    EXPECT_NEAR(step->currentGain(), 0.25f, 1e-4f); // logarithmic: minDistance / distance
    step->spatialBlend = 0.5f;
    w.Run(kFrame);
    // Halfway between the flat gain of 1 and the distance gain of 0.25: (1 + 0.25) / 2 = 0.625.
    EXPECT_NEAR(step->currentGain(), 0.625f, 1e-4f);
    step->rolloffMode = gh::AudioRolloff::Linear;
    step->spatialBlend = 1;
    step->maxDistance = 7;
    w.Run(kFrame);
    // Linear rolloff falls from 1 at minDistance to 0 at maxDistance: 1 - (4 - 1) / (7 - 1) = 0.5.
    EXPECT_NEAR(step->currentGain(), 0.5f, 1e-4f);
}

TEST(AudioClip, LoadsWavByNameAndReportsBadFiles)
{
    namespace fs = std::filesystem;
    // The process id keeps test processes running at the same time out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("grimhold_audio_" + std::to_string(::getpid()));
    fs::create_directories(dir / "sounds");
    auto writeWav = [&](const char* name, int frames) {
        std::ofstream f(dir / "sounds" / (std::string(name) + ".wav"), std::ios::binary);
        auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
        f.write("RIFF", 4); u32(36 + 8 + uint32_t(frames) * 2); f.write("WAVE", 4);
        f.write("LIST", 4); u32(4); f.write("INFO", 4); // a chunk to skip
        // Format 1 is plain PCM: one channel, 22050 Hz, 44100 bytes a second, 2 bytes a frame, 16
        // bits a sample.
        f.write("fmt ", 4); u32(16); u16(1); u16(1); u32(22050); u32(44100); u16(2); u16(16);
        f.write("data", 4); u32(uint32_t(frames) * 2);
        // Each sample holds its own index, so reading 3 at index 3 later shows that the data was
        // found at the right offset, after the skipped chunk.
        for (int i = 0; i < frames; ++i) u16(uint16_t(int16_t(i)));
    };
    writeWav("Footstep1", 11025);
    { std::ofstream(dir / "sounds" / "Thunder.wav") << "not a wave"; }
    gh::Engine engine; // asset folders and loaded assets belong to the engine
    // The search path is the parent folder; the loader finds "Footstep1" as sounds/Footstep1.wav
    // below it.
    gh::Assets::AddSearchPath(dir.string());
    gh::RegisterAudioComponents();

    auto clip = gh::Assets::Load<gh::AudioClip>("Footstep1");
    ASSERT_TRUE(clip) << clip.error();
    EXPECT_EQ(clip.value()->channels, 1);
    EXPECT_EQ(clip.value()->frequency, 22050);
    EXPECT_FLOAT_EQ(clip.value()->length(), 0.5f);
    EXPECT_EQ(clip.value()->samples[3], 3);
    // A file that is there but broken is logged, naming it, and plays as silence: the scene still loads.
    gh::LogCapture log;
    auto bad = gh::Assets::Load<gh::AudioClip>("Thunder");
    ASSERT_TRUE(bad) << bad.error();
    // Needed beside the next check, since all_of is true for an empty range.
    EXPECT_GT(bad.value()->frames(), 0);
    EXPECT_TRUE(std::all_of(bad.value()->samples.begin(), bad.value()->samples.end(), [](int16_t v) { return v == 0; }));
    EXPECT_TRUE(log.contains("not a RIFF WAVE"));
    EXPECT_TRUE(log.contains("Thunder.wav"));

    // As a scene names it.
    gh::InstallAudio(engine, false);
    auto* s = engine.CreateGameObject("door")->AddComponent<gh::AudioSource>();
    gh::ReadContext ctx;
    ASSERT_TRUE(gh::ComponentRegistry::Get().Find("AudioSource")->read(
        *s, gh::json::parse(R"({"clip": "Footstep1", "volume": 0.8, "rolloffMode": "Linear"})"), ctx)) << ctx.error;
    // The same object, not an equal one: reading the component by clip name shares the clip that
    // was loaded before.
    EXPECT_EQ(s->clip.get(), clip.value().get());
    EXPECT_EQ(s->rolloffMode, gh::AudioRolloff::Linear);

    gh::Assets::ClearSearchPaths();
    gh::Assets::ClearCache();
    fs::remove_all(dir);
}

// The level of the mix once changes have settled (OpenAL ramps gains and pauses over a short span).
float MixLevel(gh::AudioSystem* sys, int frames = 2048)
{
    // Gives the RMS of one block. It reads one sample per frame, so the output must be mono; a
    // stereo mix is interleaved and would be measured only halfway.
    std::vector<int16_t> s;
    sys->Render(s, frames);
    sys->Render(s, frames);
    // The squares are summed as double because 2048 of them at this loudness would overflow a
    // 32-bit integer.
    double sum = 0;
    for (int i = 0; i < frames; ++i) sum += double(s[size_t(i)]) * s[size_t(i)];
    return float(std::sqrt(sum / frames));
}

TEST(AudioSystem, LoopbackMixIsSilentWhileTheListenerPauses)
{
    AudioWorld w;
    gh::AudioSystem* sys = gh::AudioSystem::Current();
    if (!sys->OpenLoopback(22050, 1)) GTEST_SKIP() << "no ALC_SOFT_loopback";
    // Two seconds outlast the four measurements below, which together render about 0.74 s, so
    // silence cannot come from the clip running out.
    gh::AudioSource* game = w.Source(Tone("GameTheme", 2));
    game->Play();
    w.Run(kFrame);
    EXPECT_GT(MixLevel(sys), 1000.0f);

    gh::AudioListener::settings().pause = true;
    w.Run(kFrame);
    EXPECT_LT(MixLevel(sys), 1.0f);

    // A different pitch from the game's tone, so that the two add in power whatever their phase.
    // Alone at half volume it measures about 4240; with the other back, about 9490, well over the
    // 1.2 times asked for.
    gh::AudioSource* menu = w.Source(Tone("MainMenu", 2, 220), true);
    menu->volume = 0.5f;
    menu->Play();
    w.Run(kFrame);
    float quiet = MixLevel(sys);
    EXPECT_GT(quiet, 500.0f);
    gh::AudioListener::settings().pause = false;
    w.Run(kFrame);
    EXPECT_GT(MixLevel(sys), quiet * 1.2f);
}

} // namespace

TEST(AudioListener, WithTheListenersCameraOffSoundsAreHeardFromTheViewAndThePauseStillHolds)
{
    AudioWorld w;
    gh::GameObject* playerCam = w.engine.CreateGameObject("player camera");
    playerCam->AddComponent<gh::AudioListener>();
    gh::GameObject* view = w.engine.CreateGameObject("enemy's eyes");
    view->transform().setPosition({10, 0, 0});
    // The view is only a fallback: an active listener comes first, as the gain of 1/8 shows with
    // both present. The callback holds a raw pointer, so it must be cleared before the object
    // goes.
    gh::AudioListener::SetViewSource([view] { return &view->transform(); });
    gh::AudioSource* step = w.Source(Tone("EnemyStep1", 2));
    step->transform().setPosition({8, 0, 0});
    step->spatialBlend = 1;
    step->Play();
    w.Run(kFrame);
    EXPECT_NEAR(step->currentGain(), 1.0f / 8, 1e-4f); // from the listener at the origin
    playerCam->SetActive(false);
    w.Run(kFrame);
    EXPECT_EQ(gh::AudioListener::hearingTransform(), &view->transform());
    EXPECT_NEAR(step->currentGain(), 1.0f / 2, 1e-4f); // from the view, not unattenuated
    gh::AudioListener::settings().pause = true;
    w.Run(kFrame);
    EXPECT_EQ(step->currentGain(), 0.0f);
    gh::AudioListener::settings().pause = false;
    // The view source is still set here, yet the listener takes over again as soon as its object
    // is active.
    playerCam->SetActive(true);
    w.Run(kFrame);
    EXPECT_NEAR(step->currentGain(), 1.0f / 8, 1e-4f);
    gh::AudioListener::SetViewSource(nullptr);
}

// A sound played once is captioned as it starts or never; a looping one (a fan's hum) as the
// listener comes within earshot and again every second while heard, so its caption stays up.
TEST(AudioSource, ALoopingSoundIsCaptionedWhileItIsWithinEarshot)
{
    AudioWorld w;
    auto* ears = w.engine.CreateGameObject("camera")->AddComponent<gh::AudioListener>();
    gh::AudioSource* hum = w.Source(Tone("Hum", 8));
    hum->spatialBlend = 1;
    hum->rolloffMode = gh::AudioRolloff::Linear;
    hum->maxDistance = 10;
    hum->loop = true;
    hum->caption = "A fan whirs";
    hum->transform().setPosition({0, 0, 30}); // out of earshot
    int heard = 0;
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            w.Run(kFrame);
            // Captions are added up frame by frame, so one that stayed listed for two frames would
            // count twice. The totals below hold only if each is reported in a single frame.
            heard += int(gh::AudioSystem::Current()->heardCaptions().size());
        }
    };
    hum->Play();
    frames(30);
    EXPECT_EQ(heard, 0);
    // Now 5 away with a maxDistance of 10, where the linear gain is 1 - 4/9, about 0.56; at 30
    // away it was zero.
    ears->transform().setPosition({0, 0, 25}); // within earshot
    frames(1);
    EXPECT_EQ(heard, 1);
    frames(50);
    EXPECT_EQ(heard, 1);
    frames(20); // a second after the first
    EXPECT_EQ(heard, 2);
    // One frame out of earshot, 25 away, is enough to reset the wait. The caption on return comes
    // some 12 frames after the last, too soon for the one-second repeat.
    ears->transform().setPosition({0, 0, 0});
    frames(1);
    ears->transform().setPosition({0, 0, 25}); // back: at once
    frames(1);
    EXPECT_EQ(heard, 3);
}

// Headphones: OpenAL Soft renders binaurally when asked (the options' switch) and stops again;
// a source straight ahead then reaches both ears alike, as without.
TEST(AudioSystem, HrtfTurnsOnAndOffOnAStereoOutput)
{
    AudioWorld w;
    gh::AudioSystem* sys = gh::AudioSystem::Current();
    if (!sys->OpenLoopback(48000, 2)) GTEST_SKIP() << "no ALC_SOFT_loopback";
    if (!sys->SetHrtf(true)) GTEST_SKIP() << "no HRTF data set for 48 kHz here";
    EXPECT_TRUE(sys->hrtf());
    gh::AudioSource* s = w.Source(Tone("Hum", 2));
    s->Play();
    w.Run(kFrame);
    std::vector<int16_t> out;
    // The first block lets the output settle; the levels are taken after the second.
    sys->Render(out, 4096);
    sys->Render(out, 4096);
    double l = 0, r = 0;
    // 4096 stereo frames are 8192 interleaved samples, left at even indices and right at odd ones.
    for (size_t i = 0; i + 1 < 8192; i += 2) {
        l += double(out[i]) * out[i];
        r += double(out[i + 1]) * out[i + 1];
    }
    EXPECT_GT(l, 0);
    // The sums are powers, hence 10 and not 20 in front of the logarithm. Within 1 dB means a
    // ratio between about 0.79 and 1.26.
    EXPECT_NEAR(10 * std::log10(l / r), 0, 1.0);
    EXPECT_TRUE(sys->SetHrtf(false));
    EXPECT_FALSE(sys->hrtf());
}
