// The enemy's senses through trigger volumes: sight and reach on the player,
// the door volume, and the security cameras.
#include <gtest/gtest.h>

#include "EnemyWorld.h"
#include "engine/physics/Physics.h"
#include "game/player/PlayerManager.h"
#include "game/props/Door.h"
#include "game/ui/AudioManager.h"

using namespace grimhold::test;
using game::Door;
using game::Enemy;

namespace {
// A door across the enemy's way, 1.2 units in front of its home.
std::string DoorScene(bool locked, bool open)
{
    // The object's origin is at the door's edge, not its middle. With x at -0.7 and the box
    // centred 0.7 further on, the 1.4-wide panel spans x from -0.7 to 0.7, square across the
    // enemy's way, and y from 0 to 2.2.
    return gh::Str(R"({"objects":[{"name": "Test Door", "tag": "Interact", "position": )", YardJson(-0.7f, 0, 1.2f),
                   R"(, "components": [
        {"type": "BoxCollider", "center": [0.7, 1.1, 0], "size": [1.4, 2.2, 0.06]},
        {"type": "Rigidbody", "isKinematic": true}, {"type": "AudioSource", "playOnAwake": false},
        {"type": "Door", "Locked": )", locked ? "true" : "false", R"(, "openClip": "DoorOpen", "closeClip": "DoorClose"}]}]})",
                   open ? "" : "");
}

// A real player body (a character capsule with the target component) somewhere in the yard.
std::string PlayerBody(gh::Vec3 at)
{
    return gh::Str(R"({"objects":[{"name": "Player Body", "tag": "Player", "layer": "Player", "position": )", YardJson(at.x, at.y, at.z),
                   R"(, "components": [{"type": "CharacterController", "height": 1.8, "radius": 0.35}, {"type": "EnemyTarget"}]}]})");
}

std::string Camera()
{
    // The trigger box is 2 units a side around (-6, 1, -6), so it covers x and z from -7 to -5. A
    // body placed at (12, 1, -12) is well outside it.
    return gh::Str(R"({"objects":[{"name": "CCTV", "position": )", YardJson(-6, 1, -6), R"(, "components": [
        {"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2]}, {"type": "AudioSource", "playOnAwake": false},
        {"type": "CCTV_Trigger", "suspenseClip": "Suspense"}]}]})");
}

void MoveTo(gh::GameObject* go, gh::Vec3 local)
{
    // The body jumps without passing through the space between. The sync then hands its new place
    // to physics, so that the next step finds the right overlaps.
    go->transform().setPosition(YardPoint(local));
    gh::Physics::SyncTransforms();
}
} // namespace

TEST(EnemySenses, APlayerInBothVolumesIsAttacked)
{
    TestWorld w;
    EnemyYard yard;
    yard.playerAt = {12, 0.9f, -12}; // the stand-in, out of the way
    ASSERT_TRUE(LoadEnemyYard(w, yard).ok());
    w.Find("Player")->tag = "Untagged";
    ASSERT_TRUE(w.LoadSceneText(PlayerBody({0, 1.0f, 1.0f}), "body").ok());
    // The body comes from a second scene text, loaded after the enemy, so the target is set by
    // hand.
    TheEnemy()->mainTarget = w.Find("Player Body");
    w.StepFrames(3);
    EXPECT_EQ(TheEnemy()->enemyState, "Attacking");
    EXPECT_TRUE(game::PlayerManager::Instance->captured());
}

// Same set-up as the attack test except for the distance: at 6 units instead of 1 the body is
// within sight but out of reach, which gives a chase and no capture.
TEST(EnemySenses, ThePlayerInSightFarAwayIsChased)
{
    TestWorld w;
    EnemyYard yard;
    yard.playerAt = {12, 0.9f, -12};
    ASSERT_TRUE(LoadEnemyYard(w, yard).ok());
    w.Find("Player")->tag = "Untagged";
    ASSERT_TRUE(w.LoadSceneText(PlayerBody({0, 1.0f, 6.0f}), "body").ok());
    TheEnemy()->mainTarget = w.Find("Player Body");
    w.StepFrames(3);
    EXPECT_EQ(TheEnemy()->enemyState, "Chase");
}

// One row of the door table. opensAfter is the door's expected state at the end, whoever opened
// it, so it is also true for a door that started open.
struct DoorCase {
    const char* name;
    bool locked;
    bool startOpen;
    bool dead;
    bool opensAfter;
};

class EnemyDoors : public ::testing::TestWithParam<DoorCase> {};

