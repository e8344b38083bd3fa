// The physics world behind the components: one Bullet world per engine, the
// records tying colliders, bodies and the capsule mover to Bullet objects, the
// pose sync with transforms, contact tracking and the queries. Engine-internal:
// game code uses Physics.h and the components.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/core/EngineSystem.h"
#include "engine/core/Object.h"
#include "engine/physics/BulletObject.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

namespace gh {

// The values a collider's Bullet shape was built from; a change rebuilds it.
struct ShapeParams {
    ColliderShape shape = ColliderShape::Box;
    Vec3 center, size;          // size: box size, or (radius, height, direction)
    size_t meshVertices = 0, meshIndices = 0;
    bool trigger = false;
    float friction = 0, bounciness = 0;
    bool operator==(const ShapeParams&) const = default;
};

// One Bullet object: a static collider, the triggers of one object, a rigid body
// with all its colliders, or the capsule mover.
struct PhysicsUnit {
    enum class Kind { Static, Trigger, Body, Controller };
    Kind kind = Kind::Static;
    int index = -1;
    // Shapes first: they must outlive the object that uses them.
    std::vector<std::unique_ptr<btTriangleMesh>> meshes;
    std::vector<std::unique_ptr<btCollisionShape>> shapes;   // children, then the compound for bodies
    btCollisionShape* rootShape = nullptr;
    bool compound = false;                  // bodies, and objects with several triggers: rootShape is a btCompoundShape
    BulletObject object;

    std::vector<Collider*> colliders;       // compound child i is colliders[i]; entries may be null until rebuilt
    std::vector<ShapeParams> params;        // as built
    std::vector<Vec3> scales;               // lossy scale each collider was built with
    std::vector<btTransform> childRel;      // compounds: each collider's pose in the body's (or the object's) frame
    const GameObject* owner = nullptr;      // Kind::Trigger: the object whose triggers these are
    Rigidbody* body = nullptr;              // Kind::Body
    ObjectId bodyId;                        // the body this unit moves with (triggers on a body too)
    bool hasBody = false;                   // a body or the capsule mover on this side of a contact
    bool rebuild = true;
    int layer = 0;

    struct BodyState {
        bool kinematic = false;
        float mass = 0, drag = -1, angularDrag = -1;
        bool useGravity = true;
        CollisionDetectionMode ccd = CollisionDetectionMode::Discrete;
        int constraints = 0;
        Vec3 gravity;
        bool operator==(const BodyState&) const = default;
    } state;
    bool stateApplied = false;
    Vec3 preStepVelocity;
    float minExtent = 0.1f;                 // smallest half extent, for continuous collision
    // An unrotated box is exactly its bounds: rays test those directly (Bullet's btRayAabb)
    // instead of the general convex cast.
    bool exactBox = false;
    btVector3 boxMin{0, 0, 0}, boxMax{0, 0, 0};

    Collider* colliderAt(int childIndex) const
    {
        if (!compound) return colliders.empty() ? nullptr : colliders[0];
        if (childIndex < 0 || childIndex >= int(colliders.size())) return colliders.size() == 1 ? colliders[0] : nullptr;
        return colliders[size_t(childIndex)];
    }
};

class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The world of the current engine, or null when physics is not installed.
    static PhysicsWorld* Current();

    // Component notifications.
    void ColliderEnabled(Collider* c);
    void ColliderDisabled(Collider* c);
    void BodyEnabled(Rigidbody* rb);
    void BodyDisabled(Rigidbody* rb);
    void BodyWake(Rigidbody* rb, bool wake);
    void BodySetVelocity(Rigidbody* rb, Vec3 v, bool angular);

    // Brings new and removed components into the world (queries see new colliders at once).
    void FlushStructure();
    // Reads hand-moved transforms and changed settings.
    void SyncTransforms();
    void Step(float dt);

    // Queries; masks are already resolved.
    bool Raycast(Vec3 origin, Vec3 dir, float maxDistance, RaycastHit* hit, uint32_t mask, bool triggers,
                 std::vector<RaycastHit>* all);
    bool SphereCast(Vec3 origin, float radius, Vec3 dir, float maxDistance, RaycastHit& hit, uint32_t mask, bool triggers);
    std::vector<Collider*> OverlapSphere(Vec3 center, float radius, uint32_t mask, bool triggers);

    uint32_t Move(CharacterController& cc, Vec3 motion);

    btDiscreteDynamicsWorld& bullet() { return *m_world; }
    static PhysicsUnit* UnitOf(const btCollisionObject* o) { return static_cast<PhysicsUnit*>(o->getUserPointer()); }
    bool PairAllowed(const PhysicsUnit& a, const PhysicsUnit& b) const;

private:
    struct Sweep {
        bool hit = false;
        float fraction = 1;
        Vec3 normal, point;
    };
    struct TriggerPair {
        Collider* a = nullptr;
        Collider* b = nullptr;
        ObjectId ida, idb;
    };
    struct ContactAcc {
        uint64_t key = 0;
        Collider* a = nullptr;
        Collider* b = nullptr;
        PhysicsUnit* ua = nullptr;
        PhysicsUnit* ub = nullptr;
        std::vector<ContactPoint> points;   // normals from b towards a
        Vec3 impulse;                       // on a
    };

