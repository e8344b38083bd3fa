// Collider components: the shapes objects have in the physics world (box,
// sphere, capsule, static triangle mesh), solid or trigger, and the contact
// record handed to OnCollisionEnter. A collider with no Rigidbody on itself or
// a parent is static; on a child of a body it becomes part of that body's shape.
//
// Contact moments, sent after each physics step to the collider's object and to
// its body's object: OnTriggerEnter once, then OnTriggerStay every step of the
// overlap (the entering step included), OnTriggerExit once when the overlap ends
// or either collider leaves the world (disabled, deactivated, destroyed);
// OnCollisionEnter once per newly touching pair of solid colliders. A pair
// reports only with a Rigidbody or the CharacterController on at least one side.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace gh {

class Rigidbody;
class PhysicsWorld;

enum class ColliderShape { Box, Sphere, Capsule, Mesh };

// Base of every collider. `enabled` is the component's own switch
// (Component::enabled/setEnabled): off, or on an inactive object, the collider
// is out of the world and overlapping triggers get their exit.
class Collider : public Component {
public:
    bool isTrigger = false;    // reports overlaps instead of colliding
    float friction = 0.6f;     // 0..1
    float bounciness = 0.0f;   // 0..1, restitution

    static void Fields(auto& f)
    {
        f("isTrigger", &Collider::isTrigger);
        f("friction", &Collider::friction);
        f("bounciness", &Collider::bounciness);
    }

    // The body this collider moves with (on this object or a parent), or null when static.
    Rigidbody* attachedRigidbody() const;
    virtual ColliderShape shape() const = 0;
    virtual bool isController() const { return false; }   // the CharacterController's capsule
    // World-space bounds centre of the shape, for quick game-side checks.
    Vec3 worldCenter() const;
    virtual Vec3 localCenter() const { return {}; }

    void OnEnable();
    void OnDisable();
    void OnDestroy();

protected:
    friend class PhysicsWorld;
    int m_slot = -1;   // the world's record of this collider; -1 when out of the world
};

class BoxCollider : public Collider {
public:
    Vec3 center;              // local units
    Vec3 size = Vec3::one();  // local units, full extents

    static void Fields(auto& f)
    {
        Collider::Fields(f);
        f("center", &BoxCollider::center);
        f("size", &BoxCollider::size);
    }
    ColliderShape shape() const override { return ColliderShape::Box; }
    Vec3 localCenter() const override { return center; }
};

class SphereCollider : public Collider {
public:
    Vec3 center;
    float radius = 0.5f;      // local units, scaled by the largest axis of the scale

    static void Fields(auto& f)
    {
        Collider::Fields(f);
        f("center", &SphereCollider::center);
        f("radius", &SphereCollider::radius);
    }
    ColliderShape shape() const override { return ColliderShape::Sphere; }
    Vec3 localCenter() const override { return center; }
};

class CapsuleCollider : public Collider {
public:
    Vec3 center;
    float radius = 0.5f;      // local units
    float height = 2.0f;      // local units, end to end including the caps
    int direction = 1;        // axis of the capsule: 0 = X, 1 = Y, 2 = Z

    static void Fields(auto& f)
    {
        Collider::Fields(f);
        f("center", &CapsuleCollider::center);
        f("radius", &CapsuleCollider::radius);
        f("height", &CapsuleCollider::height);
        f("direction", &CapsuleCollider::direction);
    }
    ColliderShape shape() const override { return ColliderShape::Capsule; }
    Vec3 localCenter() const override { return center; }
};

// A static triangle mesh (walls, floors, stairs of the house). On a dynamic
// body it is ignored with a warning: moving bodies need convex shapes.
class MeshCollider : public Collider {
public:
    std::vector<Vec3> vertices;   // local units
    std::vector<int> indices;     // three per triangle

    static void Fields(auto& f)
    {
        Collider::Fields(f);
        f("vertices", &MeshCollider::vertices);
        f("indices", &MeshCollider::indices);
    }
    ColliderShape shape() const override { return ColliderShape::Mesh; }
};

struct ContactPoint {
    Vec3 point;                        // world position
    Vec3 normal;                       // world, pointing from the other collider towards this one
    float separation = 0;              // negative while penetrating
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// What OnCollisionEnter receives. Pointers are valid during the call only;
// keep a Ref if the other object is needed later.
struct Collision {
    Collider* collider = nullptr;      // the other collider
    Rigidbody* rigidbody = nullptr;    // the other collider's body, or null if static
    GameObject* gameObject = nullptr;  // the other collider's object
    std::vector<ContactPoint> contacts;
    Vec3 relativeVelocity;             // units per second, this body relative to the other
    Vec3 impulse;                      // total impulse of the contact step, newton seconds

    int contactCount() const { return int(contacts.size()); }
    const ContactPoint& GetContact(int i) const { return contacts[size_t(i)]; }
    Transform* transform() const { return gameObject ? &gameObject->transform() : nullptr; }
};

} // namespace gh
