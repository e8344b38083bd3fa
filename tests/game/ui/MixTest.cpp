// The game's mix as the player hears it, rendered through OpenAL Soft's loopback
// device: the shipped clips at the shipped levels (the menu scene's sound list,
// the occupant's source, the project's buses), measured as short-term levels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Json.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Assets.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Slider.h"
#include "game/core/OptionsManager.h"
#include "game/player/StressLayers.h"
#include "game/ui/AudioManager.h"
#include "game/ui/UI_GamePlay.h"
#include "support/TestWorld.h"

using grimhold::test::TestWorld;

namespace {

constexpr int kRate = 48000;
constexpr int kPerFrame = kRate / 60;

gh::json ReadJson(const std::string& relative)
{
    std::ifstream in(grimhold::DefaultAssetsDir() + "/" + relative);
    return gh::json::parse(in, nullptr, false);
}

// The first component of a type in a scene's or template's objects, searched depth first.
gh::json FindComponent(const gh::json& node, const std::string& type)
{
    if (node.is_object()) {
        for (const auto& c : node.value("components", gh::json::array()))
            if (c.value("type", "") == type) return c;
        for (const char* key : {"objects", "children"})
            for (const auto& child : node.value(key, gh::json::array()))
                if (gh::json found = FindComponent(child, type); !found.is_null()) return found;
    }
    return nullptr;
}

// Stereo 16-bit frames, as rendered.
struct Take {
    std::vector<int16_t> s;
    size_t frames() const { return s.size() / 2; }
    // Level in dB of full scale (RMS of both channels) over [from, from + length) seconds.
    double Level(double from, double length, int channel = -1) const
    {
        size_t a = size_t(from * kRate), b = std::min(frames(), size_t((from + length) * kRate));
        double sum = 0;
        size_t n = 0;
        for (size_t i = a; i < b; ++i)
            for (int c = 0; c < 2; ++c)
                if (channel < 0 || channel == c) {
                    double v = s[2 * i + size_t(c)] / 32768.0;
                    sum += v * v;
                    ++n;
                }
        return n ? 10 * std::log10(sum / double(n) + 1e-12) : -120;
    }
    // The loudest 400 ms window (momentary loudness, unweighted), stepped by 50 ms.
    double Momentary(double from, double length) const
    {
        double best = -120;
        for (double t = from; t + 0.4 <= from + length + 1e-9; t += 0.05) best = std::max(best, Level(t, 0.4));
        return best;
    }
    // Share of the energy above about 2 kHz (the first difference weights the highs).
    double Brightness() const
    {
        double hi = 0, all = 0;
        for (size_t i = 1; i < frames(); ++i) {
            double v = s[2 * i] / 32768.0, d = v - s[2 * (i - 1)] / 32768.0;
            hi += d * d;
            all += v * v;
        }
        return all > 0 ? hi / all : 0;
    }
    int Peak() const
    {
        int p = 0;
        for (int16_t v : s) p = std::max(p, std::abs(int(v)));
        return p;
    }
};

struct Mix : ::testing::Test {
    TestWorld w;
    gh::AudioSystem* sys = nullptr;
    gh::GameObject* ears = nullptr;
    game::AudioManager* sounds = nullptr;

    void SetUp() override
    {
        sys = gh::AudioSystem::Current();
        ASSERT_TRUE(sys);
        if (!sys->OpenLoopback(kRate, 2)) GTEST_SKIP() << "no ALC_SOFT_loopback";
        gh::json manager = FindComponent(ReadJson("scenes/Menu.json"), "AudioManager");
        ASSERT_FALSE(manager.is_null());
        gh::json scene = {{"objects", gh::json::array({{{"name", "Sounds"}, {"components", gh::json::array({manager})}},
                                                       {{"name", "Ears"}, {"components", {{{"type", "AudioListener"}}}}}})}};
        ASSERT_TRUE(w.LoadSceneText(scene.dump()).ok());
        sounds = game::AudioManager::Instance();
        ears = w.Find("Ears");
    }
    // The occupant's own source, as his template sets it, `d` units ahead of the ears.
    gh::AudioSource* Occupant(float d)
    {
        gh::json src = FindComponent(ReadJson("templates/Enemy.json"), "AudioSource");
        gh::GameObject* go = w.Create("Enemy");
        auto* s = go->AddComponent<gh::AudioSource>();
        gh::ReadContext ctx;
        EXPECT_TRUE(gh::ComponentRegistry::Get().Find("AudioSource")->read(*s, src, ctx)) << ctx.error;
        go->transform().setPosition({0, 0, d});
        return s;
    }
    std::shared_ptr<gh::AudioClip> Clip(const std::string& name)
    {
        auto c = gh::Assets::Load<gh::AudioClip>(name);
        EXPECT_TRUE(c) << c.error();
        return c ? c.value() : nullptr;
    }
    Take Record(float seconds)
    {
        Take t;
        std::vector<int16_t> buf;
        for (int f = 0, n = int(seconds * 60 + 0.5f); f < n; ++f) {
            w.Step();
            sys->Render(buf, kPerFrame);
            t.s.insert(t.s.end(), buf.begin(), buf.begin() + 2 * kPerFrame);
        }
        return t;
    }
};

} // namespace

