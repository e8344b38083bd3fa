// The capsule mover: sliding, steps, slopes, ground, bodies and triggers.
#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsTestWorld.h"

using namespace gh;
using grimhold::test::ContactRecorder;
using grimhold::test::PhysicsWorldTest;

namespace {

// Puts a capsule player in a small physics world, moves it and judges the result by its position,
// ground state and collision flags. Tests create it as a local object, so one test can build a
// fresh world for each case. Move takes a displacement, not a velocity, and each move is followed
// by a physics step of 0.02 seconds. The shapes are chosen to fall on either side of the limits
// set in the constructor.
struct MoverWorld : PhysicsWorldTest {
    GameObject* player = nullptr;
    CharacterController* cc = nullptr;

    explicit MoverWorld(Vec3 feet = {0, 0, 0})
    {
        player = world.Create("Player");
        player->tag = "Player";
        player->transform().setPosition(feet);
        cc = player->AddComponent<CharacterController>();
        cc->height = 2;
        cc->radius = 0.5f;
        // Half the height, so the capsule spans y = 0 to 2 above the transform and the object's
        // position is its feet.
        cc->center = {0, 1, 0};
        // The step and slope tests are built around this limit and the next: steps of 0.3 and 0.6,
        // ramps of 30 and 60 degrees.
        cc->stepOffset = 0.3f;
        cc->slopeLimit = 45;
    }
    // Walks like the first-person controller: a horizontal velocity and a downward stick every step.
    void Walk(Vec3 velocity, int steps, float stick = 10)
    {
        for (int i = 0; i < steps; ++i) {
            // At a speed of 5 this asks for 0.1 sideways and, with the default stick, 0.2 down.
            // The downward part keeps the capsule pressed to the floor.
            cc->Move((velocity + Vec3{0, -stick, 0}) * kStep);
            Steps(1);
        }
    }
    Vec3 feet() const { return player->transform().position(); }

    // A ramp rising along +x from x0, `angleDeg` steep, as a triangle mesh.
    void Ramp(float x0, float angleDeg, float length)
    {
        float a = angleDeg * kDeg2Rad;
        // For 30 degrees and a length of 8 from x0 = 2 the top edge is at x = 8.93, y = 4.
        float x1 = x0 + std::cos(a) * length, y1 = std::sin(a) * length;
        GameObject* go = world.Create("Ramp");
        auto* m = go->AddComponent<MeshCollider>();
        m->vertices = {{x0, 0, -3}, {x0, 0, 3}, {x1, y1, 3}, {x1, y1, -3}};
        // Both triangles wind so that their normals point up, towards the walker.
        m->indices = {0, 1, 2, 0, 2, 3};
    }
};

} // namespace

TEST(CharacterController, IsGroundedOnTheFloorWithItsVelocity)
{
    MoverWorld t({0, 0.5f, 0});
    t.Floor();
    t.Steps(1);
    // Ten steps can descend 10 * 0.2 = 2 units, ample for the half unit it starts above the floor.
    t.Walk({0, 0, 0}, 10);
    EXPECT_TRUE(t.cc->isGrounded());
    EXPECT_NEAR(t.feet().y, 0.0f, 0.05f);
    t.Walk({5, 0, 0}, 1);
    EXPECT_TRUE(t.cc->isGrounded());
    EXPECT_NEAR(t.cc->velocity().x, 5.0f, 0.05f);
    // Walk asks for -10 downwards, yet about 0 is expected: velocity reports the motion achieved,
    // not the one requested.
    EXPECT_NEAR(t.cc->velocity().y, 0.0f, 0.05f);
}

TEST(CharacterController, SlidesAlongAWallMetAtAnAngle)
{
    MoverWorld t;
    t.Floor();
    t.Box("Wall", {0, 1.5f, 2}, {40, 3, 0.2f});
    t.Steps(1);
    Vec3 dir = Vec3{1, 0, 1}.normalized();
    t.Walk(dir * 5, 60);   // 6 units along the diagonal
    // The wall's near face is at 2 - 0.1 = 1.9, and the radius keeps the centre 0.5 short of it,
    // at 1.4. Unblocked, the walk would reach 6 / 1.41 = 4.24 on both axes, so x > 3.5 allows for
    // little loss while sliding.
    EXPECT_LT(t.feet().z, 2 - 0.1f - 0.5f + 0.01f);
    EXPECT_GT(t.feet().z, 1.2f);
    EXPECT_GT(t.feet().x, 3.5f);           // kept most of its sideways motion
    EXPECT_TRUE(t.cc->collisionFlags() & CollisionSides);
}

