// Rigid bodies: objects moved by the physics step (dynamic) or by their own
// transform (kinematic: doors, held items). A body collects every collider on
// its object and its children into one shape, and writes its pose back to the
// transform after every physics step.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/scene/Fields.h"

class btRigidBody;

namespace gh {

class PhysicsWorld;

// How AddForce and AddTorque act.
enum class ForceMode {
    Force,          // newtons, spread over the next physics step (mass matters)
    Impulse,        // newton seconds, at once (mass matters)
    VelocityChange, // units per second, at once (mass ignored)
    Acceleration,   // units per second squared over the next physics step (mass ignored)
};

enum class CollisionDetectionMode {
    Discrete,
    Continuous,           // swept tests so a fast thrown item does not pass through walls
    ContinuousDynamic,    // treated as Continuous
    ContinuousSpeculative // treated as Continuous
};

// Bit flags, as scene files give them.
enum RigidbodyConstraints : int {
    FreezeNone = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
};

template <> struct EnumNames<ForceMode> {
    static constexpr const char* names[] = {"Force", "Impulse", "VelocityChange", "Acceleration"};
};
template <> struct EnumNames<CollisionDetectionMode> {
    static constexpr const char* names[] = {"Discrete", "Continuous", "ContinuousDynamic", "ContinuousSpeculative"};
};

class Rigidbody : public Component {
public:
    // Settings; changes are picked up at the next physics step.
    float mass = 1.0f;            // kilograms, > 0
    float drag = 0.0f;            // linear damping, per second
    float angularDrag = 0.05f;    // angular damping, per second
    // Radians per second the body never spins faster than, >= 0; a kick on a tiny item (a key's
    // inertia is thousandths of a heavy one's) would otherwise spin it past what contacts can hold.
    float maxAngularVelocity = 7.0f;
    bool useGravity = true;
    bool isKinematic = false;     // moved by its transform only; pushes dynamic bodies
    CollisionDetectionMode collisionDetectionMode = CollisionDetectionMode::Discrete;
    int constraints = FreezeNone; // RigidbodyConstraints bits

    static void Fields(auto& f)
    {
        f("mass", &Rigidbody::mass);
        f("drag", &Rigidbody::drag);
        f("angularDrag", &Rigidbody::angularDrag);
        f("maxAngularVelocity", &Rigidbody::maxAngularVelocity);
        f("useGravity", &Rigidbody::useGravity);
        f("isKinematic", &Rigidbody::isKinematic);
        f("collisionDetectionMode", &Rigidbody::collisionDetectionMode);
        f("constraints", &Rigidbody::constraints);
    }

    // World velocity in units per second. Setting it wakes the body.
    Vec3 velocity() const;
    void setVelocity(Vec3 v);
    Vec3 angularVelocity() const;     // radians per second
    void setAngularVelocity(Vec3 w);

    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);

    void WakeUp();
    void Sleep();
    bool IsSleeping() const;

    // Moves a kinematic body to a pose for the next step (same as setting its transform).
    void MovePosition(Vec3 p);
    void MoveRotation(Quat q);

    void OnEnable();
    void OnDisable();
    void OnDestroy();

private:
    friend class PhysicsWorld;
    btRigidBody* m_body = nullptr;  // owned by the physics world while this body is in it
    int m_slot = -1;                // the world's record of this body; -1 when out of the world
    Vec3 m_velocity, m_angularVelocity;
    Vec3 m_force, m_torque;               // newtons / newton metres for the next step
    Vec3 m_impulse, m_angularImpulse;     // velocity changes still to apply
    bool m_velocitySet = false, m_angularVelocitySet = false;
    int m_wake = 0;                       // 1 wake up, -1 put to sleep, at the next step
};

} // namespace gh
