// The enemy beyond the difficulty rows, in the real house: with his stealth row off he
// is the enemy he was frame for frame; with it on he searches where he lost the
// player and patrols on, hears steps by difficulty and movement, notices a door left
// open, and never turns faster than a person.
#include <gtest/gtest.h>

#include <cmath>

#include "StealthOffRun.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "game/core/Stealth.h"
#include "game/player/FirstPersonController.h"
#include "game/player/PlayerManager.h"
#include "support/Records.h"
#include "game/props/Door.h"

using namespace grimhold::test;
using game::Enemy;

namespace {
// Adds the house's own origin to coordinates measured inside the house, so H(18.0, 0, 4.6) is
// (-40.5, -10.2, 23.1) in the world. Floor level in the house is y 0, and the tests below put the
// player one unit above it.
constexpr gh::Vec3 kHouse{-58.5f, -10.2f, 18.5f};
gh::Vec3 H(float x, float y, float z) { return kHouse + gh::Vec3{x, y, z}; }

// The run as the enemy made it before searching, hearing and turning were his (difficulty 3), in
// today's house: recorded with the code from before them, on the same house without its hiding places.
const RunSample kSpecRun[] = {
    {-40.0098801f, 31.0015335f, 332.152863f},
    {-40.4480057f, 31.069519f, 278.886414f},
    {-40.8927231f, 31.1385269f, 278.820465f},
    {-41.3374405f, 31.2075348f, 278.820404f},
    {-41.7854881f, 31.2766056f, 277.55542f},
    {-43.6704903f, 31.3666992f, 272.249054f},
    {-46.139946f, 31.4302998f, 262.112305f},
    {-48.5251465f, 30.7898026f, 259.954834f},
    {-50.8453255f, 30.5637741f, 264.430695f},
    {-51.2412224f, 30.5252075f, 264.43576f},
    {-51.2412224f, 30.5252075f, 264.43576f},
    {-51.2412224f, 30.5252075f, 264.43576f},
    {-51.2412224f, 30.5252075f, 264.43576f},
    {-51.2412224f, 30.5252075f, 264.43576f},
    {-51.2412224f, 30.5252075f, 264.43576f},
    {-51.2412224f, 30.5252075f, 264.43576f},
    {-51.2412224f, 30.5252075f, 264.43576f},
    {-51.2412224f, 30.5252075f, 264.43576f},
    {-51.2412224f, 30.5252075f, 264.43576f},
    {-51.3392372f, 30.7803516f, 337.906891f},
    {-51.5005989f, 31.200407f, 338.978485f},
    {-51.6620102f, 31.6204624f, 338.979095f},
    {-51.6931f, 31.7013626f, 338.979126f},
    {-51.6931f, 31.7013626f, 338.979126f},
    {-51.6931f, 31.7013626f, 338.979126f},
    {-51.6931f, 31.7013626f, 338.979126f},
    {-51.6931f, 31.7013626f, 338.979126f},
    {-51.6931f, 31.7013626f, 338.979126f},
    {-51.6931f, 31.7013626f, 338.979126f},
    {-51.6931f, 31.7013626f, 338.979126f},
    {-51.6931f, 31.7013626f, 338.979126f},
    {-51.6931f, 31.7013626f, 338.979126f},
    {-51.3538055f, 31.571537f, 110.439911f},
    {-50.9335785f, 31.4107475f, 110.937889f},
    {-50.5133514f, 31.249958f, 110.938545f},
    {-50.0931244f, 31.0891685f, 110.938644f},
    {-49.6728973f, 30.9283791f, 110.938766f},
    {-49.2526703f, 30.7675877f, 110.93895f},
    {-48.8324432f, 30.6067905f, 110.938965f},
    {-48.4122162f, 30.4459953f, 110.938934f},
    {-47.9919891f, 30.2851982f, 110.938728f},
    {-47.787056f, 29.2827148f, 173.936172f},
    {-47.7237396f, 26.8214016f, 185.193558f},
    {-48.1008186f, 24.4524059f, 250.73822f},
    {-49.4850311f, 24.3167076f, 244.456818f},
    {-51.6055298f, 23.0443249f, 238.988434f},
    {-53.7265778f, 21.7689381f, 238.98172f},
    {-55.8447685f, 20.4952698f, 238.981979f},
    {-56.6167908f, 20.0310631f, 238.982025f},
    {-56.6167908f, 20.0310631f, 238.982025f},
    {-56.6167908f, 20.0310631f, 238.982025f},
    {-56.6167908f, 20.0310631f, 238.982025f},
    {-56.6167908f, 20.0310631f, 238.982025f},
    {-56.6167908f, 20.0310631f, 238.982025f},
    {-56.6167908f, 20.0310631f, 238.982025f},
    {-56.6167908f, 20.0310631f, 238.982025f},
    {-56.6167908f, 20.0310631f, 238.982025f},
    {-56.6167908f, 20.0310631f, 238.982025f},
    {-56.6167908f, 20.0310631f, 238.982025f},
    {-56.6167908f, 20.0310631f, 238.982025f},
    {-56.6167908f, 20.0310631f, 238.982025f},
    {-56.6167908f, 20.0310631f, 238.982025f},
    {-56.6167908f, 20.0310631f, 238.982025f},
    {-56.6167908f, 20.0310631f, 238.982025f},
    {-56.6167908f, 20.0310631f, 238.982025f},
    {-56.6167908f, 20.0310631f, 238.982025f},
    {-56.6167908f, 20.0310631f, 238.982025f},
    {-56.6167908f, 20.0310631f, 238.982025f},
    {-56.6167908f, 20.0310631f, 238.982025f},
    {-56.6167908f, 20.0310631f, 238.982025f},
    {-56.6167908f, 20.0310631f, 308.32724f},
    {-56.6167908f, 20.0310631f, 12.6463861f},
    {-56.6167908f, 20.0310631f, 12.9173603f},
    {-56.6167908f, 20.0310631f, 12.9185028f},
    {-56.6167908f, 20.0310631f, 12.9185066f},
    {-56.6167908f, 20.0310631f, 12.9185066f},
    {-56.6167908f, 20.0310631f, 12.9185066f},
    {-56.6167908f, 20.0310631f, 12.9185066f},
    {-56.6167908f, 20.0310631f, 12.9185066f},
    {-56.6167908f, 20.0310631f, 12.9185066f},
    {-56.6167908f, 20.0310631f, 12.9185066f},
    {-56.6167908f, 20.0310631f, 12.9185066f},
    {-40.033905f, 30.9655514f, 280.02536f},
    {-40.3495331f, 30.6448307f, 224.610306f},
    {-40.6651611f, 30.32411f, 224.541733f},
    {-40.9807892f, 30.0033894f, 224.541641f},
    {-41.2964172f, 29.6826687f, 224.541672f},
    {-41.6120453f, 29.361948f, 224.541733f},
    {-41.9276733f, 29.0412273f, 224.541779f},
    {-42.2433014f, 28.7205067f, 224.541885f},
    {-42.5589294f, 28.399786f, 224.54213f},
    {-42.8745575f, 28.0790653f, 224.542877f},
    {-43.1074753f, 27.7249489f, 185.445114f},
    {-43.1020966f, 27.2749672f, 179.321136f},
    {-42.9089012f, 26.9056301f, 134.790176f},
    {-42.545723f, 26.6439133f, 121.762032f},
    {-42.1624794f, 26.4079933f, 121.617592f},
    {-41.7792587f, 26.1720734f, 121.617416f},
    {-41.3960342f, 25.9361534f, 121.617386f},
    {-41.0128136f, 25.7002335f, 121.617317f},
    {-40.6666107f, 25.4175377f, 134.794815f},
    {-40.3508987f, 25.0968838f, 136.493866f},
    {-40.0449982f, 24.7668362f, 137.171631f},
    {-39.7390976f, 24.4367886f, 137.171997f},
    {-39.433197f, 24.106741f, 137.171219f},
    {-39.1272964f, 23.7767105f, 137.17012f},
    {-39.0989723f, 23.7461548f, 137.17012f},
    {-39.0989723f, 23.7461548f, 137.17012f},
    {-39.0989723f, 23.7461548f, 137.17012f},
    {-39.0989723f, 23.7461548f, 137.17012f},
    {-39.0989723f, 23.7461548f, 137.17012f},
    {-39.0989723f, 23.7461548f, 137.17012f},
    {-39.0989723f, 23.7461548f, 137.17012f},
    {-39.0989723f, 23.7461548f, 137.17012f},
    {-39.0989723f, 23.7461548f, 137.17012f},
    {-39.0989723f, 23.7461548f, 137.17012f},
    {-39.3765488f, 24.0456429f, 317.525635f},
    {-39.6824493f, 24.3756905f, 317.179108f},
    {-39.9883499f, 24.7057552f, 317.180939f},
    {-40.294239f, 25.0358601f, 317.183289f},
    {-40.6081696f, 25.358181f, 315.024353f},
    {-40.9414825f, 25.6572628f, 304.398865f},
    {-41.3248596f, 25.8929539f, 301.590149f},
    {-41.7082367f, 26.1286449f, 301.588135f},
    {-42.0916138f, 26.3643818f, 301.589142f},
    {-42.4749832f, 26.6001301f, 301.589478f},
    {-42.8485298f, 26.8485317f, 310.589142f},
    {-43.1152916f, 27.1873817f, 349.048065f},
    {-43.1048965f, 27.637249f, 1.30357087f},
    {-43.0154839f, 28.0714493f, 20.5377712f},
    {-42.85355f, 28.4912758f, 21.0942307f},
    {-42.6916161f, 28.9111023f, 21.0952473f},
    {-42.5296822f, 29.3309288f, 21.0956802f},
    {-42.3677483f, 29.7507553f, 21.0962715f},
    {-42.2058144f, 30.1705818f, 21.0971184f},
    {-42.0438805f, 30.5904083f, 21.0984497f},
    {-41.881897f, 31.0102348f, 21.0989819f},
    {-41.8345032f, 31.1330738f, 21.0989513f},
    {-41.8345032f, 31.1330738f, 21.0989513f},
    {-41.8345032f, 31.1330738f, 21.0989513f},
    {-41.8345032f, 31.1330738f, 21.0989513f},
    {-41.8345032f, 31.1330738f, 21.0989513f},
    {-41.8345032f, 31.1330738f, 21.0989513f},
    {-41.8345032f, 31.1330738f, 21.0989513f},
    {-41.8345032f, 31.1330738f, 21.0989513f},
    {-41.8345032f, 31.1330738f, 21.0989513f},
    {-41.8345032f, 31.1330738f, 21.0989513f},
    {-42.1470757f, 31.1935101f, 281.685089f},
    {-42.588932f, 31.2789402f, 280.947388f},
    {-43.0307884f, 31.3643703f, 280.947083f},
    {-43.4726448f, 31.4498253f, 280.947449f},
    {-43.9145012f, 31.5352917f, 280.947449f},
    {-44.3563576f, 31.62076f, 280.947449f},
    {-44.798214f, 31.7062283f, 280.947449f},
    {-45.2400703f, 31.7916946f, 280.947449f},
    {-45.6819267f, 31.8771629f, 280.947479f},
    {-46.0451202f, 32.1181335f, 312.488556f},
    {-46.3757401f, 32.4234619f, 312.723755f},
    {-46.406353f, 32.4517288f, 312.723907f},
    {-46.406353f, 32.4517288f, 312.723907f},
};

// There is no SetUp: the difficulty has to be stored before the scene is loaded and differs from
// test to test, so a test calls Load first, and `e` and `player` stay null until then. The
// comparison run is the exception. It leaves both null and passes only `w` on, because
// SpecEnemyRun loads the scene itself.
struct Stealth : ::testing::Test {
    TestWorld w;
    Enemy* e = nullptr;
    gh::GameObject* player = nullptr;
    void Load(int level)
    {
        w.engine().prefs().SetString("NewDataKey", Difficulty(level));
        gh::Status s = w.LoadSceneFile(grimhold::DefaultAssetsDir() + "/scenes/tests/HouseTestMode.json");
        ASSERT_TRUE(s.ok()) << s.error();
        w.Step();
        e = TheEnemy();
        player = w.Find("Player");
        ASSERT_TRUE(e && player);
    }
    // The steps test lets go of W on its own but leaves Shift and Control to this. gtest runs
    // TearDown after a failed ASSERT too, so a test that stops halfway still ends with no key
    // held.
    void TearDown() override
    {
        for (gh::KeyCode k : {gh::KeyCode::W, gh::KeyCode::LeftShift, gh::KeyCode::LeftControl}) w.HoldKey(k, false);
    }
    // Puts him at `at` and leaves his agent off, so he stays on the spot even where the mesh would
    // not let him stand. A test that needs him to walk has to enable the agent again after this
    // call; the steps test leaves it off to keep him facing the wall.
    void Stand(gh::Vec3 at, float yaw)
    {
        e->beInocent();
        e->agent->setEnabled(false);
        e->transform().setPosition(at);
        e->transform().setRotation(gh::Quat::Euler(0, yaw, 0));
        gh::Physics::SyncTransforms();
    }
    // Yaw 0 faces +Z, so a player put down with the default yaw walks towards larger z when W is
    // held.
    void PutPlayer(gh::Vec3 at, float yaw = 0)
    {
        player->transform().setPosition(at);
        player->transform().setRotation(gh::Quat::Euler(0, yaw, 0));
        gh::Physics::SyncTransforms();
    }
};
} // namespace