TEST_P(EnemyDoors, OnlyAClosedUnlockedDoorIsOpenedAndOnlyOnce)
{
    TestWorld w;
    ASSERT_TRUE(LoadEnemyYard(w).ok());
    Enemy* e = TheEnemy();
    if (GetParam().dead) e->TakeDamage();
    // A stopped agent keeps the enemy at its place, with the door 1.2 units ahead, instead of
    // walking off on its patrol.
    e->agent->isStopped = true;
    ASSERT_TRUE(w.LoadSceneText(DoorScene(GetParam().locked, false), "door").ok());
    Door* d = w.Find("Test Door")->GetComponent<Door>();
    // Set directly on the field, so the door is open without the enemy having logged anything.
    if (GetParam().startOpen) d->open = true;
    w.StepFrames(10);
    EXPECT_EQ(d->getOpened(), GetParam().opensAfter);
    int opened = w.log().countContaining("Enemy opens Test Door");
    // The conditional binds last: (opensAfter and not startOpen) ? 1 : 0. "Closed" expects one log
    // line; "AlreadyOpen" ends open but expects none, as do "Locked" and "DeadEnemy".
    EXPECT_EQ(opened, GetParam().opensAfter && !GetParam().startOpen ? 1 : 0);
    w.StepSeconds(2); // still inside the volume: never a second time
    EXPECT_EQ(w.log().countContaining("Enemy opens Test Door"), opened);
}

INSTANTIATE_TEST_SUITE_P(Cases, EnemyDoors,
                         ::testing::Values(DoorCase{"Closed", false, false, false, true},
                                           DoorCase{"Locked", true, false, false, false},
                                           DoorCase{"AlreadyOpen", false, true, false, true},
                                           DoorCase{"DeadEnemy", false, false, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The body enters the camera's volume twice. Each entry must be reported and send the enemy, while
// the sound from the first entry plays on through the second.
TEST(EnemySenses, WorkingCamerasSendTheEnemyAndPlayTheStingOnce)
{
    TestWorld w;
    EnemyYard yard;
    yard.record = "<PlayerData><difficultyIndex>3</difficultyIndex><cameraWillWork>true</cameraWillWork>"
                  "<disableEnemy>false</disableEnemy></PlayerData>";
    ASSERT_TRUE(LoadEnemyYard(w, yard).ok());
    ASSERT_TRUE(w.LoadSceneText(Camera(), "cctv").ok());
    ASSERT_TRUE(w.LoadSceneText(PlayerBody({12, 1.0f, -12}), "body").ok());
    w.Find("Player")->tag = "Untagged";
    // A step with the body still outside, so that the move which follows counts as entering the
    // volume.
    w.Step();
    gh::GameObject* body = w.Find("Player Body");
    MoveTo(body, {-6, 1.0f, -6});
    w.StepFrames(3);
    EXPECT_EQ(w.log().countContaining("Enemy inspects"), 1);
    auto* sting = w.Find("CCTV")->GetComponent<gh::AudioSource>();
    EXPECT_TRUE(sting->isPlaying());
    float at = sting->time();
    MoveTo(body, {12, 1.0f, -12});
    w.StepFrames(3);
    MoveTo(body, {-6, 1.0f, -6});
    w.StepFrames(3);
    // The log is not cleared between the visits, so 2 is the running total: one from the first
    // entry and one from the second.
    EXPECT_EQ(w.log().countContaining("Enemy inspects"), 2);
    EXPECT_EQ(w.log().countContaining("sees the player"), 2);
    EXPECT_GE(sting->time(), at); // not restarted
}

// The body is loaded already at the centre of the volume, so the silence comes from the record and
// not from a missed overlap.
TEST(EnemySenses, CamerasAreOffBelowDifficultyThree)
{
    TestWorld w;
    EnemyYard yard;
    yard.record = "<PlayerData><difficultyIndex>2</difficultyIndex><cameraWillWork>false</cameraWillWork>"
                  "<disableEnemy>false</disableEnemy></PlayerData>";
    ASSERT_TRUE(LoadEnemyYard(w, yard).ok());
    ASSERT_TRUE(w.LoadSceneText(Camera(), "cctv").ok());
    ASSERT_TRUE(w.LoadSceneText(PlayerBody({-6, 1.0f, -6}), "body").ok());
    w.StepFrames(5);
    EXPECT_EQ(w.log().countContaining("sees the player"), 0);
    EXPECT_FALSE(w.Find("CCTV")->GetComponent<gh::AudioSource>()->isPlaying());
}
