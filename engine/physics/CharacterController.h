// The player's capsule mover: Move() collides and slides along walls and
// floors, climbs steps up to stepOffset and refuses slopes steeper than
// slopeLimit. In the world it is a kinematic capsule: rigid bodies bump into
// it without moving it, and it overlaps triggers like a body.
#pragma once

#include <cstdint>

#include "engine/physics/Colliders.h"

namespace gh {

enum CollisionFlags : uint32_t {
    CollisionNone = 0,
    CollisionSides = 1,
    CollisionAbove = 2,
    CollisionBelow = 4,
};

class CharacterController : public Collider {
public:
    float height = 2.0f;          // units, end to end
    float radius = 0.5f;          // units
    Vec3 center;                  // local offset of the capsule's middle
    float slopeLimit = 45.0f;     // degrees; steeper ground is a wall
    float stepOffset = 0.3f;      // units; higher ledges block
    float skinWidth = 0.08f;      // units kept between the capsule and what it touches
    float minMoveDistance = 0.001f; // units; shorter moves are skipped

    static void Fields(auto& f)
    {
        f("height", &CharacterController::height);
        f("radius", &CharacterController::radius);
        f("center", &CharacterController::center);
        f("slopeLimit", &CharacterController::slopeLimit);
        f("stepOffset", &CharacterController::stepOffset);
        f("skinWidth", &CharacterController::skinWidth);
        f("minMoveDistance", &CharacterController::minMoveDistance);
    }

    // Moves by `motion` (world units) this call; returns what was touched.
    uint32_t Move(Vec3 motion);
    // Move with speed (units per second) over this frame's time, gravity not included.
    bool SimpleMove(Vec3 speed);

    bool isGrounded() const { return (m_flags & CollisionBelow) != 0; }
    uint32_t collisionFlags() const { return m_flags; }
    Vec3 velocity() const { return m_velocity; }   // actual movement of the last Move per second

    ColliderShape shape() const override { return ColliderShape::Capsule; }
    bool isController() const override { return true; }
    Vec3 localCenter() const override { return center; }

private:
    friend class PhysicsWorld;
    uint32_t m_flags = 0;
    Vec3 m_velocity;
};

} // namespace gh