// Any change to the enemy that leaks into the row of nothing shows up here as the first
// half-second sample that leaves the recorded path. A change to the house, the script or
// difficulty 3's values moves the path as well, and the table then no longer describes the same
// run.
TEST_F(Stealth, WithTheStealthRowOffHeIsTheSameEnemyFrameForFrame)
{
    // Difficulty 3's values with the stored level 0: the stealth table's row of nothing, from the first frame.
    std::string record = Difficulty(3);
    // Only the stored level changes; the other values in the record stay those of difficulty 3.
    // The 19 is the length of the text searched for: 17 characters of tag, the digit and the next
    // bracket. If the record no longer holds that text, find gives npos and replace throws, so the
    // run cannot quietly go ahead at level 3.
    record.replace(record.find("<difficultyIndex>3<"), 19, "<difficultyIndex>0<");
    // The lambda runs once the scene stands and before the first scripted frame. It proves that
    // level 0 really switched the searching and the bounded turning off, so a mismatch further
    // down is not just a row that was still on.
    std::vector<RunSample> run = SpecEnemyRun(w, record, [](Enemy& enemy) { EXPECT_FALSE(enemy.stealth.search || enemy.stealth.boundedTurn); });
    // 4800 frames sampled every 30th give 160 samples, the last at frame 4770. SpecEnemyRun
    // returns an empty run when the scene, the enemy or the player is not there, and this has to
    // stop the test before the loop indexes both lists side by side.
    ASSERT_EQ(run.size(), std::size(kSpecRun));
    // Sample i is frame 30 * i, so sample 4 is taken right after frame 120, the one in which he is
    // given the noise. The checks are ASSERTs because each position builds on the one before:
    // after the first difference the later ones say nothing new.
    for (size_t i = 0; i < run.size(); ++i) {
        ASSERT_NEAR(run[i].x, kSpecRun[i].x, 1e-3f) << "sample " << i << " (" << i * 0.5f << " s)";
        ASSERT_NEAR(run[i].z, kSpecRun[i].z, 1e-3f) << "sample " << i;
        // The yaw is compared as the shortest turn between the two angles, since he crosses north
        // during the run: 359.98 and 0.01 are 0.03 apart, not 359.95.
        ASSERT_NEAR(gh::DeltaAngle(run[i].yaw, kSpecRun[i].yaw), 0, 0.05f) << "sample " << i;
    }
}

