// Fast small bodies: a body's spin stays under its maxAngularVelocity whatever kicks it, and a
// small body set to continuous collision detection stops at a thin wall at any throw speed.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "PhysicsTestWorld.h"

using namespace gh;
using grimhold::test::PhysicsWorldTest;

TEST(FastBody, SpinIsCappedAtTheBodysMaxAngularVelocity)
{
    PhysicsWorldTest t;
    Rigidbody* key = t.DynamicBox("Key", {0, 5, 0}, {0.1f, 0.02f, 0.04f});
    key->mass = 0.05f;
    key->useGravity = false;
    EXPECT_FLOAT_EQ(key->maxAngularVelocity, 7.0f); // the default of every body
    Rigidbody* slow = t.DynamicBox("Slow Key", {3, 5, 0}, {0.1f, 0.02f, 0.04f});
    slow->mass = 0.05f;
    slow->useGravity = false;
    slow->maxAngularVelocity = 2;
    t.Steps(1);
    // A unit torque impulse on a 50 g key would spin it at thousands of radians a second.
    key->AddTorque({0.6f, 0.5f, 0.6f}, ForceMode::Impulse);
    slow->AddTorque({0.6f, 0.5f, 0.6f}, ForceMode::Impulse);
    t.Steps(1);
    EXPECT_NEAR(key->angularVelocity().length(), 7.0f, 0.05f);
    EXPECT_NEAR(slow->angularVelocity().length(), 2.0f, 0.05f);
    // A step turns it by what the capped spin turns it in a step, not more, also while pushed on.
    for (int i = 0; i < 50; ++i) {
        Quat before = key->transform().rotation();
        key->AddTorque({0, 1, 0}, ForceMode::Force);
        t.Steps(1);
        EXPECT_LE(key->angularVelocity().length(), 7.0f + 0.05f);
        Quat turned = key->transform().rotation() * before.inverse();
        EXPECT_LE(2 * std::acos(std::fmin(1.0f, std::fabs(turned.w))), 7.0f * PhysicsWorldTest::kStep + 0.005f);
    }
    // A scene can let a body spin faster.
    key->maxAngularVelocity = 50;
    key->setAngularVelocity({0, 40, 0});
    t.Steps(1);
    EXPECT_NEAR(key->angularVelocity().length(), 40.0f, 0.5f);
}

// A key-sized box at throw speed in a closed room whose walls, floor and ceiling are as thin
// as the house's, thrown at its near wall head on and at a slant, flat and on its edge,
// spinning: it never leaves the room, and comes to rest.
struct Throw {
    float speed;     // units per second
    float slant;     // degrees from head-on, about Y
    float pitch;     // degrees the key is tilted about X
    bool spin;
    float height = 1.5f; // units over the floor it starts at
    float down = 0;      // degrees the throw points down
};
// Printed by value (test names must not carry the struct's padding bytes).
void PrintTo(const Throw& t, std::ostream* os)
{
    *os << t.speed << " units/s, slant " << t.slant << ", tilt " << t.pitch << (t.spin ? ", spinning" : "") << ", from "
        << t.height << " up, " << t.down << " down";
}

class FastBodyThroughWall : public ::testing::TestWithParam<Throw> {};

// A room 10 by 10, 3 high, from (-5, 0, -8) to (5, 3, 2): its walls 0.2 thick about those planes,
// standing in the floor's slab and reaching into the ceiling's. A wall whose foot stood on the
// floor's top would leave an edge inside the solid there: a key pressed into the corner is pushed
// out through the wall's foot, down into the floor, and works its way through the wall.
void Room(PhysicsWorldTest& t)
{
    t.Box("Floor", {0, -0.1f, -3}, {10.4f, 0.2f, 10.4f});
    t.Box("Ceiling", {0, 3.1f, -3}, {10.4f, 0.2f, 10.4f});
    t.Box("Near Wall", {0, 1.5f, 2.1f}, {10.4f, 3.4f, 0.2f});
    t.Box("Far Wall", {0, 1.5f, -8.1f}, {10.4f, 3.4f, 0.2f});
    t.Box("East Wall", {5.1f, 1.5f, -3}, {0.2f, 3.4f, 10.4f});
    t.Box("West Wall", {-5.1f, 1.5f, -3}, {0.2f, 3.4f, 10.4f});
}

