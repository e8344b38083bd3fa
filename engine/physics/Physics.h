// Physics queries and settings as game code uses them: ray and line casts,
// overlaps, the layer collision matrix, gravity, and installing the physics
// step into an engine.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/Colliders.h"

namespace gh {

class Engine;
class Rigidbody;

enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

// One hit of a query. The pointers are valid until objects are destroyed at the end of the frame.
struct RaycastHit {
    Collider* collider = nullptr;
    Vec3 point;                 // world
    Vec3 normal;                // world, of the surface hit
    float distance = 0;         // units from the origin
    Rigidbody* rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
    Transform* transform() const { return collider ? &collider->transform() : nullptr; }
};

class Physics {
public:
    // The project's default layer selection for queries: every layer except
    // "Ignore Raycast", the layers that do not collide with "Default" (so a held
    // item on "GrabObjects" blocks no default query) and those the project's
    // "raycastIgnoreLayers" lists.
    static constexpr uint32_t DefaultRaycastLayers = ~(1u << 2);
    static constexpr uint32_t AllLayers = 0xffffffffu;
    static constexpr float Infinity = std::numeric_limits<float>::infinity();

    static bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit,
                        uint32_t layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(Vec3 origin, Vec3 direction, float maxDistance = Infinity,
                        uint32_t layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Linecast(Vec3 start, Vec3 end, RaycastHit& hit, uint32_t layerMask = DefaultRaycastLayers,
                         QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Linecast(Vec3 start, Vec3 end, uint32_t layerMask = DefaultRaycastLayers,
                         QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Every hit along the ray, nearest first.
    static std::vector<RaycastHit> RaycastAll(Vec3 origin, Vec3 direction, float maxDistance = Infinity,
                                              uint32_t layerMask = DefaultRaycastLayers,
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool SphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit, float maxDistance = Infinity,
                           uint32_t layerMask = DefaultRaycastLayers,
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Colliders touching or inside the sphere.
    static std::vector<Collider*> OverlapSphere(Vec3 center, float radius, uint32_t layerMask = AllLayers,
                                                QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // Makes hand-moved transforms visible to queries now instead of at the next physics step.
    static void SyncTransforms();

    // The layer collision matrix (process-wide, from the project's "physics" section).
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);
    static Vec3 gravity();
    static void setGravity(Vec3 g);
    static bool queriesHitTriggers();
    static void setQueriesHitTriggers(bool hit);
    // Re-reads ProjectSettings::Section("physics"):
    //   {"gravity": [0, -9.81, 0], "ignoreLayerCollisions": [["GrabObjects", "Default"], ...],
    //    "raycastIgnoreLayers": ["GrabObjects"], "queriesHitTriggers": false}
    // Without "ignoreLayerCollisions", "GrabObjects" collides with no layer.
    static void LoadSettings();
};

// Scene files can use Rigidbody, BoxCollider, SphereCollider, CapsuleCollider,
// MeshCollider and CharacterController. Once per process.
void RegisterPhysicsComponents();
// Adds the physics step to the engine (order 0). Once per engine; later calls do nothing.
void InstallPhysics(Engine& engine, int order = 0);

} // namespace gh
