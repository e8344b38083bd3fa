// The enemy's patrol, senses, chase and death over time.
#include <gtest/gtest.h>

#include "EnemyWorld.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Random.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/player/PlayerManager.h"
#include "game/ui/AudioManager.h"

using namespace grimhold::test;
using game::AudioManager;
using game::Enemy;

namespace {
// Calls `each` before every step, so a report raised in a frame is already in when that frame
// updates. At 60 steps a second, 2 seconds make 120 calls.
void StepSecondsWhile(TestWorld& w, float seconds, const std::function<void()>& each)
{
    for (int i = 0; i < int(seconds * 60); ++i) {
        each();
        w.Step();
    }
}

// Rebuilds the patrol from the log, oldest walk first, repeats included. It covers the whole life
// of the world, so the list grows as the test steps on.
std::vector<std::string> WalkTargets(TestWorld& w)
{
    std::vector<std::string> out;
    for (auto& r : w.log().records())
        if (r.message.rfind("Enemy walks to waypoint ", 0) == 0) {
            // 24 is the length of the prefix matched above. From "B at ..." the next line keeps
            // "B"; without an " at " it would keep the whole rest.
            std::string rest = r.message.substr(24);
            out.push_back(rest.substr(0, rest.find(" at ")));
        }
    return out;
}
} // namespace

TEST(EnemyPatrol, OrderedWaypointsStartWithTheSecondAndPauseAtEach)
{
    TestWorld w;
    ASSERT_TRUE(LoadEnemyYard(w).ok());
    Enemy* e = TheEnemy();
    // 0.7 is the default speed modifier of RecordXml, so the expected speed is 3.15.
    EXPECT_FLOAT_EQ(e->runSpeed, 4.5f * 0.7f);
    // First leg: to B; on arrival the enemy idles idleTime seconds before the next walk.
    int reached = -1;
    for (int i = 0; i < 60 * 20 && reached < 0; ++i) {
        w.Step();
        reached = w.log().indexOf("Enemy reached waypoint B");
    }
    ASSERT_GE(reached, 0);
    // The loop stops in the very frame of the arrival, so this is the start of the pause. The
    // tolerance below is three frames of 1/60 s.
    float arrivedAt = gh::Time::time();
    while (WalkTargets(w).size() < 2) w.Step();
    EXPECT_NEAR(gh::Time::time() - arrivedAt, e->idleTime, 0.05f);
    w.StepSeconds(40);
    std::vector<std::string> walks = WalkTargets(w);
    ASSERT_GE(walks.size(), 4u);
    // Four walks are enough to show the wrap from the last waypoint back to the first. How many
    // more fit in depends on the speed, so the rest are not compared.
    EXPECT_EQ(std::vector<std::string>(walks.begin(), walks.begin() + 4), (std::vector<std::string>{"B", "C", "A", "B"}));
    EXPECT_EQ(w.log().countLevel(gh::LogLevel::Error), 0);
}

TEST(EnemyPatrol, RandomWaypointsNeverRepeatAndNeverStartWithTheFirst)
{
    for (uint64_t seed : {1u, 2u, 3u, 4u, 5u}) {
        // Seeded before the yard is loaded, because loading already steps a frame and starts the
        // first walk. A later seed would leave that first choice to chance.
        gh::Random::Seed(seed);
        TestWorld w;
        EnemyYard yard;
        yard.randomWaypoint = true;
        // A short pause and a fast walk crowd many legs into the 25 seconds. The five walks
        // demanded below give at least four neighbouring pairs to compare.
        yard.idleTime = 0.05f;
        yard.walkSpeed = 8;
        ASSERT_TRUE(LoadEnemyYard(w, yard).ok());
        w.StepSeconds(25);
        std::vector<std::string> walks = WalkTargets(w);
        ASSERT_GE(walks.size(), 5u);
        EXPECT_NE(walks[0], "A");
        // Compares neighbours only: A, B, A passes, while B, B fails.
        for (size_t i = 1; i < walks.size(); ++i) EXPECT_NE(walks[i], walks[i - 1]);
    }
}