// His steps are the main stealth cue: each stands out of the game's music bed by a margin
// that shrinks with distance but holds where they matter. The bed is the theme's loudest
// momentary level over its whole loop; each step its own loudest moment.
TEST_F(Mix, HisStepsStandOverTheMusicBedAtThreeEightAndFifteenMetres)
{
    sounds->PlaySound("GameTheme");
    Take bed = Record(20.0f);
    sounds->StopSound("GameTheme");
    double bedLevel = bed.Momentary(0.5, 19.0);

    struct Row { float distance; double margin; } rows[] = {{3, 12}, {8, 5}, {15, 0}};
    for (const Row& r : rows) {
        gh::AudioSource* him = Occupant(r.distance);
        double quietest = 1e9;
        for (int i = 1; i <= 4; ++i) {
            Record(0.2f);
            him->PlayOneShot(Clip("EnemyStep" + std::to_string(i)));
            Take step = Record(0.6f);
            quietest = std::min(quietest, step.Momentary(0, 0.6));
        }
        EXPECT_GE(quietest - bedLevel, r.margin) << "at " << r.distance << " m: step " << quietest << " dB, bed " << bedLevel;
        w.engine().Destroy(&him->gameObject());
        Record(0.1f);
    }
}

// Through a wall (or a shut door) a sound is quieter and duller than through the open
// doorway beside it; the wall is what the physics world holds.
TEST_F(Mix, ASoundThroughAWallIsQuieterAndDullerThanThroughAnOpenDoorway)
{
    gh::AudioSource* him = Occupant(6);
    gh::GameObject* wall = w.Create("Wall");
    wall->transform().setPosition({0, 0, 3});
    wall->AddComponent<gh::BoxCollider>()->size = {4, 3, 0.2f};
    auto listen = [&](bool wallThere) {
        wall->SetActive(wallThere);
        gh::Physics::SyncTransforms();
        Record(0.3f);
        him->PlayOneShot(Clip("DoorLocked")); // wood and metal: lows and highs
        return Record(0.8f);
    };
    Take open = listen(false), through = listen(true);
    EXPECT_NEAR(him->occlusion(), 1.0f, 0.05f);
    EXPECT_LE(through.Level(0, 0.8), open.Level(0, 0.8) - 4.0);
    EXPECT_LT(through.Brightness(), open.Brightness() * 0.6);
}

// The loudest moment of a capture (the chase music at full, the sting and his voice right by
// the player as he strikes, the heartbeat racing) keeps every sample under -1 dBFS.
TEST_F(Mix, NoSampleOfACapturePassesMinusOneDecibelOfFullScale)
{
    gh::AudioMixer::SetLevel("Chase", 1);
    sounds->PlaySound("GameTheme");
    sounds->PlaySound("ChasePlayer", true);
    gh::AudioSource* him = Occupant(1.2f);
    gh::AudioSource* heart = w.Create("Heart")->AddComponent<gh::AudioSource>();
    heart->outputAudioMixerGroup = "Stress";
    heart->setClip(Clip("Heartbeat"));
    heart->loop = true;
    heart->Play();
    Record(1.0f);
    sounds->PlaySound("KillPlayer");
    him->PlayOneShot(Clip("EnemyGrunt3"));
    Take take = Record(4.0f);
    EXPECT_LT(take.Peak(), int(32767 * std::pow(10.0, -1.0 / 20)));
    EXPECT_GT(take.Level(0, 4), -40.0); // not silence: the mix plays
}

// The dread follows him: nothing while he is far or silent, more the nearer he comes,
// much while he searches, everything while he chases.
TEST(StressLayers, TheDreadRisesAsHeComesNearOrHunts)
{
    struct Row { float d; bool chasing, inspecting, heard; float lo, hi; } rows[] = {
        {20, false, false, true, 0, 0},     {14, false, false, true, 0, 0.01f}, {8, false, false, true, 0.3f, 0.7f},
        {3, false, false, true, 1, 1},      {3, false, false, false, 0, 0},     {20, false, true, true, 0.6f, 0.6f},
        {20, true, false, false, 1, 1},
    };
    float last = -1;
    for (const Row& r : rows) {
        float t = game::StressLayers::Target(r.d, r.chasing, r.inspecting, r.heard, 3, 14);
        EXPECT_GE(t, r.lo) << r.d;
        EXPECT_LE(t, r.hi) << r.d;
    }
    for (float d = 16; d >= 2; d -= 0.5f) {
        float t = game::StressLayers::Target(d, false, false, true, 3, 14);
        EXPECT_GE(t, last);
        last = t;
    }
}