// Needs no scene, as it reads the table alone. Levels 0 and 7 both have to come back without a
// search; the comparison run above relies on that for level 0.
TEST(StealthTable, TheGentlestLevelHearsNothingAndEveryLevelUpIsKeener)
{
    EXPECT_FALSE(game::StealthForDifficulty(1).hearPlayer);
    EXPECT_FALSE(game::StealthForDifficulty(1).checkHiding);
    EXPECT_FALSE(game::StealthForDifficulty(0).search);
    EXPECT_FALSE(game::StealthForDifficulty(7).search);
    // Each level is held against the one below it, starting with 2 against 1. Neighbours may be
    // equal, so a value can level off but never drop. The run and walk radii are compared
    // strictly, and only from level 2 up, because level 1 does not hear the player.
    for (int level = 2; level < game::kStealthLevels; ++level) {
        game::StealthLevel lo = game::StealthForDifficulty(level - 1), hi = game::StealthForDifficulty(level);
        EXPECT_GE(hi.searchTime, lo.searchTime);
        EXPECT_GE(hi.runHearRadius, lo.runHearRadius);
        EXPECT_GE(hi.hidingCheckChance, lo.hidingCheckChance);
        EXPECT_GT(hi.runHearRadius, hi.walkHearRadius) << "running is heard farther than walking";
    }
}