TEST(CharacterController, ClimbsLowStepsButNotHighOnes)
{
    struct Case { float height; bool climbs; };
    // 0.3 equals stepOffset exactly, so a step as high as the limit still counts as climbable.
    for (Case c : {Case{0.3f, true}, Case{0.6f, false}}) {
        MoverWorld t;
        t.Floor();
        t.Box("Step", {4, c.height / 2, 0}, {4, c.height, 6});   // from x = 2 to 6
        t.Steps(1);
        t.Walk({5, 0, 0}, 60);
        if (c.climbs) {
            EXPECT_GT(t.feet().x, 4.0f) << c.height;
            EXPECT_NEAR(t.feet().y, c.height, 0.05f) << c.height;
            EXPECT_TRUE(t.cc->isGrounded());
        } else {
            // The step's face is at x = 2, so the capsule's centre stops one radius before it, at
            // 1.5.
            EXPECT_LT(t.feet().x, 2.0f - 0.5f + 0.01f) << c.height;
            EXPECT_NEAR(t.feet().y, 0.0f, 0.05f) << c.height;
        }
    }
}

TEST(CharacterController, WalksUpGentleSlopesAndStopsOnSteepOnes)
{
    struct Case { float angle; bool climbs; };
    for (Case c : {Case{30, true}, Case{60, false}}) {
        MoverWorld t;
        t.Floor();
        t.Ramp(2, c.angle, 8);
        t.Steps(1);
        t.Walk({5, 0, 0}, 60);
        if (c.climbs) {
            // The full 6 units would end 4 units along the ramp, about 2.3 up, so 1.0 leaves room
            // for speed lost on the slope.
            EXPECT_GT(t.feet().y, 1.0f) << c.angle;
            EXPECT_TRUE(t.cc->isGrounded()) << c.angle;
        } else {
            // At x = 2.2 a 60 degree ramp is 0.2 * 1.73 = 0.35 high, so this bound and the next
            // mark the same spot just past its foot.
            EXPECT_LT(t.feet().y, 0.35f) << c.angle;
            EXPECT_LT(t.feet().x, 2.2f) << c.angle;
        }
    }
}

TEST(CharacterController, IsNotGroundedAfterWalkingOffALedge)
{
    MoverWorld t;
    t.Box("Landing", {0, -0.5f, 0}, {6, 1, 6});     // ends at x = 3
    t.Box("Below", {0, -3.5f, 0}, {40, 1, 40});     // top at y = -3
    t.Steps(1);
    t.Walk({3, 0, 0}, 5);
    EXPECT_TRUE(t.cc->isGrounded());
    bool leftGround = false;
    // One step at a time, to stop at the first one off the ground. At 0.06 a step the edge at x =
    // 3 is 50 steps from the start, and the 65 allowed reach 3.9.
    for (int i = 0; i < 60 && !leftGround; ++i) {
        t.Walk({3, 0, 0}, 1);
        leftGround = !t.cc->isGrounded();
    }
    EXPECT_TRUE(leftGround);
    EXPECT_GT(t.feet().x, 3.0f);     // the capsule's centre is past the edge
    // Falling with gravity, it lands below.
    Vec3 v{3, 0, 0};
    for (int i = 0; i < 100; ++i) {
        // On the ground a constant pull holds it down; in the air the speed grows by 0.196 a step.
        // A drop of 3 units takes about 40 steps, so 100 are enough to land.
        v.y = t.cc->isGrounded() ? -10.0f : v.y - 9.81f * 0.02f;
        t.cc->Move(v * 0.02f);
        t.Steps(1);
    }
    EXPECT_TRUE(t.cc->isGrounded());
    EXPECT_NEAR(t.feet().y, -3.0f, 0.05f);
}

