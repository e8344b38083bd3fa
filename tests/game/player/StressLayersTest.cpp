// The dread in the house: the heartbeat (and, close, the breathing) rise as the
// occupant comes near where his steps can be heard, and not where they cannot; the
// chase music fades in over the theme and crosses back.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Json.h"
#include "engine/physics/Physics.h"
#include "game/player/StressLayers.h"
#include "game/ui/AudioManager.h"
#include "support/HouseWorld.h"

using grimhold::test::House;

namespace {
const char* kSilentSteps = "<PlayerData><difficultyIndex>4</difficultyIndex><disableEnemy>false</disableEnemy>"
                           "<enemyWalkSound>false</enemyWalkSound><enemyCanHear>false</enemyCanHear>"
                           "<enemySpeedModifier>0.7</enemySpeedModifier><sceneDarkness>9</sceneDarkness></PlayerData>";

struct Dread : House {
    // Him `d` units behind the player down the corridor, facing away, for a few seconds.
    float HeartbeatWithHimAt(float d)
    {
        gh::Vec3 base = w.Find("WP Corridor South")->transform().position();
        gh::Vec3 me = base + gh::Vec3{0, 1.0f, 0.5f};
        Place(me, 180);
        for (int f = 0; f < 4 * 60; ++f) {
            enemy()->transform().setPosition({me.x, base.y, me.z + d});
            enemy()->transform().setEulerAngles({0, 0, 0});
            gh::Physics::SyncTransforms();
            w.Step();
        }
        auto* dread = w.Find("Dread")->GetComponent<game::StressLayers>();
        return dread->heartbeatVolume();
    }
    float Breathing() { return w.Find("Breathing")->GetComponent<gh::AudioSource>()->volume; }
};
} // namespace

TEST_F(Dread, TheHeartbeatRisesAsHeComesNear)
{
    Load("tests/HouseTestMode.json");
    float far = HeartbeatWithHimAt(13), mid = HeartbeatWithHimAt(7);
    float breathingMid = Breathing();
    float close = HeartbeatWithHimAt(3);
    EXPECT_LT(far, 0.3f);
    EXPECT_GT(mid, far + 0.1f);
    EXPECT_GT(close, mid + 0.1f);
    EXPECT_GT(Breathing(), breathingMid);
    EXPECT_EQ(enemy()->enemyState, ""); // he never saw the player: this is his nearness alone
}

TEST_F(Dread, WhereHisStepsCannotBeHeardHisNearnessAloneLeavesTheHeartQuiet)
{
    Load("tests/HouseTestMode.json", kSilentSteps);
    EXPECT_EQ(HeartbeatWithHimAt(3), 0.0f);
}

// The chase music comes up from nothing when it starts (not at once at full), the theme goes
// down under it, and both cross back when the chase music fades out.
TEST(StressLayers, TheChaseMusicFadesInOverTheThemeAndCrossesBack)
{
    grimhold::test::TestWorld w;
    std::ifstream in(grimhold::DefaultAssetsDir() + "/scenes/Menu.json");
    gh::json menu = gh::json::parse(in, nullptr, false);
    gh::json manager;
    for (const auto& o : menu["objects"])
        for (const auto& c : o.value("components", gh::json::array()))
            if (c.value("type", "") == "AudioManager") manager = c;
    ASSERT_FALSE(manager.is_null());
    gh::json scene = {{"objects", gh::json::array({{{"name", "Sounds"}, {"components", gh::json::array({manager})}},
                                                   {{"name", "Dread"}, {"components", {{{"type", "StressLayers"}}}}}})}};
    ASSERT_TRUE(w.LoadSceneText(scene.dump()).ok());
    auto* sounds = game::AudioManager::Instance();
    auto* dread = w.Find("Dread")->GetComponent<game::StressLayers>();
    sounds->PlaySound("GameTheme");
    w.StepSeconds(1);
    EXPECT_FLOAT_EQ(gh::AudioMixer::Level("Theme"), 1);
    sounds->PlaySound("ChasePlayer", true);
    w.StepSeconds(0.25f);
    float early = gh::AudioMixer::Level("Chase");
    EXPECT_GT(early, 0.0f);
    EXPECT_LT(early, 0.15f);
    w.StepSeconds(3);
    EXPECT_NEAR(gh::AudioMixer::Level("Chase"), dread->chaseFar, 0.01f); // him far off: the chase's floor
    EXPECT_LT(gh::AudioMixer::Level("Theme"), 0.7f);
    sounds->FadeSound("ChasePlayer", false, 1);
    w.StepSeconds(3);
    EXPECT_FALSE(sounds->isPlaying("ChasePlayer"));
    EXPECT_LT(gh::AudioMixer::Level("Chase"), 0.05f);
    EXPECT_GT(gh::AudioMixer::Level("Theme"), 0.95f);
}