TEST(EnemyPatrol, LevelZeroSwitchesTheEnemyOffForGood)
{
    TestWorld w;
    EnemyYard yard;
    // Sets just the disableEnemy flag; difficultyIndex in this record stays 2.
    yard.record = RecordXml(true);
    ASSERT_TRUE(LoadEnemyYard(w, yard).ok());
    Enemy* e = TheEnemy();
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(e->gameObject().activeSelf());
    EXPECT_TRUE(e->EnemyIsBusy());
    // Neither a noise nor a reset may switch the enemy back on, and the noise must not be stored
    // either: inspectingTransform is still null at the end.
    e->setInspectingTransform(w.Find("Noise 1"));
    e->resetEnemy();
    w.StepSeconds(2);
    EXPECT_FALSE(e->gameObject().activeSelf());
    EXPECT_FALSE(e->inspectingTransform);
}

TEST(EnemyPatrol, ASecondNoiseRedirectsAndTheInspectionEndsNearIt)
{
    TestWorld w;
    ASSERT_TRUE(LoadEnemyYard(w).ok());
    Enemy* e = TheEnemy();
    e->setInspectingTransform(w.Find("Noise 1"));
    // Lets the first inspection get under way, so the second noise has something to redirect.
    w.StepSeconds(0.5f);
    e->setInspectingTransform(w.Find("Noise 2"));
    w.Step();
    gh::Vec3 noise = w.Find("Noise 2")->transform().position();
    // Inspections walk to one marker object that is moved to the noise, so targetPos can stay the
    // same object while the place changes. The log count below tells the two inspections apart.
    EXPECT_EQ(e->inspectVector->transform().position(), noise);
    EXPECT_EQ(w.log().countContaining("Enemy inspects Inspection Vector"), 2);
    for (int i = 0; i < 600 && e->targetPos; ++i) w.Step();
    // An arrival range of 1.5 plus 0.1 of slack. The noise lies 0.5 above the floor, so on the
    // ground the enemy may be about 1.52 away.
    EXPECT_LE(gh::Distance(e->transform().position(), noise), 1.6f);
    EXPECT_TRUE(e->agent->isStopped); // idling at the spot
}

TEST(EnemyPatrol, DeafEnemiesIgnoreNoisesButStillSee)
{
    TestWorld w;
    EnemyYard yard;
    yard.record = RecordXml(false, false);
    ASSERT_TRUE(LoadEnemyYard(w, yard).ok());
    Enemy* e = TheEnemy();
    e->setInspectingTransform(w.Find("Noise 1"));
    w.Step();
    // The walk goes on to its waypoint, yet the noise is still stored, as the next line checks.
    // Hearing decides whether a noise is acted on, not whether it is remembered.
    EXPECT_NE(e->targetPos, e->inspectVector);
    EXPECT_EQ(e->inspectingTransform.get(), w.Find("Noise 1"));
    e->enemyTrigger(false);
    EXPECT_EQ(e->enemyState, "Chase");
}

TEST(EnemyPatrol, APlayerBehindAWallIsNotChased)
{
    TestWorld w;
    EnemyYard yard;
    // The wall stands at x = 6 and spans z from -9 to -3. A straight line from home to (9, -6)
    // crosses it at z = -4, so the view is blocked.
    yard.playerAt = {9, 0.9f, -6};
    ASSERT_TRUE(LoadEnemyYard(w, yard).ok());
    Enemy* e = TheEnemy();
    // Calls the sight and attack reports directly, so the wall alone has to make both fail.
    e->enemyTrigger(false);
    e->enemyTrigger(true);
    EXPECT_EQ(e->enemyState, "");
    w.Find("Player")->transform().setPosition(YardPoint({0, 0.9f, -8}));
    // The player was moved by hand between steps; without the sync, physics would still hold its
    // collider at the old place behind the wall.
    gh::Physics::SyncTransforms();
    e->enemyTrigger(false);
    EXPECT_EQ(e->enemyState, "Chase");
}