TEST_P(FastBodyThroughWall, StaysInTheRoom)
{
    const Throw& c = GetParam();
    PhysicsWorldTest t;
    Room(t);
    Rigidbody* key = t.DynamicBox("Key", {0, c.height, 0}, {0.1f, 0.02f, 0.04f});
    key->mass = 0.05f;
    key->collisionDetectionMode = CollisionDetectionMode::Continuous;
    key->transform().setEulerAngles({c.pitch, c.slant * 0.5f, 0});
    t.Steps(1);
    float a = c.slant * kDeg2Rad, d = c.down * kDeg2Rad;
    key->setVelocity(Vec3{std::sin(a) * std::cos(d), 0.05f - std::sin(d), std::cos(a) * std::cos(d)} * c.speed);
    if (c.spin) key->AddTorque({0.7f, 0.3f, -0.6f}, ForceMode::Impulse);
    for (int i = 0; i < 300; ++i) {
        t.Steps(1);
        Vec3 p = key->transform().position();
        // Its centre may press into a wall a little, never past the wall's middle.
        ASSERT_TRUE(p.x > -5.1f && p.x < 5.1f && p.y > -0.1f && p.y < 3.1f && p.z > -8.1f && p.z < 2.1f)
            << "out of the room at step " << i << ", at " << p.x << " " << p.y << " " << p.z;
    }
    EXPECT_LT(key->velocity().length(), 0.1f); // at rest
    // Lying on the floor or against a wall, not pressed into one: its centre is out of every wall.
    Vec3 p = key->transform().position();
    EXPECT_TRUE(p.x > -4.995f && p.x < 4.995f && p.y > 0.005f && p.z > -7.995f && p.z < 1.995f)
        << "at rest pressed into the room at " << p.x << " " << p.y << " " << p.z;
}

INSTANTIATE_TEST_SUITE_P(ThrowSpeeds, FastBodyThroughWall,
                         ::testing::Values(Throw{10, 0, 0, false}, Throw{20, 0, 0, true}, Throw{30, 30, 90, true},
                                           Throw{40, 0, 45, true}, Throw{50, 60, 0, true}, Throw{60, 0, 90, false},
                                           Throw{60, 20, 30, true}, Throw{60, 75, 0, true}, Throw{15, 10, 0, true},
                                           Throw{15, 40, 20, true}, Throw{20, 80, 10, true}, Throw{12, 30, 60, true},
                                           // low along the floor into the wall's foot, and down into it
                                           Throw{15, 10, 0, true, 0.1f}, Throw{25, 35, 20, true, 0.05f},
                                           Throw{10, 0, 0, true, 0.3f, 10}, Throw{20, 30, 45, true, 1.5f, 30},
                                           Throw{40, 5, 0, true, 1.0f, 25}, Throw{18, 60, 0, true, 0.6f, 15},
                                           Throw{5, 0, 0, false, 0.011f}, Throw{10, 20, 0, false, 0.011f}, Throw{3, 45, 0, true, 0.011f},
                                           Throw{8, 70, 0, true, 0.02f}, Throw{12, 10, 0, true, 0.02f}),
                         [](const ::testing::TestParamInfo<Throw>& i) { return "Throw" + std::to_string(i.index); });

// Straight up at the ceiling and straight down at the floor, as fast.
TEST(FastBody, StopsAtACeilingAndAFloorThrownStraightAtThem)
{
    for (float vy : {60.0f, -60.0f, 25.0f}) {
        PhysicsWorldTest t;
        t.Box("Floor", {0, -0.1f, 0}, {10, 0.2f, 10});
        t.Box("Ceiling", {0, 3.05f, 0}, {10, 0.1f, 10});
        Rigidbody* key = t.DynamicBox("Key", {0, 1.5f, 0}, {0.1f, 0.02f, 0.04f});
        key->mass = 0.05f;
        key->collisionDetectionMode = CollisionDetectionMode::Continuous;
        t.Steps(1);
        key->setVelocity({0.5f, vy, 0.2f});
        key->AddTorque({0.3f, 0.6f, 0.2f}, ForceMode::Impulse);
        for (int i = 0; i < 250; ++i) {
            t.Steps(1);
            float y = key->transform().position().y;
            ASSERT_GT(y, -0.02f) << "through the floor at " << vy << " step " << i;
            ASSERT_LT(y, 3.0f) << "through the ceiling at " << vy << " step " << i;
        }
    }
}