// Follows one chase to its end in order: sight, loss, search, patrol. Each stage is waited for
// with a frame limit, so a stage that never comes fails at its own check instead of hanging the
// test.
TEST_F(Stealth, AChaseThatRunsOutEndsInASearchWhereHeLastSawThePlayerAndThenThePatrol)
{
    Load(3);
    // He sees the player down the corridor and gives chase; then the player is gone.
    Stand(H(11.5f, 0, 2.0f), 0);
    // Stand left the agent off, and without it he could not give chase or walk to the spot
    // afterwards.
    e->agent->setEnabled(true);
    // Straight ahead of him: both are at x 11.5, he faces +Z from z 2.0, and the player is 4.5
    // units on.
    PutPlayer(H(11.5f, 1.0f, 6.5f));
    for (int i = 0; i < 10 && e->enemyState.empty(); ++i) w.Step();
    ASSERT_EQ(e->enemyState, "Chase");
    // Has to be read before the player is moved away, as it is what his remembered position is
    // measured against.
    gh::Vec3 seen = player->transform().position();
    PutPlayer(H(1.0f, 1.0f, 1.0f)); // the bedroom's far corner, out of his sight
    player->SetActive(false);       // and out of the way of the patrol that follows
    // The chase does not stop the moment the player vanishes; it runs on until his forget timer
    // ends it, so the search gets up to ten seconds to begin.
    for (int i = 0; i < 60 * 10 && !e->searching(); ++i) w.Step();
    ASSERT_TRUE(e->searching()) << "the chase ended without a search";
    EXPECT_LT(gh::Distance(e->lastSeenPosition(), seen), 0.3f);
    // He gets to the spot, looks round there, and only then patrols on.
    float nearest = 1e9f;
    // -1 means not found yet. The lookup starts at the search's own log line, because a walk
    // logged before it would otherwise count as the patrol going on.
    int walk = -1;
    for (int i = 0; i < 60 * 60 && walk < 0; ++i) {
        w.Step();
        gh::Vec3 p = e->transform().position(), s = seen;
        // Heights are dropped because the player's position is a unit above the floor, which alone
        // would use up most of the 1.3 allowed below.
        p.y = s.y = 0;
        // Only frames of the search count. If he never searched within this loop, `nearest` would
        // stay at 1e9 and fail the check.
        if (e->searching()) nearest = std::min(nearest, gh::Distance(p, s));
        walk = w.log().indexOf("Enemy walks to waypoint", w.log().indexOf("Enemy searches from"));
    }
    EXPECT_LT(nearest, 1.3f) << "he never got to where he last saw the player";
    EXPECT_GE(w.log().indexOf("Enemy ends the search and patrols on"), 0);
    EXPECT_GE(walk, 0) << "the patrol never went on";
    EXPECT_EQ(w.log().countLevel(gh::LogLevel::Warning), 0);
}