TEST(EnemyPatrol, TheChaseEndsForgetTimeAfterTheLastSightingWithTheMusicFading)
{
    TestWorld w;
    ASSERT_TRUE(LoadEnemyYard(w).ok());
    Enemy* e = TheEnemy();
    AudioManager* audio = AudioManager::Instance();
    // Seen for two seconds, then out of sight.
    StepSecondsWhile(w, 2, [&] { e->enemyTrigger(false); });
    EXPECT_EQ(e->enemyState, "Chase");
    EXPECT_TRUE(audio->isPlaying("ChasePlayer"));
    // The forget time runs from the last report, so this stops about 0.1 s short of the end and
    // the next 0.2 s carry it about 0.1 s past.
    w.StepSeconds(e->forgetTime - 0.1f);
    EXPECT_EQ(e->enemyState, "Chase");
    w.StepSeconds(0.2f);
    EXPECT_EQ(e->enemyState, "");
    EXPECT_TRUE(e->agent->isStopped);
    EXPECT_TRUE(audio->isPlaying("ChasePlayer")); // fading out over 1 s
    w.StepSeconds(1.1f);
    EXPECT_FALSE(audio->isPlaying("ChasePlayer"));
}

TEST(EnemyPatrol, AnAttackCapturesThePlayerAndTheBlowEndsTheCaptureView)
{
    TestWorld w;
    ASSERT_TRUE(LoadEnemyYard(w).ok());
    Enemy* e = TheEnemy();
    auto* fate = game::PlayerManager::Instance.get();
    // A single attack report from a walking enemy is enough; no chase has to come first.
    e->enemyTrigger(true);
    EXPECT_TRUE(fate->captured());
    EXPECT_TRUE(fate->gonnaDie());
    EXPECT_TRUE(AudioManager::Instance()->isPlaying("KillPlayer"));
    // The attack animation's blow raises onHitPan.
    w.StepSeconds(2.5f);
    EXPECT_FALSE(fate->gonnaDie());
    // The blow ends the player's capture view but not the enemy's own state, which stays Attacking
    // until resetEnemy clears it and puts the enemy back home.
    EXPECT_EQ(e->enemyState, "Attacking");
    e->resetEnemy();
    EXPECT_NEAR(gh::Distance(e->transform().localPosition(), gh::Vec3(-40, -10.2f, 31)), 0.0f, 0.3f);
    EXPECT_EQ(e->enemyState, "");
}

TEST(EnemyPatrol, DeathShowsTheMessageThundersAndWakesUpAtHomeTwentySecondsLater)
{
    TestWorld w;
    ASSERT_TRUE(LoadEnemyYard(w).ok());
    Enemy* e = TheEnemy();
    // Chases for a second and runs on for another to get the enemy away from home. Otherwise
    // finding it at home after waking would prove nothing, which the assertion below guards.
    StepSecondsWhile(w, 1, [&] { e->enemyTrigger(false); });
    w.StepSeconds(1);
    ASSERT_NE(e->transform().localPosition(), gh::Vec3(-40, -10.2f, 31));
    e->TakeDamage();
    w.Step();
    auto* text = w.Find("Message")->GetComponent<gh::Text>();
    EXPECT_EQ(text->text, "He's gonna wake up in 20 seconds");
    for (auto& c : e->childColliders) EXPECT_FALSE(c->enabled());
    // With the step above, about 0.17 s have passed since the shot, inside the 0.2 s delay.
    w.StepSeconds(0.15f);
    EXPECT_EQ(w.Find("Message")->GetComponent<gh::CanvasGroup>()->alpha, 0.0f); // still in its 0.2 s delay
    // Brings the time since the shot to about 4.97 s, just before the thunder; the next 0.2 s go
    // past the 5 s mark.
    w.StepSeconds(4.8f);
    EXPECT_FALSE(AudioManager::Instance()->isPlaying("Thunder"));
    w.StepSeconds(0.2f);
    EXPECT_TRUE(AudioManager::Instance()->isPlaying("Thunder"));
    e->TakeDamage(); // ignored while down
    w.StepSeconds(14.8f);
    EXPECT_TRUE(e->isDead);
    // About 19.97 s have passed, and 30 frames add at most 0.5 s. Had the second shot, at about
    // 5.17 s, restarted the count, the enemy would still be down when the loop ends.
    for (int i = 0; i < 30 && e->isDead; ++i) w.Step();
    EXPECT_FALSE(e->isDead);
    EXPECT_NEAR(gh::Distance(e->transform().localPosition(), gh::Vec3(-40, -10.2f, 31)), 0.0f, 0.3f);
    EXPECT_TRUE(e->targetPos); // walking again
    for (auto& c : e->childColliders) EXPECT_TRUE(c->enabled());
}

