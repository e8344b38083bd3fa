// The dread in the house: the heartbeat (and, close, the breathing) rise as the
// occupant comes near where his steps can be heard, and not where they cannot.
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/physics/Physics.h"
#include "game/player/StressLayers.h"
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