// The noise is real but nobody is there, so the inspection comes up empty and the search that
// follows can be timed from its first frame to its last.
TEST_F(Stealth, AnInspectionThatFindsNothingEndsInAShorterSearch)
{
    Load(2);
    player->SetActive(false);
    gh::GameObject* noise = w.Create("Noise");
    noise->transform().setPosition(H(6.0f, 0.5f, 12.0f));
    e->setInspectingTransform(noise);
    float searchStart = -1, searchEnd = -1;
    for (int i = 0; i < 60 * 40 && searchEnd < 0; ++i) {
        w.Step();
        // Both times are taken after a step, the first when he is found searching and the second
        // when he no longer is, so each is at most about a frame off. The -1 start values keep a
        // later search from overwriting them.
        if (searchStart < 0 && e->searching()) searchStart = gh::Time::time();
        if (searchStart >= 0 && !e->searching()) searchEnd = gh::Time::time();
    }
    // These are ASSERTs so that a start or end still at -1 is never subtracted. With the 6-second
    // look the search should last 3 seconds, so 2.7 to 3.3 passes.
    ASSERT_GE(searchStart, 0);
    ASSERT_GE(searchEnd, 0);
    // Difficulty 2: half its 6-second look and no further place.
    EXPECT_NEAR(searchEnd - searchStart, game::StealthForDifficulty(2).searchTime * 0.5f, 0.3f);
    EXPECT_GE(w.log().indexOf("Enemy walks to waypoint", w.log().indexOf("Enemy ends the search")), 0);
}