    PhysicsUnit* newUnit(PhysicsUnit::Kind kind);
    void destroyUnit(PhysicsUnit* u);
    // nearestBodies: each object's nearest live body, found once a flush (an object may carry thousands of colliders).
    void place(Collider* c, std::unordered_map<const GameObject*, Rigidbody*>& nearestBodies);
    void detach(Collider* c);
    void purgePairs(Collider* c, bool sendExits);
    void rebuildUnit(PhysicsUnit& u);
    void applyBodyState(PhysicsUnit& u, bool force);
    void setUnitPose(PhysicsUnit& u, bool teleport);
    void syncPoses();
    void lookAt(PhysicsUnit& u, std::vector<Collider*>& replace);
    void indexUnits();
    void readAll(bool structureOnly);
    void refilterAll();
    void writeBack();
    void processContacts();
    // What one Move of the capsule can touch, gathered from the broadphase once per move
    // so that its sweeps and its depenetration test only these, and skip what is out of reach.
    struct NearObject {
        btCollisionObject* object = nullptr;
        btVector3 min, max;     // exact bounds for unrotated boxes, else the broadphase's
        bool exact = false;
        bool pushes = false;    // can push the capsule out of itself (not a moving body)
    };
    void gatherNear(const btCollisionObject* self, int layer, const btVector3& min, const btVector3& max);
    Sweep sweepCapsule(const btConvexShape& shape, const btCollisionObject* self, int layer, Vec3 from, Vec3 to);
    Vec3 slide(const btConvexShape& shape, const btCollisionObject* self, int layer, Vec3 pos, Vec3 move,
               float skin, uint32_t& flags);
    Vec3 recover(const btCollisionObject& self, int layer, Vec3 pos);
    bool walkableAt(Vec3 point, Vec3 awayFrom, float cosLimit, const btCollisionObject* self, int layer);

    // Destruction runs bottom-up: records leave the world, then the world goes,
    // then what it was built on, and the pair filter last.
    std::unique_ptr<btOverlapFilterCallback> m_filter;
    std::unique_ptr<btDefaultCollisionConfiguration> m_config;
    std::unique_ptr<btCollisionDispatcher> m_dispatcher;
    std::unique_ptr<btDbvtBroadphase> m_broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> m_solver;
    std::unique_ptr<btDiscreteDynamicsWorld> m_world;
    std::vector<std::unique_ptr<PhysicsUnit>> m_units;
    std::vector<PhysicsUnit*> m_syncLooked; // syncPoses' units that needed more than one look
    // The units sorted for the sync, redone when a unit comes, goes or is rebuilt. Most of a house
    // is static boxes that never move: their values as built sit side by side here, so the sync
    // compares them with the colliders' in one quick pass and looks closer only at a difference.
    struct QuietBox {
        const BoxCollider* collider = nullptr;
        const GameObject* object = nullptr;
        PhysicsUnit* unit = nullptr;
        Vec3 center, size;
        float friction = 0, bounciness = 0;
        int layer = 0;
        bool trigger = false;
    };
    std::vector<QuietBox> m_quietBoxes;
    std::vector<PhysicsUnit*> m_otherUnits;   // every unit not in m_quietBoxes, in index order
    std::vector<PhysicsUnit*> m_bodyUnits;    // the rigid bodies, in index order
    std::vector<size_t> m_quietLooked;        // this sync's quiet boxes that differed
    bool m_unitsIndexed = false;
    std::vector<int> m_freeUnits;
    // The trigger unit of each object with trigger colliders: all of an object's triggers are one
    // Bullet object, so the broadphase looks at one box per object, not at every pair of its triggers.
    std::unordered_map<const GameObject*, int> m_triggerUnits;

    // Components register while enabled and leave in OnDisable/OnDestroy, before
    // they are freed, so these pointers (and those in units and pairs) never dangle.
    std::vector<Collider*> m_liveColliders;
    std::vector<Rigidbody*> m_liveBodies;
    bool m_structureDirty = false;
    uint32_t m_matrixVersion = 0;
    Vec3 m_gravity;

    std::unordered_map<uint64_t, TriggerPair> m_triggerPairs;
    std::unordered_map<uint64_t, TriggerPair> m_collisionPairs;
    struct Event {
        enum Type { Enter, Stay, Exit, Collide } type;
        TriggerPair pair;
        uint64_t key = 0;
    };
    void deliverTriggers(int type); // this step's trigger events of one Event::Type
    // Scratch of one step, kept for their capacity: the first m_contactCount contacts are this step's.
    std::vector<ContactAcc> m_contacts;
    size_t m_contactCount = 0;
    std::vector<std::pair<uint64_t, TriggerPair>> m_stepTriggers;
    std::vector<Event> m_events;
    std::vector<NearObject> m_near;   // during Move only
    bool m_nearActive = false;
    btVector3 m_nearMin, m_nearMax;   // the region m_near covers
};

// The engine system that runs the physics step.
class PhysicsSystem : public EngineSystem {
public:
    void OnFixedStep(float dt) override { world.Step(dt); }
    PhysicsWorld world;
};

namespace physics_detail {
// Process-wide settings (the project's "physics" section).
struct Settings {
    Vec3 gravity{0, -9.81f, 0};
    uint32_t collides[32];      // bit j of collides[i]: layers i and j collide
    bool queriesHitTriggers = false;
    uint32_t queryIgnore = 1u << 2;   // layers default queries skip besides those that ignore "Default"
    uint32_t version = 1;
    Settings() { for (uint32_t& m : collides) m = 0xffffffffu; }
};
Settings& GetSettings();
uint32_t ResolveMask(uint32_t mask);
} // namespace physics_detail

} // namespace gh