// The options' volumes act on their buses at once; the pause menu's slider, on the mixer's
// "mixerVolume" as before, shows the volume in force also after a retry rebuilt the menu.
TEST_F(Mix, TheVolumesActOnTheirBusesAndThePauseSliderShowsTheVolumeInForce)
{
    game::OptionsManager* options = w.Create("Options")->AddComponent<game::OptionsManager>();
    ASSERT_EQ(game::OptionsManager::Instance(), options);
    sounds->PlaySound("GameTheme");
    sounds->PlaySound("Thunder");
    gh::AudioSource* theme = sounds->getSound("GameTheme")->source.get();
    gh::AudioSource* thunder = sounds->getSound("Thunder")->source.get();
    Record(0.1f);
    float theme0 = theme->currentGain(), thunder0 = thunder->currentGain();
    options->options.musicVolume = 0.5f; // a quarter of the gain: 12 dB down
    options->Changed();
    Record(0.1f);
    EXPECT_NEAR(theme->currentGain(), theme0 * 0.25f, 1e-4f);
    EXPECT_NEAR(thunder->currentGain(), thunder0, 1e-5f);
    options->options.effectsVolume = 0;
    options->Changed();
    Record(0.1f);
    EXPECT_EQ(thunder->currentGain(), 0.0f);
    EXPECT_NE(w.engine().prefs().GetString(game::OptionsManager::kKey).find("\"musicVolume\":0.5"), std::string::npos);

    // The pause menu as a retry finds it: a fresh slider at its scene default, the mixer turned down.
    auto pauseMenu = [&] {
        gh::GameObject* go = w.Create("Gameplay");
        auto* slider = w.Create("Volume Slider")->AddComponent<gh::Slider>();
        slider->minValue = -40;
        slider->maxValue = 0;
        slider->value = 0;
        auto* ui = go->AddComponent<game::UI_GamePlay>();
        ui->volumeSlider = slider;
        return std::pair{ui, slider};
    };
    auto [first, firstSlider] = pauseMenu();
    w.Step();
    first->setVolume(-18);
    w.engine().Destroy(&first->gameObject());
    w.engine().Destroy(&firstSlider->gameObject());
    w.Step();
    auto [retried, slider] = pauseMenu();
    w.Step();
    EXPECT_FLOAT_EQ(slider->value, -18);
    retried->PauseGame();
    EXPECT_FLOAT_EQ(slider->value, -18);
    retried->PauseGame();
}

// A sound to one side is mostly in the near ear but never in it alone (the source's spread),
// and moving from one side to the other moves it smoothly across.
TEST_F(Mix, ASoundToOneSideReachesBothEars)
{
    struct Row { float x, z; double farAtLeast, farAtMost; } rows[] = {{3, 0, -12, -6}, {-3, 0, -12, -6}, {0, 3, -1, 1}};
    for (const Row& r : rows) {
        gh::AudioSource* him = Occupant(0);
        him->transform().setPosition({r.x, 0, r.z});
        Record(0.1f);
        him->PlayOneShot(Clip("EnemyStep2"));
        Take t = Record(0.6f);
        int nearEar = r.x < 0 ? 0 : 1, farEar = 1 - nearEar; // left is channel 0
        double gap = t.Level(0, 0.6, farEar) - t.Level(0, 0.6, nearEar);
        EXPECT_GE(gap, r.farAtLeast) << r.x << ", " << r.z;
        EXPECT_LE(gap, r.farAtMost) << r.x << ", " << r.z;
        w.engine().Destroy(&him->gameObject());
        Record(0.1f);
    }
}

// The generated clips as shipped: 44.1 kHz, every sample under -1 dBFS (the generator keeps the
// true peak at -1.5 dBTP), and every loop closing on itself without a step.
TEST(Clips, AreAt44kHzUnderMinusOneDecibelAndLoopWithoutASeam)
{
    gh::json manifest = [] {
        std::ifstream in(grimhold::GeneratedAssetsDir() + "/manifest.json");
        return gh::json::parse(in, nullptr, false);
    }();
    ASSERT_TRUE(manifest.is_object()) << grimhold::GeneratedAssetsDir();
    int sounds = 0;
    for (const auto& a : manifest["assets"]) {
        if (a.value("kind", "") != "sound") continue;
        ++sounds;
        std::string name = a.value("name", "");
        auto clip = gh::AudioClip::FromFile(grimhold::GeneratedAssetsDir() + "/" + a.value("file", ""), name);
        ASSERT_TRUE(clip) << clip.error();
        const gh::AudioClip& c = *clip.value();
        EXPECT_EQ(c.frequency, 44100) << name;
        int peak = 0;
        for (int16_t v : c.samples) peak = std::max(peak, std::abs(int(v)));
        EXPECT_LT(peak, int(32767 * std::pow(10.0, -1.0 / 20))) << name;
        if (a.value("loop", false) && c.samples.size() > 2) {
            // The step from the last sample to the first is no bigger than the clip's steps are.
            int worst = 0;
            for (size_t i = 1; i < c.samples.size(); ++i) worst = std::max(worst, std::abs(c.samples[i] - c.samples[i - 1]));
            EXPECT_LE(std::abs(c.samples.front() - c.samples.back()), worst) << name;
        }
    }
    EXPECT_GT(sounds, 40);
}