TEST(EnemyPatrol, FootstepsFollowTheRecordAndCutTheIndexTowardsZero)
{
    TestWorld w;
    EnemyYard yard;
    yard.record = RecordXml(false, true, 0.7f, false);
    ASSERT_TRUE(LoadEnemyYard(w, yard).ok());
    Enemy* e = TheEnemy();
    // The clip index arrives as a float: 1.7 cut towards zero is 1, while rounding would give 2.
    // This call stays silent because the record has the walk sound off.
    e->playFootSteps(1.7f);
    EXPECT_FALSE(e->source->isPlaying());
    e->enemyWalkSound = true;
    e->playFootSteps(1.7f);
    EXPECT_TRUE(e->source->isPlaying());
    // An index beyond the clips must end in one log line.
    e->playFootSteps(9);
    EXPECT_EQ(w.log().countContaining("footstep event asks for clip 9"), 1);
}

TEST(EnemyPatrol, TooFewWaypointsLeaveTheEnemyStandingWithOneWarning)
{
    TestWorld w;
    EnemyYard yard;
    ASSERT_TRUE(LoadEnemyYard(w, yard).ok());
    Enemy* e = TheEnemy();
    // A random patrol needs two waypoints, since it may not pick the same one twice running. The
    // list is cut after loading, so resetEnemy has to start the patrol again.
    e->randomWaypoint = true;
    e->waypoints.resize(1);
    e->resetEnemy();
    gh::Vec3 at = e->transform().position();
    w.StepSeconds(5);
    EXPECT_LT(gh::Distance(at, e->transform().position()), 0.05f);
    // One warning after five seconds of stepping shows that it is not repeated each frame.
    EXPECT_EQ(w.log().countContaining("patrol needs 2 waypoint(s)"), 1);
}

TEST(EnemyPatrol, AnUnreachableWaypointIsGivenUpWithAWarningEveryTime)
{
    TestWorld w;
    ASSERT_TRUE(LoadEnemyYard(w).ok());
    Enemy* e = TheEnemy();
    w.Find("B")->transform().setPosition(YardPoint({-8, 6, 8})); // high above the floor: never within 1.0
    // A short limit lets the patrol come round to B more than once in the 40 seconds. The reset
    // then starts afresh, as loading had already begun a walk to B.
    e->giveUpTime = 2;
    e->resetEnemy();
    w.StepSeconds(40);
    // Every cycle of the patrol tries B again and says so again.
    EXPECT_GE(w.log().countContaining("waypoint B cannot be reached"), 2);
    std::vector<std::string> walks = WalkTargets(w);
    EXPECT_NE(std::find(walks.begin(), walks.end(), "C"), walks.end());
}

TEST(EnemyPatrol, ANoiseAtItsFeetThenAShotStillWakesItUpAtHome)
{
    TestWorld w;
    ASSERT_TRUE(LoadEnemyYard(w).ok());
    Enemy* e = TheEnemy();
    // Within 1.5 of the marker at once: the inspection switches to idle before it even waits.
    e->setInspectingTransform(&e->gameObject());
    w.Step();
    e->TakeDamage();
    // Half a second more than the 20 the enemy stays down.
    w.StepSeconds(20.5f);
    EXPECT_FALSE(e->isDead);
    EXPECT_EQ(w.log().count("Enemy wakes up"), 1);
    // And a chase started later is not cut short by a forgotten idle pause.
    e->enemyTrigger(false);
    // A pause left over from before the shot would run out within idleTime and stop the chase.
    // forgetTime has to be longer than this wait for the check to hold.
    w.StepSeconds(e->idleTime + 0.5f);
    EXPECT_EQ(e->enemyState, "Chase");
    w.StepSeconds(e->forgetTime);
    EXPECT_EQ(e->enemyState, "");
}

TEST(EnemyPatrol, AWaypointDestroyedMidWalkIsLeftForTheNext)
{
    TestWorld w;
    ASSERT_TRUE(LoadEnemyYard(w).ok());
    w.StepSeconds(0.5f);
    // B is about 11.3 units from home, so after half a second the enemy is still on its way.
    gh::Destroy(w.Find("B")); // the first walk's target
    w.StepSeconds(1);
    EXPECT_EQ(w.log().count("Enemy: waypoint B is gone; walking on to the next"), 1);
    EXPECT_EQ(w.log().countContaining("Enemy reached waypoint B"), 0);
}