TEST(CharacterController, BlocksBodiesWithoutBeingPushed)
{
    MoverWorld t;
    t.Floor();
    Rigidbody* crate = t.DynamicBox("Crate", {0, 4, 0}, {0.5f, 0.5f, 0.5f});   // above the player's head
    Rigidbody* ball = t.DynamicBox("Ball", {-4, 1, 0}, {0.3f, 0.3f, 0.3f});
    // Without gravity the ball flies level at y = 1, the capsule's middle. Unhindered it would
    // cover 20 units in these 100 steps and end far beyond the player.
    ball->useGravity = false;
    ball->setVelocity({10, 0, 0});
    float lowest = 10;
    for (int i = 0; i < 100; ++i) {
        // No sideways motion is requested, so a shift in x or z could only come from the bodies
        // hitting the player.
        t.Walk({}, 1);
        // The height counts only while the crate is over the player; one that rolled off and lies
        // on the floor would spoil the minimum.
        if (std::fabs(crate->transform().position().x) < 0.2f && std::fabs(crate->transform().position().z) < 0.2f)
            lowest = std::min(lowest, crate->transform().position().y);
    }
    EXPECT_NEAR(t.feet().x, 0.0f, 1e-3f);
    EXPECT_NEAR(t.feet().z, 0.0f, 1e-3f);
    EXPECT_GT(lowest, 2.1f);                                  // it hit the head, never sank into the capsule
    Vec3 c = crate->transform().position();
    EXPECT_TRUE(c.y > 2.1f || std::sqrt(c.x * c.x + c.z * c.z) > 0.6f);   // on the head or rolled off, not through
    EXPECT_LT(ball->transform().position().x, -0.5f);
}

TEST(CharacterController, OverlapsTriggersAsABody)
{
    MoverWorld t;
    t.Floor();
    auto* rec = t.player->AddComponent<ContactRecorder>();
    GameObject* eyes = t.Box("Eyes", {3, 1, 0}, {2, 2, 2}, true);
    eyes->tag = "Eyes";
    auto* eyesRec = eyes->AddComponent<ContactRecorder>();
    t.Steps(1);
    // The trigger spans x = 2 to 4, so with its radius the capsule overlaps it from 1.5 to 4.5.
    // Sixty moves of 0.1 reach x = 6, well clear of it.
    for (int i = 0; i < 60; ++i) {
        t.cc->Move({0.1f, -0.2f, 0});
        t.Steps(1);
    }
    EXPECT_EQ(rec->enters, 1);
    EXPECT_GT(rec->stays, 5);
    EXPECT_EQ(rec->exits, 1);   // walked through and out
    EXPECT_EQ(eyesRec->enters, 1);
    EXPECT_EQ(rec->log.front(), "enter:Eyes");
}

TEST(CharacterController, RaysSeeItFromOutsideOnlyAndDisablingRemovesIt)
{
    MoverWorld t;
    t.Floor();
    t.Steps(1);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({-5, 1, 0}, {1, 0, 0}, 10, hit));
    EXPECT_EQ(&hit.collider->gameObject(), t.player);
    // The controller is hit as a collider of its own, with no Rigidbody behind it.
    EXPECT_EQ(hit.collider->attachedRigidbody(), nullptr);
    // From the player's eyes the ray passes out of its own capsule.
    t.Box("Door", {0, 1.6f, 1.5f}, {1, 2, 0.1f});
    // Starts on the capsule's axis at eye height. The door's near face is at z = 1.45, within the
    // ray's 1.75.
    ASSERT_TRUE(Physics::Raycast({0, 1.6f, 0}, {0, 0, 1}, 1.75f, hit));
    EXPECT_EQ(hit.collider->gameObject().name, "Door");

    t.cc->setEnabled(false);
    // The ray ends at x = -0.1 and would meet the capsule at -0.5, after 4.5 units. No step lies
    // between the switch and the query, so disabling and enabling must take effect at once.
    EXPECT_FALSE(Physics::Raycast({-5, 1, 0}, {1, 0, 0}, 4.9f, hit));
    t.cc->setEnabled(true);
    EXPECT_TRUE(Physics::Raycast({-5, 1, 0}, {1, 0, 0}, 4.9f, hit));
}