struct HearCase {
    const char* name;
    int level;
    Enemy::Noise kind;
    float distance;   // from the enemy
    bool heard;
};
// gtest picks this up for its messages and prints the case's name instead of the raw bytes of the
// struct.
void PrintTo(const HearCase& c, std::ostream* os) { *os << c.name; }

class StealthHearing : public Stealth, public ::testing::WithParamInterface<HearCase> {};

TEST_P(StealthHearing, ANoiseIsHeardWithinItsRadiusWhereHeHears)
{
    const HearCase& c = GetParam();
    Load(c.level);
    player->SetActive(false);
    Stand(H(18.0f, 0, 4.6f), 0); // the living room, open floor all round
    // On again after Stand, as a noise he hears is one he sets off to inspect.
    e->agent->setEnabled(true);
    e->beInocent();
    w.Step();
    // The distance is laid off from where he stands at this moment, so any movement in the step
    // before does not matter. The 0.2 lift hardly lengthens it: at 4 units the straight line is
    // about 4.005, well inside the 0.05 margin the cases leave.
    e->hearNoise(e->transform().position() + gh::Vec3(c.distance, 0.2f, 0), c.kind);
    w.Step();
    // Compared both ways, so a case marked as not heard fails if he logs either the hearing or an
    // inspection.
    EXPECT_EQ(w.log().contains("Enemy hears"), c.heard);
    EXPECT_EQ(w.log().contains("Enemy inspects Inspection Vector"), c.heard);
}

// The cases take their distances from the table itself, so changing a radius there moves the cases
// along with it.
game::StealthLevel R(int level) { return game::StealthForDifficulty(level); }

// Cases that should be heard lie 0.05 inside the radius and those that should not lie 0.1 outside,
// so neither hangs on rounding at the edge. The level 1 case is only one unit away, to show that
// he is deaf there rather than out of range. The level at the end of each name keeps the names
// unique, which gtest requires.
INSTANTIATE_TEST_SUITE_P(
    ByDifficulty, StealthHearing,
    ::testing::Values(HearCase{"RunAtItsRadius2", 2, Enemy::Noise::Run, R(2).runHearRadius - 0.05f, true},
                      HearCase{"RunPastItsRadius2", 2, Enemy::Noise::Run, R(2).runHearRadius + 0.1f, false},
                      HearCase{"WalkAtItsRadius2", 2, Enemy::Noise::Walk, R(2).walkHearRadius - 0.05f, true},
                      HearCase{"WalkPastItsRadius2", 2, Enemy::Noise::Walk, R(2).walkHearRadius + 0.1f, false},
                      HearCase{"RunAtItsRadius4", 4, Enemy::Noise::Run, R(4).runHearRadius - 0.05f, true},
                      HearCase{"WalkAtItsRadius4", 4, Enemy::Noise::Walk, R(4).walkHearRadius - 0.05f, true},
                      HearCase{"BangAtItsRadius3", 3, Enemy::Noise::Bang, R(3).bangHearRadius - 0.05f, true},
                      HearCase{"NothingAtLevel1", 1, Enemy::Noise::Run, 1.0f, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct MoveCase {
    const char* name;
    bool run, crouch;
    const char* heard; // the log's words, or empty for nothing heard
};
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class StealthSteps : public Stealth, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(StealthSteps, ThePlayersStepsAreHeardRunningAndWalkingButNeverCrouching)
{
    const MoveCase& c = GetParam();
    Load(4);
    // He stands in the living room's east end facing the wall; the player walks along the room
    // two units behind his back, well within every step radius of level 4.
    Stand(H(22.5f, 0, 4.6f), 90);
    // The player starts about 3.3 units from him, 2 across and 2.6 along the room, and comes
    // nearer while walking towards z 4.6.
    PutPlayer(H(20.5f, 1.0f, 2.0f), 0);
    game::FirstPersonController* fpc = game::FirstPersonController::Instance.get();
    ASSERT_TRUE(fpc);
    // Set for every case, so the walking and crouching players cannot run whatever the scene
    // allows.
    fpc->m_canRun = c.run;
    w.HoldKey(gh::KeyCode::LeftShift, c.run);
    // Shift and Control are settled before W goes down, so the very first step is already made in
    // the case's own way of moving. A few walking steps at the start would be heard and spoil the
    // crouching case.
    w.HoldKey(gh::KeyCode::LeftControl, c.crouch);
    w.HoldKey(gh::KeyCode::W);
    w.StepSeconds(2.5f);
    w.HoldKey(gh::KeyCode::W, false);
    // An empty `heard` means no hearing may be logged at all. Otherwise the words have to match,
    // so a runner who was heard only as footsteps fails.
    if (*c.heard) EXPECT_TRUE(w.log().contains(std::string("Enemy hears ") + c.heard));
    else EXPECT_FALSE(w.log().contains("Enemy hears"));
}

INSTANTIATE_TEST_SUITE_P(Movement, StealthSteps,
                         ::testing::Values(MoveCase{"Running", true, false, "running steps"},
                                           MoveCase{"Walking", false, false, "footsteps"},
                                           MoveCase{"Crouching", false, true, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Stealth, ADoorHeSawShutThatStandsOpenMakesHimLook)
{
    Load(2);
    player->SetActive(false);
    // In the corridor facing the bedroom door, shut; someone opens it while he looks.
    Stand(H(11.5f, 0, 6.5f), 180);
    e->agent->setEnabled(true);
    e->beInocent();
    // Half a second with the door shut in front of him, so that he has seen it that way before it
    // opens.
    w.StepFrames(30);
    game::Door* door = nullptr;
    for (game::Door* d : w.engine().FindObjectsOfType<game::Door>())
        if (d->gameObject().name == "Bedroom Door") door = d;
    // Had the door started open, there would be no change for him to notice and the test would
    // prove nothing.
    ASSERT_TRUE(door && !door->getOpened());
    // Opened directly, since the player is inactive and must not be what draws him.
    door->OpenDoor();
    w.StepFrames(60);
    EXPECT_TRUE(w.log().contains("Enemy notices Bedroom Door standing open"));
    EXPECT_TRUE(w.log().contains("Enemy inspects Inspection Vector"));
}

// Checks two things that pull against each other over 40 seconds of patrol: his turning is capped,
// and yet he must not walk sideways or backwards while he catches up with his way.
TEST_F(Stealth, HeTurnsNoFasterThanAPersonAndFacesWhereHeGoes)
{
    Load(3);
    player->SetActive(false);
    e->resetEnemy();
    e->transform().setRotation(gh::Quat::Euler(0, 180, 0)); // turned away from his way
    // With the bounded turning off, the rate from the table would not be in force and the limit
    // below would test nothing.
    ASSERT_TRUE(e->stealth.boundedTurn);
    float rate = game::StealthForDifficulty(3).turnRate, worst = 0;
    int moving = 0, late = 0;
    gh::Quat last = e->transform().rotation();
    for (int i = 0; i < 60 * 40; ++i) {
        w.Step();
        gh::Quat now = e->transform().rotation();
        // The angle between two frames' rotations divided by the frame's time gives degrees per
        // second: 3 degrees in a sixtieth of a second is 180. The largest one over the whole run
        // is kept, so a single snap is enough to fail.
        worst = std::max(worst, gh::Quat::Angle(last, now) / gh::Time::deltaTime());
        last = now;
        gh::Vec3 v = e->agent->velocity();
        v.y = 0;
        // Below half his walking speed he is standing, starting or stopping, and the direction of
        // so small a velocity says little about where he is going.
        if (v.length() < 0.5f * e->walkSpeed) continue;
        ++moving;
        // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN.
        // NaN > 45 is false, so without the clamp such a frame would drop out of the count
        // unnoticed.
        float off = std::acos(std::clamp(gh::Dot(e->transform().forward(), v.normalized()), -1.0f, 1.0f)) * gh::kRad2Deg;
        if (off > 45) ++late;
    }
    EXPECT_LE(worst, rate * 1.01f) << "degrees per second";
    // More than 600 of the 2400 frames must be walking ones, or the share below would rest on too
    // few of them. With 601 the limit is 601 / 20 = 30, so at most 29 may be late.
    ASSERT_GT(moving, 60 * 10);
    EXPECT_LT(late, moving / 20) << "walked more than 45 degrees off his facing in " << late << " of " << moving << " frames";
}
