// The physics world: records, pose sync, contacts and queries on Bullet.
#include "PhysicsWorld.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace gh {

namespace {

btVector3 Bt(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 Gh(const btVector3& v) { return {float(v.x()), float(v.y()), float(v.z())}; }
btQuaternion Bt(Quat q) { return {q.x, q.y, q.z, q.w}; }
// Normalized on the way back, so small length errors in Bullet's quaternion do not build up in the
// transform that receives it.
Quat Gh(const btQuaternion& q) { return Quat{float(q.x()), float(q.y()), float(q.z()), float(q.w())}.normalized(); }
btTransform Bt(Vec3 p, Quat q) { return btTransform(Bt(q), Bt(p)); }
Vec3 Abs(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

// Both orders of a pair give the same key, with the smaller index in the upper half: indices 7 and
// 3, or 3 and 7, both become (3 << 32) | 7. The trigger and collision maps and the contact list of
// a step all look pairs up by it.
uint64_t PairKey(ObjectId a, ObjectId b)
{
    uint32_t x = a.index, y = b.index;
    if (x > y) std::swap(x, y);
    return (uint64_t(x) << 32) | y;
}

std::string Where(const Collider& c) { return "object '" + c.gameObject().name + "'"; }

// The nearest live body on the object or its parents.
Rigidbody* NearestBody(const Collider& c)
{
    // The walk starts at the collider's own object, so a body there wins over one on a parent. A
    // body that is switched off or about to be destroyed is passed over, and the search goes on
    // upwards.
    for (const Transform* t = &c.transform(); t; t = t->parent())
        for (auto& comp : t->gameObject().components())
            if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && !rb->destroyRequested() && rb->isActiveAndEnabled())
                return rb;
    return nullptr;
}

// Snapshot of the values a collider's shape and surface are built from. KeepShape stores one at
// build time and lookAt compares a fresh one against it each sync, so a new collider field that
// matters to Bullet has to be added here, or changing it will not rebuild the unit.
ShapeParams ParamsOf(const Collider& c)
{
    ShapeParams p;
    p.shape = c.shape();
    p.trigger = c.isTrigger;
    p.friction = c.friction;
    p.bounciness = c.bounciness;
    // Tested before the switch because the controller also reports Capsule as its shape, and the
    // cast to CapsuleCollider below would be wrong for it.
    if (c.isController()) {
        auto* cc = static_cast<const CharacterController*>(&c);
        p.center = cc->center;
        // The three slots of size hold different things for each shape. For capsules they are
        // radius, height and axis, and the controller's axis is fixed at 1 (Y).
        p.size = {cc->radius, cc->height, 1};
        p.trigger = false;
        return p;
    }
    switch (c.shape()) {
    case ColliderShape::Box: {
        auto& b = static_cast<const BoxCollider&>(c);
        p.center = b.center;
        p.size = b.size;
        break;
    }
    case ColliderShape::Sphere: {
        auto& s = static_cast<const SphereCollider&>(c);
        p.center = s.center;
        p.size = {s.radius, 0, 0};
        break;
    }
    case ColliderShape::Capsule: {
        auto& s = static_cast<const CapsuleCollider&>(c);
        p.center = s.center;
        p.size = {s.radius, s.height, float(s.direction)};
        break;
    }
    case ColliderShape::Mesh: {
        auto& m = static_cast<const MeshCollider&>(c);
        // The counts alone stand for the mesh in the comparison. Moving a vertex while both counts
        // stay the same does not make the snapshot differ.
        p.meshVertices = m.vertices.size();
        p.meshIndices = m.indices.size();
        break;
    }
    }
    return p;
}

// The check runs on the unscaled field, and callers multiply by the scale afterwards. NaN and
// infinity fail isfinite, so they get the fallback and a warning just as zero and negative values
// do.
float Positive(float v, float fallback, const Collider& c, const char* field)
{
    if (std::isfinite(v) && v > 0) return v;
    Log::Warning(Where(c) + ": collider " + field + " " + Str(v) + " is not a positive size; using " + Str(fallback));
    return fallback;
}

// Builds the Bullet shape of one collider at a scale. `offset` receives the shape's
// local offset from the collider's transform (its centre, scaled).
std::unique_ptr<btCollisionShape> MakeShape(const Collider& c, Vec3 scale, Vec3& offset,
                                            std::unique_ptr<btTriangleMesh>& meshOut, float& minExtent)
{
    // Sizes use the absolute scale, while the offset keeps its sign so that a mirrored object has
    // its shape on the mirrored side. With scale -2, a centre at 1 goes to -2 and a box of size 1
    // still gets a half extent of 1.
    Vec3 s = Abs(scale);
    offset = Scale(c.localCenter(), scale);
    if (c.isController()) {
        auto* cc = static_cast<const CharacterController*>(&c);
        float r = Positive(cc->radius, 0.5f, c, "radius") * std::max(s.x, s.z);
        float h = Positive(cc->height, 2.0f, c, "height") * s.y;
        minExtent = r;
        // Bullet measures a capsule by the cylinder between its caps, so both radii come off:
        // height 2 and radius 0.5 leave 1. A capsule shorter than its own diameter ends up with 0,
        // which is a sphere.
        return std::make_unique<btCapsuleShape>(r, std::max(h - 2 * r, 0.0f));
    }
    switch (c.shape()) {
    case ColliderShape::Box: {
        auto& b = static_cast<const BoxCollider&>(c);
        Vec3 size = Abs(b.size);
        // Written as a negated test so that NaN is caught along with zero, and the sum shows up an
        // infinite axis. In the repair a finite axis is raised to at least 0.001, and one that is
        // not finite becomes 1.
        if (!(size.x > 0 && size.y > 0 && size.z > 0) || !std::isfinite(size.x + size.y + size.z)) {
            Log::Warning(Where(c) + ": BoxCollider size has a zero or invalid axis; using at least 0.001");
            size = {std::isfinite(size.x) ? std::max(size.x, 0.001f) : 1.0f, std::isfinite(size.y) ? std::max(size.y, 0.001f) : 1.0f,
                    std::isfinite(size.z) ? std::max(size.z, 0.001f) : 1.0f};
        }
        Vec3 half = Scale(size, s) * 0.5f;
        // A second floor, needed because the scale can bring an axis that was fine down to zero.
        half = {std::max(half.x, 1e-4f), std::max(half.y, 1e-4f), std::max(half.z, 1e-4f)};
        minExtent = std::min({half.x, half.y, half.z});
        auto box = std::make_unique<btBoxShape>(Bt(half));
        // Bullet's usual margin of 0.04 would be more than a thin box has room for. From a half
        // extent of 0.08 upwards the full margin is used; a half extent of 0.02 gets 0.01. The
        // outer size of the box stays the same.
        box->setMargin(std::min(0.04f, minExtent * 0.5f));
        return box;
    }
    case ColliderShape::Sphere: {
        float r = Positive(static_cast<const SphereCollider&>(c).radius, 0.5f, c, "radius") * std::max({s.x, s.y, s.z});
        minExtent = r;
        return std::make_unique<btSphereShape>(r);
    }
    case ColliderShape::Capsule: {
        auto& cap = static_cast<const CapsuleCollider&>(c);
        int dir = cap.direction;
        if (dir < 0 || dir > 2) {
            Log::Warning(Where(c) + ": CapsuleCollider direction " + Str(dir) + " is not 0, 1 or 2; using 1 (Y)");
            dir = 1;
        }
        // The radius follows the larger of the two scale axes across the capsule, and the height
        // follows the axis along it. For direction 0, scale (3, 1, 2), radius 0.5 and height 2,
        // the radius becomes 1, the height 6 and the cylinder between the caps 4.
        float side = dir == 0 ? std::max(s.y, s.z) : dir == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
        float r = Positive(cap.radius, 0.5f, c, "radius") * side;
        float h = Positive(cap.height, 2.0f, c, "height") * s[dir];
        float cyl = std::max(h - 2 * r, 0.0f);
        minExtent = r;
        if (dir == 0) return std::make_unique<btCapsuleShapeX>(r, cyl);
        if (dir == 2) return std::make_unique<btCapsuleShapeZ>(r, cyl);
        return std::make_unique<btCapsuleShape>(r, cyl);
    }
    case ColliderShape::Mesh: {
        auto& m = static_cast<const MeshCollider&>(c);
        // A mesh has no centre field, and its scale goes straight into the vertices below, so
        // there is nothing left to offset.
        offset = {};
        auto mesh = std::make_unique<btTriangleMesh>();
        int bad = 0;
        // Left-over indices count as one bad triangle however many there are; the loop condition i
        // + 2 < size stops before them.
        if (m.indices.size() % 3 != 0) ++bad;
        for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
            int a = m.indices[i], b = m.indices[i + 1], d = m.indices[i + 2];
            int n = int(m.vertices.size());
            if (a < 0 || b < 0 || d < 0 || a >= n || b >= n || d >= n) {
                ++bad;
                continue;
            }
            // The signed scale is used here, so a mirrored object gets a mirrored mesh. The last
            // argument makes Bullet merge equal vertices, which costs a search for each vertex at
            // build time.
            mesh->addTriangle(Bt(Scale(m.vertices[size_t(a)], scale)), Bt(Scale(m.vertices[size_t(b)], scale)),
                              Bt(Scale(m.vertices[size_t(d)], scale)), true);
        }
        if (bad) Log::Warning(Where(c) + ": MeshCollider has " + Str(bad) + " bad triangle(s) (index out of range or count not a multiple of 3); skipped");
        // A triangle surface has no thickness to measure, so a fixed value goes into the unit's
        // smallest extent.
        minExtent = 0.05f;
        if (mesh->getNumTriangles() == 0) {
            Log::Warning(Where(c) + ": MeshCollider has no triangles; it collides with nothing");
            return std::make_unique<btEmptyShape>();
        }
        // The shape keeps a pointer to the triangle data and does not own it, so the mesh is
        // handed out through meshOut for the unit to keep alive as long as the shape.
        auto shape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
        meshOut = std::move(mesh);
        return shape;
    }
    }
    return std::make_unique<btEmptyShape>();
}

// Decides which object pairs Bullet looks at: the layer matrix, and the rule
// that contacts need a moving body (or the capsule mover) on one side.
struct PairFilter : btOverlapFilterCallback {
    PhysicsWorld* world = nullptr;
    // Bullet asks this when two bounds begin to overlap and not again while the pair lasts.
    // Whatever changes an answer, such as a layer, the matrix or a body's kind, must therefore
    // take the object out of the world and put it back. Setting this callback also replaces
    // Bullet's own group and mask test.
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override
    {
        auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
        auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
        PhysicsUnit* u0 = o0 ? PhysicsWorld::UnitOf(o0) : nullptr;
        PhysicsUnit* u1 = o1 ? PhysicsWorld::UnitOf(o1) : nullptr;
        // Objects that carry no unit are let through, since there is no layer or kind to judge
        // them by.
        if (!u0 || !u1) return true;
        return world->PairAllowed(*u0, *u1);
    }
};

// Static colliders, triggers and the capsule mover only move when the game moves them, and
// setUnitPose (or the capsule's own move) updates their bounds then; Bullet would otherwise
// recompute every one of them every step. Rigid bodies, kinematic ones too, are Bullet's.
struct World : btDiscreteDynamicsWorld {
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    // Every body's spin is held to its maxAngularVelocity after the contacts are solved and
    // before the step moves it, so neither a kick nor a contact turns it further in a step.
    void integrateTransforms(btScalar timeStep) override
    {
        // The cap is read from the component on every step, so changing maxAngularVelocity takes
        // effect without a rebuild.
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody* b = m_nonStaticRigidBodies[i];
            const PhysicsUnit* u = PhysicsWorld::UnitOf(b);
            if (!u || u->kind != PhysicsUnit::Kind::Body || !u->body || b->isStaticOrKinematicObject()) continue;
            float cap = u->body->maxAngularVelocity;
            if (!(cap >= 0)) cap = 0; // a negative or NaN cap holds the spin at none
            btScalar w2 = b->getAngularVelocity().length2();
            // Scales the spin down to the cap and keeps its axis: a spin of 10 with a cap of 7 is
            // multiplied by 0.7. The strict comparison means w2 is above zero here, so the
            // division holds even for a cap of 0.
            if (w2 > btScalar(cap) * cap) b->setAngularVelocity(b->getAngularVelocity() * (cap / std::sqrt(w2)));
        }
        btDiscreteDynamicsWorld::integrateTransforms(timeStep);
    }
    void updateAabbs() override
    {
        for (int i = 0; i < m_collisionObjects.size(); ++i) {
            btCollisionObject* o = m_collisionObjects[i];
            // The upcast tells the two groups apart. Static colliders, triggers and the capsule
            // mover are plain collision objects and are passed over; a kinematic Rigidbody is a
            // btRigidBody and still gets its bounds refreshed.
            if (o->isStaticOrKinematicObject() && !btRigidBody::upcast(o)) continue;
            if (m_forceUpdateAllAabbs || o->isActive()) updateSingleAabb(o);
        }
    }
};

// Bullet keeps static objects awake, so an item lying still on a floor would be collided
// with it every step; nothing can change between the two while the item sleeps.
struct Dispatcher : btCollisionDispatcher {
    using btCollisionDispatcher::btCollisionDispatcher;
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override
    {
        // Skipping the pair leaves its contact manifold as it was, so processContacts still finds
        // the old points and an item asleep on the floor keeps counting as touching it.
        if ((a->isStaticObject() && !b->isActive()) || (b->isStaticObject() && !a->isActive())) return false;
        return btCollisionDispatcher::needsCollision(a, b);
    }
};

} // namespace

namespace physics_detail {
Settings& GetSettings() { return EngineState<Settings>(); }

// Replaces the default mask by what the project's settings make of it, and leaves any other mask
// alone. The test is on the value, so a caller who spells out the same bits gets the same
// treatment. What remains are the layers that collide with layer 0, minus the ignored ones: if row
// 0 lacks bit 8, layer 8 drops out.
uint32_t ResolveMask(uint32_t mask)
{
    if (mask != Physics::DefaultRaycastLayers) return mask;
    const Settings& s = GetSettings();
    return mask & s.collides[0] & ~s.queryIgnore;
}
} // namespace physics_detail

using physics_detail::GetSettings;

// Builds the Bullet parts in the order they depend on each other, as each keeps raw pointers to
// earlier ones. The gravity and the matrix version are remembered as last seen, and syncPoses
// compares them with the settings to notice a change.
PhysicsWorld::PhysicsWorld()
{
    auto filter = std::make_unique<PairFilter>();
    filter->world = this;
    m_filter = std::move(filter);
    // Bullet's default pools hold 4096 contact manifolds and 4096 pair algorithms, written
    // through up front (about 5 MB). A house has a few hundred pairs at most; past the
    // pools Bullet allocates as it goes.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = 512;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    m_config = std::make_unique<btDefaultCollisionConfiguration>(pools);
    m_dispatcher = std::make_unique<Dispatcher>(m_config.get());
    m_broadphase = std::make_unique<btDbvtBroadphase>();
    m_broadphase->getOverlappingPairCache()->setOverlapFilterCallback(m_filter.get());
    m_solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    m_world = std::make_unique<World>(m_dispatcher.get(), m_broadphase.get(), m_solver.get(), m_config.get());
    m_gravity = GetSettings().gravity;
    m_world->setGravity(Bt(m_gravity));
    m_matrixVersion = GetSettings().version;
}

// Unlinks whatever is still registered, so that a collider or body outliving the world does not
// reach into it later. No exit messages are sent from here.
PhysicsWorld::~PhysicsWorld()
{
    // Components normally leave first; any still registered lose their link now.
    for (Collider* c : m_liveColliders) c->m_slot = -1;
    for (Rigidbody* rb : m_liveBodies) {
        rb->m_slot = -1;
        rb->m_body = nullptr;
    }
    // The units go first, because each one's BulletObject calls into the world to remove itself
    // before it is freed.
    m_units.clear();
    m_world.reset();
}

// Null when no engine is current or when the engine has no physics system, so callers have to
// check.
PhysicsWorld* PhysicsWorld::Current()
{
    Engine* e = Engine::Current();
    if (!e) return nullptr;
    auto* sys = e->GetSystem<PhysicsSystem>();
    return sys ? &sys->world : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Records

PhysicsUnit* PhysicsWorld::newUnit(PhysicsUnit::Kind kind)
{
    int index;
    // Freed places are used again and the others stay where they are, because colliders and bodies
    // hold their unit's index in m_slot. Units are allocated one by one, so pointers to them also
    // survive the growth of the list.
    if (!m_freeUnits.empty()) {
        index = m_freeUnits.back();
        m_freeUnits.pop_back();
    } else {
        index = int(m_units.size());
        m_units.emplace_back();
    }
    m_unitsIndexed = false;
    auto u = std::make_unique<PhysicsUnit>();
    u->kind = kind;
    u->index = index;
    m_units[size_t(index)] = std::move(u);
    return m_units[size_t(index)].get();
}

// Takes a unit out for good: its colliders' overlaps end with exit messages, the colliders and the
// body lose their links, and the index becomes free for another unit. Colliders still on the live
// list are placed anew by the next flush, for which the caller sets m_structureDirty if it needs
// one.
void PhysicsWorld::destroyUnit(PhysicsUnit* u)
{
    for (Collider* c : u->colliders)
        if (c) {
            purgePairs(c, true);
            c->m_slot = -1;
        }
    if (u->body) {
        u->body->m_slot = -1;
        u->body->m_body = nullptr;
    }
    int index = u->index;
    if (u->owner) {
        auto it = m_triggerUnits.find(u->owner);
        // The entry is erased just when it still names this unit, so another trigger unit
        // registered for the same object keeps its own.
        if (it != m_triggerUnits.end() && it->second == index) m_triggerUnits.erase(it);
    }
    m_unitsIndexed = false;
    m_units[size_t(index)].reset();   // the object leaves the world, then the shapes go
    m_freeUnits.push_back(index);
}

// Registers the collider and leaves the placing to the next FlushStructure. By then the bodies
// enabled in the same frame are registered too, so the order in which components are switched on
// does not matter. Enabling twice adds it once.
void PhysicsWorld::ColliderEnabled(Collider* c)
{
    if (std::find(m_liveColliders.begin(), m_liveColliders.end(), c) == m_liveColliders.end()) m_liveColliders.push_back(c);
    m_structureDirty = true;
}

// Leaves the world at once instead of at the next flush, because the component may be freed soon
// after. It comes off the live list before detach sends exits, so a handler that causes a flush
// cannot have it placed again.
void PhysicsWorld::ColliderDisabled(Collider* c)
{
    auto it = std::find(m_liveColliders.begin(), m_liveColliders.end(), c);
    if (it != m_liveColliders.end()) m_liveColliders.erase(it);
    detach(c);
}

// The body gets its unit at the next flush, which also moves the colliders on it and below it over
// from wherever they were.
void PhysicsWorld::BodyEnabled(Rigidbody* rb)
{
    if (std::find(m_liveBodies.begin(), m_liveBodies.end(), rb) == m_liveBodies.end()) m_liveBodies.push_back(rb);
    m_structureDirty = true;
}

// Destroying the unit sets the slots of its colliders to -1 while they stay on the live list, and
// that is what lets the next flush find them a new place.
void PhysicsWorld::BodyDisabled(Rigidbody* rb)
{
    auto it = std::find(m_liveBodies.begin(), m_liveBodies.end(), rb);
    if (it != m_liveBodies.end()) m_liveBodies.erase(it);
    if (rb->m_slot >= 0) {
        PhysicsUnit* u = m_units[size_t(rb->m_slot)].get();
        destroyUnit(u);
    }
    // Its colliders become static (or join a body further up) at the next flush.
    m_structureDirty = true;
}

// Acts straight on the Bullet body and does nothing before the first flush has made one. A
// kinematic body ignores the request to sleep, since applyBodyState has turned its deactivation
// off.
void PhysicsWorld::BodyWake(Rigidbody* rb, bool wake)
{
    if (!rb->m_body) return;
    if (wake)
        rb->m_body->activate(true);
    else if (!rb->isKinematic)
        rb->m_body->setActivationState(ISLAND_SLEEPING);
}

// Sets the velocity on the Bullet body right away; without a body, or on a kinematic one, it does
// nothing.
void PhysicsWorld::BodySetVelocity(Rigidbody* rb, Vec3 v, bool angular)
{
    btRigidBody* b = rb->m_body;
    if (!b || rb->isKinematic) return;
    if (angular)
        b->setAngularVelocity(Bt(v));
    else
        b->setLinearVelocity(Bt(v));
    // A sleeping body is not moved by the step, so without waking it the new velocity would have
    // no effect.
    b->activate(true);
}

// Forgets every pair the collider is part of and, if asked, tells both sides that their overlap
// ended. Collision pairs are dropped without a message, as there is no exit moment for them.
void PhysicsWorld::purgePairs(Collider* c, bool sendExits)
{
    ObjectId id = c->id();
    // The ended pairs are copied out and erased before the first message goes out. A handler may
    // switch other colliders and come back into this method, which would break a loop still
    // walking the map.
    std::vector<TriggerPair> exits;
    for (auto it = m_triggerPairs.begin(); it != m_triggerPairs.end();) {
        if (it->second.ida == id || it->second.idb == id) {
            exits.push_back(it->second);
            it = m_triggerPairs.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = m_collisionPairs.begin(); it != m_collisionPairs.end();)
        it = (it->second.ida == id || it->second.idb == id) ? m_collisionPairs.erase(it) : std::next(it);
    if (!sendExits) return;
    for (const TriggerPair& p : exits) {
        // Both are alive here: a collider leaves the world before it is freed.
        if (Object::Resolve(p.ida) != p.a || Object::Resolve(p.idb) != p.b) continue;
        // Tells the collider's own object and then its body's object, unless they are the same
        // one, which would otherwise hear it twice.
        auto send = [](Collider* self, Collider* other) {
            Engine::SendTriggerExit(self->gameObject(), other);
            Rigidbody* rb = self->attachedRigidbody();
            if (rb && &rb->gameObject() != &self->gameObject()) Engine::SendTriggerExit(rb->gameObject(), other);
        };
        send(p.a, p.b);
        send(p.b, p.a);
    }
}

// Takes one collider out of its unit. A body's unit stays, even with no collider left, because the
// body goes on moving; so does a trigger unit that holds other triggers. In the remaining cases
// the unit goes with the collider.
void PhysicsWorld::detach(Collider* c)
{
    if (c->m_slot < 0) return;
    PhysicsUnit* u = m_units[size_t(c->m_slot)].get();
    // Cleared before any exit is sent, so a handler that disables this collider again finds it
    // already out and returns at the check above.
    c->m_slot = -1;
    bool others = false;
    for (Collider* x : u->colliders) others |= x && x != c;
    if (u->kind == PhysicsUnit::Kind::Body || (u->kind == PhysicsUnit::Kind::Trigger && others)) {
        // The entry is set to null and not erased, because params, scales and childRel are matched
        // to the colliders by position. The rebuild removes the gap and lines them all up again.
        for (Collider*& x : u->colliders)
            if (x == c) x = nullptr;
        u->rebuild = true;
        m_structureDirty = true;
        purgePairs(c, true);
    } else {
        // Set to null first, so that destroyUnit below does not go through this collider a second
        // time.
        for (Collider*& x : u->colliders)
            if (x == c) x = nullptr;
        purgePairs(c, true);
        destroyUnit(u);
    }
}

// Puts a collider into the unit its present state calls for, and does next to nothing when it is
// there already. A solid collider joins its body's unit, the triggers of one object share a unit,
// and a static collider or the controller gets its own.
void PhysicsWorld::place(Collider* c, std::unordered_map<const GameObject*, Rigidbody*>& nearestBodies)
{
    using Kind = PhysicsUnit::Kind;
    bool controller = c->isController();
    Rigidbody* rb = nullptr;
    if (!controller) {
        // Nearest bodies are remembered for the length of one flush, so an object with many
        // colliders has its parents searched once.
        auto [it, fresh] = nearestBodies.try_emplace(&c->gameObject(), nullptr);
        if (fresh) it->second = NearestBody(*c);
        rb = it->second;
    }
    // A body that has no unit counts as no body, and the collider is then treated as static.
    if (rb && rb->m_slot < 0) rb = nullptr;
    // The order of the tests matters: a trigger under a body still becomes a trigger unit and does
    // not join the body's solid shape. For example, an object with a Rigidbody, a solid box and a
    // trigger sphere ends up with a Body unit for the box and a Trigger unit for the sphere.
    Kind want = controller ? Kind::Controller : c->isTrigger ? Kind::Trigger : rb ? Kind::Body : Kind::Static;
    PhysicsUnit* cur = c->m_slot >= 0 ? m_units[size_t(c->m_slot)].get() : nullptr;
    // Already in the right kind of unit. A trigger may still have come under another body, or lost
    // its own, without changing unit, so its body details are refreshed.
    if (cur && cur->kind == want && (want != Kind::Body || cur->body == rb)) {
        if (want == Kind::Trigger) {
            cur->hasBody = rb != nullptr;
            cur->bodyId = rb ? rb->id() : ObjectId{};
        }
        return;
    }
    // Leaving the old unit sends exits for overlaps in progress, for example when a static
    // collider becomes part of a body.
    detach(c);
    if (want == Kind::Body) {
        PhysicsUnit* u = m_units[size_t(rb->m_slot)].get();
        u->colliders.push_back(c);
        // Only marked here. FlushStructure rebuilds after all colliders are placed, so a body that
        // gains five colliders builds its compound once.
        u->rebuild = true;
        c->m_slot = u->index;
        return;
    }
    if (want == Kind::Trigger)
        if (auto it = m_triggerUnits.find(&c->gameObject()); it != m_triggerUnits.end()) {
            PhysicsUnit* u = m_units[size_t(it->second)].get();
            u->colliders.push_back(c);
            u->rebuild = true;
            m_structureDirty = true;
            u->hasBody = rb != nullptr;
            u->bodyId = rb ? rb->id() : ObjectId{};
            c->m_slot = u->index;
            return;
        }
    PhysicsUnit* u = newUnit(want);
    if (want == Kind::Trigger) {
        u->owner = &c->gameObject();
        m_triggerUnits[u->owner] = u->index;
    }
    u->colliders.push_back(c);
    // hasBody is what lets a trigger report this unit in PairAllowed, so the controller sets it
    // although it has no Rigidbody. bodyId ties a trigger to its body, and that keeps the two from
    // being paired with each other.
    u->hasBody = want == Kind::Controller || rb != nullptr;
    u->bodyId = rb ? rb->id() : ObjectId{};
    c->m_slot = u->index;
    rebuildUnit(*u);
}

// Brings the units in line with the components that are switched on, in three passes: units for
// new bodies, a place for every live collider, then the rebuilds those two left behind. It returns
// at once when nothing was switched since the last flush.
void PhysicsWorld::FlushStructure()
{
    if (!m_structureDirty) return;
    // Cleared before the work, so a change made by an exit handler during the flush raises it
    // again and is picked up by the next one.
    m_structureDirty = false;
    // Bodies come first because place treats a body without a unit as if there were none, and its
    // colliders would turn static.
    for (Rigidbody* rb : m_liveBodies) {
        if (rb->m_slot >= 0) continue;
        PhysicsUnit* u = newUnit(PhysicsUnit::Kind::Body);
        u->body = rb;
        u->bodyId = rb->id();
        u->hasBody = true;
        rb->m_slot = u->index;
    }
    std::unordered_map<const GameObject*, Rigidbody*> nearestBodies;
    // Copy: placing can purge pairs and send exits, whose handlers may switch colliders.
    std::vector<Collider*> live = m_liveColliders;
    // The copy may hold a collider that an earlier exit handler has switched off, so each is
    // looked up in the real list before it is placed.
    for (Collider* c : live)
        if (std::find(m_liveColliders.begin(), m_liveColliders.end(), c) != m_liveColliders.end()) place(c, nearestBodies);
    for (auto& u : m_units)
        if (u && u->rebuild) rebuildUnit(*u);
}

// ---------------------------------------------------------------------------------------------
// Shapes and poses

namespace {
// Makes a collider's shape at its scale and keeps it in the unit with its mesh and the values it
// was built from; gives back the shape and, in `offset`, its centre in the collider's frame.
btCollisionShape* KeepShape(PhysicsUnit& u, const Collider& c, Vec3& offset)
{
    // The world scale is built into the shape, so it is stored next to it for lookAt to notice a
    // change. Shapes, params and scales each gain one entry per collider and keep the same order;
    // meshes gain one only where there is a mesh, so their positions do not match.
    Vec3 scale = c.transform().lossyScale();
    std::unique_ptr<btTriangleMesh> mesh;
    float minExtent = 0.1f;
    auto shape = MakeShape(c, scale, offset, mesh, minExtent);
    // Keeps the smallest extent seen so far, which is why callers set u.minExtent to a huge value
    // before the first shape.
    u.minExtent = std::min(u.minExtent, minExtent);
    u.params.push_back(ParamsOf(c));
    u.scales.push_back(scale);
    btCollisionShape* kept = shape.get();
    u.shapes.push_back(std::move(shape));
    if (mesh) u.meshes.push_back(std::move(mesh));
    return kept;
}
} // namespace

// Builds the unit's shapes anew from its colliders as they are now and puts its object back into
// the world. The Bullet object itself is made once and reused, so a body keeps its velocity and
// its m_body pointer through a rebuild.
void PhysicsWorld::rebuildUnit(PhysicsUnit& u)
{
    using Kind = PhysicsUnit::Kind;
    u.rebuild = false;
    m_unitsIndexed = false;
    // The object must be out of the world while its shape is exchanged, since the bounds and pairs
    // Bullet holds for it belong to the old shape.
    u.object.Remove();
    // The old shapes and meshes move into locals that live until the method returns, because the
    // Bullet object points at the old root shape until setCollisionShape gives it the new one.
    std::vector<std::unique_ptr<btCollisionShape>> oldShapes = std::move(u.shapes);
    std::vector<std::unique_ptr<btTriangleMesh>> oldMeshes = std::move(u.meshes);
    u.shapes.clear();
    u.meshes.clear();
    u.params.clear();
    u.scales.clear();
    u.childRel.clear();

    if (u.kind == Kind::Body) {
        // Drops the gaps detach left behind, so that position k again means the same collider in
        // colliders, params, scales and childRel.
        u.colliders.erase(std::remove(u.colliders.begin(), u.colliders.end(), nullptr), u.colliders.end());
        Rigidbody& rb = *u.body;
        Transform& bt = rb.transform();
        Vec3 bodyPos = bt.position();
        Quat bodyRot = bt.rotation();
        Quat inv = bodyRot.inverse();
        auto compound = std::make_unique<btCompoundShape>(true, int(u.colliders.size()));
        u.minExtent = 1e9f;
        for (Collider* c : u.colliders) {
            Vec3 offset;
            btCollisionShape* shape = KeepShape(u, *c, offset);
            if (c->shape() == ColliderShape::Mesh && !rb.isKinematic)
                Log::Warning(Where(*c) + ": a MeshCollider on a moving body collides poorly; use boxes, spheres or capsules");
            // The child's pose is turned into the body's frame by undoing the body's rotation.
            // With an unrotated body at (10, 0, 0) and a collider at (10, 1, 0) without an offset,
            // the child sits at (0, 1, 0).
            Quat rot = c->transform().rotation();
            Vec3 pos = c->transform().position() + rot * offset;
            btTransform rel = Bt(inv * (pos - bodyPos), inv * rot);
            compound->addChildShape(rel, shape);
            u.childRel.push_back(rel);
        }
        // With no shape to measure, the huge starting value would otherwise reach the continuous
        // collision settings.
        if (u.colliders.empty()) u.minExtent = 0.1f;
        // One convex collider at the body's own pose needs no compound around it.
        bool single = u.colliders.size() == 1 && u.shapes.size() == 1 && u.shapes[0]->isConvex() &&
                      u.childRel[0].getOrigin().length2() < 1e-12f && std::fabs(u.childRel[0].getRotation().w()) > 1 - 1e-7f;
        // The test above accepts a centre within a millionth of a unit and a rotation whose w is
        // close to 1 or -1, as both signs mean no turn. The compound built for nothing is freed at
        // the end of this block; it does not own its children.
        if (single) {
            u.rootShape = u.shapes[0].get();
            u.compound = false;
        } else {
            u.rootShape = compound.get();
            u.compound = true;
            // Added after the children, so shapes[k] is still the shape of collider k.
            u.shapes.push_back(std::move(compound));
        }
        if (!u.object.get()) {
            // The mass and inertia given here last only until applyBodyState below sets the real
            // ones. There is no motion state, so writeBack reads poses from the body itself.
            btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, u.rootShape, btVector3(1, 1, 1));
            auto body = std::make_unique<btRigidBody>(info);
            body->setUserPointer(&u);
            // Without this flag Bullet would overwrite the body's gravity with the world's when it
            // is added, and useGravity = false would be lost.
            body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
            body->setWorldTransform(Bt(bodyPos, bodyRot));
            body->setInterpolationWorldTransform(body->getWorldTransform());
            rb.m_body = body.get();
            u.object = BulletObject(std::move(body));
        } else {
            u.object.get()->setCollisionShape(u.rootShape);
        }
        u.layer = rb.gameObject().layer;
        // Forced, because a new shape needs a new inertia even when no setting changed. It comes
        // before AddTo since Bullet files a body by its static flag on entry and the pair filter
        // reads the kinematic state.
        applyBodyState(u, true);
        u.object.AddTo(m_world.get());
        return;
    }

    if (u.kind == Kind::Trigger) u.colliders.erase(std::remove(u.colliders.begin(), u.colliders.end(), nullptr), u.colliders.end());
    Collider* c = u.colliders.empty() ? nullptr : u.colliders[0];
    if (!c) return;
    u.compound = u.colliders.size() > 1;
    if (u.compound) {
        // An object's triggers, each at its centre in the object's frame (they share its transform).
        auto compound = std::make_unique<btCompoundShape>(true, int(u.colliders.size()));
        u.minExtent = 1e9f;
        for (Collider* part : u.colliders) {
            Vec3 offset;
            btCollisionShape* shape = KeepShape(u, *part, offset);
            // The triggers share one transform, so a child needs just its offset; setUnitPose
            // gives the object's rotation to the whole compound.
            btTransform rel = Bt(offset, Quat::identity());
            compound->addChildShape(rel, shape);
            u.childRel.push_back(rel);
        }
        u.rootShape = compound.get();
        u.shapes.push_back(std::move(compound));
    } else {
        Vec3 offset;
        u.minExtent = 1e9f;
        u.rootShape = KeepShape(u, *c, offset);
    }
    if (!u.object.get()) {
        auto obj = std::make_unique<btCollisionObject>();
        obj->setUserPointer(&u);
        u.object = BulletObject(std::move(obj));
    }
    btCollisionObject* o = u.object.get();
    o->setCollisionShape(u.rootShape);
    // The three mode flags are cleared before the right ones are set, and the remaining flags are
    // kept as Bullet has them.
    int flags = o->getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                                           btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (u.kind == Kind::Static) {
        flags |= btCollisionObject::CF_STATIC_OBJECT;
    } else {
        // Triggers and the capsule mover move by their transforms; they must never sleep.
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        if (u.kind == Kind::Trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        o->forceActivationState(DISABLE_DEACTIVATION);
    }
    o->setCollisionFlags(flags);
    o->setFriction(u.kind == Kind::Controller ? 0.0f : Clamp01(c->friction));
    o->setRestitution(Clamp01(c->bounciness));
    u.layer = c->gameObject().layer;
    // The pose is set while the object is still outside the world, so it enters with bounds in the
    // right place. The layer above has to be current as well, because the filter reads it when the
    // first pairs form.
    setUnitPose(u, true);
    u.object.AddTo(m_world.get());
}

// Carries the Rigidbody's settings over to the Bullet body. lookAt calls it at every sync without
// force, and rebuildUnit calls it with force after a change of shape.
void PhysicsWorld::applyBodyState(PhysicsUnit& u, bool force)
{
    Rigidbody& rb = *u.body;
    btRigidBody* b = u.object.rigid();
    PhysicsUnit::BodyState s;
    s.kinematic = rb.isKinematic;
    s.mass = rb.mass;
    s.drag = rb.drag;
    s.angularDrag = rb.angularDrag;
    s.useGravity = rb.useGravity;
    s.ccd = rb.collisionDetectionMode;
    s.constraints = rb.constraints;
    s.gravity = m_gravity;
    // This return does more than save time: the code below ends by waking the body, so running it
    // on every sync would keep resting bodies from falling asleep.
    if (!force && u.stateApplied && s == u.state) return;
    // Kind and mass are the settings that need the body out of the world; drag, gravity,
    // constraints and the rest can be changed in place.
    bool modeChanged = !u.stateApplied || s.kinematic != u.state.kinematic || s.mass != u.state.mass;
    bool wasKinematic = u.stateApplied && u.state.kinematic;
    u.state = s;
    u.stateApplied = true;

    // Read before the removal below, to know whether the body has to go back in. During a rebuild
    // it is already out, and rebuildUnit adds it afterwards.
    bool inWorld = u.object.inWorld();
    if (modeChanged || force) {
        u.object.Remove();
        if (s.kinematic) {
            // Bullet takes a mass of zero to mean static and sets that flag itself, so the next
            // line removes it again and sets the kinematic one.
            b->setMassProps(0, btVector3(0, 0, 0));
            b->setCollisionFlags((b->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) | btCollisionObject::CF_KINEMATIC_OBJECT);
            b->setLinearVelocity(btVector3(0, 0, 0));
            b->setAngularVelocity(btVector3(0, 0, 0));
            b->forceActivationState(DISABLE_DEACTIVATION);
        } else {
            float mass = rb.mass;
            if (!(std::isfinite(mass) && mass > 0)) {
                Log::Warning("object '" + rb.gameObject().name + "': Rigidbody mass " + Str(mass) + " is not positive; using 1");
                mass = 1;
            }
            btVector3 inertia(0, 0, 0);
            // A compound without children has no extent to work out an inertia from. A body
            // without colliders gets a tenth of its mass on each axis instead, so a mass of 2
            // gives 0.2 and the body can still be turned.
            bool empty = u.compound && static_cast<btCompoundShape*>(u.rootShape)->getNumChildShapes() == 0;
            if (u.rootShape && !empty)
                u.rootShape->calculateLocalInertia(mass, inertia);
            else
                inertia = btVector3(1, 1, 1) * (0.1f * mass);
            b->setCollisionFlags(b->getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT));
            b->setMassProps(mass, inertia);
            // The inverse inertia in world space is derived from the mass properties, and Step
            // uses it for angular impulses, so it has to be refreshed after them.
            b->updateInertiaTensor();
            // Bullet gives a kinematic body a velocity from the way it was moved. It is cleared
            // here so that the body starts its free motion from rest.
            if (wasKinematic) {
                b->setLinearVelocity(btVector3(0, 0, 0));
                b->setAngularVelocity(btVector3(0, 0, 0));
            }
            // The forced call is needed because an ordinary change of state does not take a body
            // out of DISABLE_DEACTIVATION, which it was given while kinematic.
            b->forceActivationState(ACTIVE_TAG);
            b->setDeactivationTime(0);
        }
        b->setInterpolationWorldTransform(b->getWorldTransform());
        if (inWorld || force) {
            // A body that changes kind leaves its old pairs behind.
            if (inWorld) u.object.AddTo(m_world.get());
        }
    }
    b->setGravity(s.useGravity && !s.kinematic ? Bt(m_gravity) : btVector3(0, 0, 0));
    // Drag as scenes mean it (v /= 1 + drag*dt per step), as Bullet's per-second damping factor.
    float dt = Time::fixedDeltaTime() > 0 ? Time::fixedDeltaTime() : 0.02f;
    // Bullet multiplies the velocity by (1 - d)^dt in a step, so d is chosen to make that equal 1
    // / (1 + drag * dt). For drag 1 and dt 0.02, d is 1 - 1.02^-50, about 0.63, and one step keeps
    // 1 / 1.02, about 0.98, of the velocity. Zero, negative and NaN drag give no damping.
    auto damping = [dt](float drag) {
        if (!(drag > 0)) return 0.0f;
        return Clamp01(1.0f - std::pow(1.0f + drag * dt, -1.0f / dt));
    };
    b->setDamping(damping(s.drag), damping(s.angularDrag));
    if (s.ccd != CollisionDetectionMode::Discrete && !s.kinematic) {
        // A body that moves further than half its smallest extent in one step is swept with a
        // sphere that fits inside it, so it does not pass through thin walls. With an extent of
        // 0.1 the sweep starts beyond 0.05 and uses a radius of 0.08. A threshold of zero, as
        // below, turns the sweep off.
        b->setCcdMotionThreshold(u.minExtent * 0.5f);
        b->setCcdSweptSphereRadius(u.minExtent * 0.8f);
    } else {
        b->setCcdMotionThreshold(0);
        b->setCcdSweptSphereRadius(0);
    }
    int k = s.constraints;
    // A factor of 0 stops forces and contacts from changing the velocity along that axis, and 1
    // leaves it free.
    b->setLinearFactor(btVector3((k & FreezePositionX) ? 0 : 1, (k & FreezePositionY) ? 0 : 1, (k & FreezePositionZ) ? 0 : 1));
    b->setAngularFactor(btVector3((k & FreezeRotationX) ? 0 : 1, (k & FreezeRotationY) ? 0 : 1, (k & FreezeRotationZ) ? 0 : 1));
    // A Bullet body has one friction and one restitution for its whole compound, so the first
    // collider's values stand for all of them.
    Collider* first = nullptr;
    for (Collider* c : u.colliders)
        if (c) {
            first = c;
            break;
        }
    b->setFriction(first ? Clamp01(first->friction) : 0.6f);
    b->setRestitution(first ? Clamp01(first->bounciness) : 0.0f);
    if (!s.kinematic) b->activate(true);
}

// Copies the transform of the unit's owner to its Bullet object. With teleport the move carries no
// speed; without it a kinematic body keeps its previous pose as well, and Bullet works out from
// the two how fast it moved and how hard it pushes others.
void PhysicsWorld::setUnitPose(PhysicsUnit& u, bool teleport)
{
    btCollisionObject* o = u.object.get();
    if (!o) return;
    btTransform t;
    if (u.kind == PhysicsUnit::Kind::Body) {
        // Collider offsets are already in the body's shape, so the body's own transform is the
        // whole pose.
        Transform& tr = u.body->transform();
        t = Bt(tr.position(), tr.rotation());
    } else {
        Collider* c = nullptr;
        for (Collider* x : u.colliders)
            if (x) {
                c = x;
                break;
            }
        if (!c) return;
        Transform& tr = c->transform();
        // The offset below uses the scale the shape was built with, so shape and position agree
        // even if the scale has changed since.
        Quat rot = tr.rotation();
        // A compound of an object's triggers has each one's centre in its children.
        Vec3 offset = u.compound ? Vec3{} : Scale(c->localCenter(), u.scales.empty() ? Vec3::one() : u.scales[0]);
        if (u.kind == PhysicsUnit::Kind::Controller)
            t = Bt(tr.position() + rot * offset, Quat::identity());   // the capsule stays upright
        else
            t = Bt(tr.position() + rot * offset, rot);
    }
    o->setWorldTransform(t);
    if (teleport) o->setInterpolationWorldTransform(t);
    // World::updateAabbs passes over all but rigid bodies, so without this call queries and pairs
    // would go on using the old place.
    if (u.object.inWorld()) m_world->updateSingleAabb(o);
    u.exactBox = false;
    // A box turned by quarter turns has a rotation matrix of zeros and ones, and its world bounds
    // are then the box itself, not just an outline around it. A turn of 45 degrees gives entries
    // near 0.707 and fails the test. Body units are left out because the step moves them without
    // coming through here.
    if (u.kind != PhysicsUnit::Kind::Body && u.rootShape && u.rootShape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
        const btMatrix3x3& m = t.getBasis();
        bool axisAligned = true;
        for (int r = 0; r < 3 && axisAligned; ++r)
            for (int c = 0; c < 3; ++c) {
                float v = std::fabs(float(m[r][c]));
                if (v > 1e-6f && v < 1 - 1e-6f) {
                    axisAligned = false;
                    break;
                }
            }
        if (axisAligned) {
            u.rootShape->getAabb(t, u.boxMin, u.boxMax);
            u.exactBox = true;
        }
    }
}

// Bullet keeps the answer it got when a pair formed, so every object leaves and enters again to
// have the filter asked anew. The records of overlaps are not touched: a trigger pair still
// allowed and still overlapping goes on with stays and gets no second enter.
void PhysicsWorld::refilterAll()
{
    for (auto& u : m_units)
        if (u && u->object.inWorld()) {
            u->object.Remove();
            u->object.AddTo(m_world.get());
        }
}

// Sorts the units for the sync. A static unit with a single box goes into a flat list with a copy
// of its values, which syncPoses can check without the full look; the others, bodies included, are
// looked at every time. The lists hold raw unit pointers, so whatever creates, destroys or
// rebuilds a unit must clear m_unitsIndexed.
void PhysicsWorld::indexUnits()
{
    using Kind = PhysicsUnit::Kind;
    m_unitsIndexed = true;
    m_quietBoxes.clear();
    m_otherUnits.clear();
    m_bodyUnits.clear();
    for (auto& up : m_units) {
        PhysicsUnit* u = up.get();
        if (!u) continue;
        if (u->kind == Kind::Body) m_bodyUnits.push_back(u);
        const Collider* c = u->colliders.size() == 1 ? u->colliders[0] : nullptr;
        if (u->kind == Kind::Static && !u->rebuild && c && u->params.size() == 1 && !c->isController() &&
            c->shape() == ColliderShape::Box && u->params[0].shape == ColliderShape::Box) {
            const ShapeParams& p = u->params[0];
            m_quietBoxes.push_back({static_cast<const BoxCollider*>(c), &c->gameObject(), u, p.center, p.size, p.friction,
                                    p.bounciness, u->layer, p.trigger});
        } else {
            m_otherUnits.push_back(u);
        }
    }
}

// One unit's closer look: changed values rebuild it, a moved transform places it again.
void PhysicsWorld::lookAt(PhysicsUnit& unit, std::vector<Collider*>& replace)
{
    using Kind = PhysicsUnit::Kind;
    PhysicsUnit* u = &unit;
    bool rebuild = u->rebuild;
    bool moved = false;
    for (size_t k = 0; k < u->colliders.size(); ++k) {
        Collider* c = u->colliders[k];
        // A collider that left since the last build; the rebuild closes the gap.
        if (!c) {
            rebuild = true;
            continue;
        }
        ShapeParams p = ParamsOf(*c);
        if (k < u->params.size() && !(p == u->params[k])) {
            // Switching isTrigger changes the kind of unit the collider belongs in, which a
            // rebuild cannot do. The caller detaches it after its loop and the flush places it
            // anew.
            if (p.trigger != u->params[k].trigger) replace.push_back(c);
            rebuild = true;
        }
        Transform& tr = c->transform();
        if (tr.hasChanged) {
            moved = true;
            // The scale is part of the shape itself, so a changed one needs a rebuild, while a
            // plain move needs just a new pose.
            if (k < u->scales.size() && !(tr.lossyScale() == u->scales[k])) rebuild = true;
            // A body's child that moved relative to the body changes the compound.
            if (u->kind == Kind::Body && !u->compound && &tr != &u->body->transform()) rebuild = true;
            // In a compound, a child that moved has its place updated without a rebuild. When the
            // whole body moved, the child's pose relative to it comes out the same within the
            // tolerance below, and the compound is left alone.
            if (u->kind == Kind::Body && u->compound && &tr != &u->body->transform() && !rebuild && k < u->childRel.size()) {
                Transform& bt = u->body->transform();
                Quat inv = bt.rotation().inverse();
                Quat rot = tr.rotation();
                Vec3 pos = tr.position() + rot * Scale(c->localCenter(), u->scales[k]);
                btTransform rel = Bt(inv * (pos - bt.position()), inv * rot);
                const btTransform& old = u->childRel[k];
                // The tolerance is 0.00001 units for the position. For the rotation the size of
                // the dot product is compared with 1, as a quaternion and its negative describe
                // the same turn.
                if ((rel.getOrigin() - old.getOrigin()).length2() > 1e-10f ||
                    std::fabs(std::fabs(rel.getRotation().dot(old.getRotation())) - 1.0f) > 1e-7f) {
                    u->childRel[k] = rel;
                    static_cast<btCompoundShape*>(u->rootShape)->updateChildTransform(int(k), rel, true);
                }
            }
        }
    }
    // A body's unit takes the layer of the body's object, whatever layers its child colliders are
    // on. Other units use their first collider's, or keep the old one when that has gone.
    int layer = u->kind == Kind::Body ? u->body->gameObject().layer : (u->colliders.empty() || !u->colliders[0] ? u->layer : u->colliders[0]->gameObject().layer);
    if (layer != u->layer) {
        u->layer = layer;
        // Leaving and entering again makes Bullet ask the filter about every pair with the new
        // layer.
        if (u->object.inWorld()) {
            u->object.Remove();
            u->object.AddTo(m_world.get());
        }
    }
    if (u->kind == Kind::Body) {
        Transform& bt = u->body->transform();
        if (bt.hasChanged) moved = true;
        if (rebuild) {
            rebuildUnit(*u);
            moved = true;
        } else {
            applyBodyState(*u, false);
        }
        if (moved) {
            bool kinematic = u->body->isKinematic;
            // A dynamic body moved by hand is teleported and woken, so it does not gain speed from
            // the jump and does not hang in the air asleep. A kinematic one is moved without
            // teleport, so that it pushes what it meets.
            setUnitPose(*u, !kinematic);
            if (!kinematic) u->object.get()->activate(true);
        }
    } else if (rebuild) {
        rebuildUnit(*u);
    } else if (moved) {
        setUnitPose(*u, u->kind == Kind::Static);
    }
}

// Finds what the game changed since the last sync and passes it to Bullet. The order is settings,
// then a look at each unit that may have changed, then clearing the change flags, and last the
// colliders that need another unit.
void PhysicsWorld::syncPoses()
{
    const auto& settings = GetSettings();
    if (settings.version != m_matrixVersion || !(settings.gravity == m_gravity)) {
        m_matrixVersion = settings.version;
        // Bodies take up the new gravity in lookAt, where applyBodyState compares it with the
        // gravity they were last given.
        m_gravity = settings.gravity;
        m_world->setGravity(Bt(m_gravity));
        refilterAll();
    }
    if (!m_unitsIndexed) indexUnits();
    std::vector<Collider*> replace;
    std::vector<PhysicsUnit*>& looked = m_syncLooked; // kept from step to step: no allocation
    looked.clear();
    m_quietLooked.clear();
    for (size_t i = 0; i < m_quietBoxes.size(); ++i) {
        const QuietBox& q = m_quietBoxes[i];
        const BoxCollider& c = *q.collider;
        // Compares the live collider with the values of the last look. A box with all of these
        // unchanged costs no more than this test.
        if (!q.object->transform().hasChanged && q.object->layer == q.layer && c.center == q.center && c.size == q.size &&
            c.friction == q.friction && c.bounciness == q.bounciness && c.isTrigger == q.trigger)
            continue;
        m_quietLooked.push_back(i);
        looked.push_back(q.unit);
    }
    for (PhysicsUnit* u : m_otherUnits) looked.push_back(u);
    // Runs on a list of its own: a rebuild in here marks the index as out of date but does not
    // touch the lists, and lookAt destroys no unit.
    for (PhysicsUnit* u : looked) lookAt(*u, replace);
    // A quiet box looked at is built from its collider's values now (a rebuild redoes the index anyway).
    for (size_t i : m_quietLooked) {
        QuietBox& q = m_quietBoxes[i];
        // Without exactly one snapshot there is nothing to copy back, so the whole index is made
        // again.
        if (q.unit->params.size() != 1) {
            m_unitsIndexed = false;
            continue;
        }
        const ShapeParams& p = q.unit->params[0];
        q.center = p.center;
        q.size = p.size;
        q.friction = p.friction;
        q.bounciness = p.bounciness;
        q.trigger = p.trigger;
        q.layer = q.unit->layer;
    }
    // The units passed over above had nothing changed to clear. The flags go only now that every
    // unit has been looked at: two units can share a transform.
    for (PhysicsUnit* u : looked) {
        for (Collider* c : u->colliders)
            if (c) c->transform().hasChanged = false;
        if (u->body) u->body->transform().hasChanged = false;
    }
    // Left until the loops over the units are done, because detach sends exits to game code and
    // can destroy units that those loops still point to.
    for (Collider* c : replace) {
        detach(c);
        m_structureDirty = true;
    }
    FlushStructure();
}

// The flush comes first so that components switched on since the last step have units to sync.
// syncPoses then flushes again for the triggers it has taken out.
void PhysicsWorld::SyncTransforms()
{
    FlushStructure();
    syncPoses();
}

// ---------------------------------------------------------------------------------------------
// The step

void PhysicsWorld::Step(float dt)
{
    if (dt <= 0) return;
    SyncTransforms();
    // The flush at the end of the sync can create or destroy units, so the list of bodies may be
    // out of date again.
    if (!m_unitsIndexed) indexUnits();
    for (PhysicsUnit* u : m_bodyUnits) {
        Rigidbody& rb = *u->body;
        btRigidBody* b = u->object.rigid();
        if (!rb.isKinematic) {
            bool push = rb.m_force.sqrLength() > 0 || rb.m_torque.sqrLength() > 0 || rb.m_impulse.sqrLength() > 0 ||
                        rb.m_angularImpulse.sqrLength() > 0;
            // Set velocities go in before the impulses, so an impulse given in the same frame adds
            // to the new velocity and is not overwritten by it.
            if (rb.m_velocitySet) b->setLinearVelocity(Bt(rb.m_velocity));
            if (rb.m_angularVelocitySet) b->setAngularVelocity(Bt(rb.m_angularVelocity));
            if (push || rb.m_velocitySet || rb.m_angularVelocitySet) b->activate(true);
            // The linear impulse is added as it stands, without a division by the mass, so
            // m_impulse has to hold a change of velocity. The angular one goes through the inverse
            // inertia here.
            b->setLinearVelocity(b->getLinearVelocity() + Bt(rb.m_impulse));
            b->setAngularVelocity(b->getAngularVelocity() + b->getInvInertiaTensorWorld() * Bt(rb.m_angularImpulse));
            b->applyCentralForce(Bt(rb.m_force));
            b->applyTorque(Bt(rb.m_torque));
            // Comes after the forces and velocities, so a request to sleep wins over the
            // activation above.
            if (rb.m_wake < 0) b->setActivationState(ISLAND_SLEEPING);
        }
        // Cleared for kinematic bodies too, so forces collected while kinematic do not burst out
        // when the body is set free.
        rb.m_velocitySet = rb.m_angularVelocitySet = false;
        rb.m_force = rb.m_torque = rb.m_impulse = rb.m_angularImpulse = {};
        rb.m_wake = 0;
        // Taken after the impulses and before the solver, because contacts change the velocity
        // during the step and collision messages report the speed of the approach.
        u->preStepVelocity = Gh(b->getLinearVelocity());
    }
    // With zero substeps Bullet takes a single step of exactly dt and keeps no left-over time for
    // the next call.
    m_world->stepSimulation(dt, 0, dt);
    // Poses and velocities are written before any message is sent, so handlers see the world as it
    // is after the step.
    writeBack();
    processContacts();
}

// Copies the results of the step into the components. Velocities are read for every body, while
// the transform is written just for dynamic bodies that are awake, so resting and kinematic ones
// keep theirs untouched.
void PhysicsWorld::writeBack()
{
    if (!m_unitsIndexed) indexUnits();
    for (PhysicsUnit* u : m_bodyUnits) {
        Rigidbody& rb = *u->body;
        btRigidBody* b = u->object.rigid();
        rb.m_velocity = Gh(b->getLinearVelocity());
        rb.m_angularVelocity = Gh(b->getAngularVelocity());
        if (rb.isKinematic || !b->isActive()) continue;
        const btTransform& t = b->getWorldTransform();
        Transform& tr = rb.transform();
        tr.setPositionAndRotation(Gh(t.getOrigin()), Gh(t.getRotation()));
        // The flag is cleared because this move came from the step and not from the game. Left
        // set, the next sync would take it for a move by hand, teleport the body and wake it each
        // time. The children are cleared for the same reason.
        tr.hasChanged = false;
        for (Collider* c : u->colliders)
            if (c) c->transform().hasChanged = false;
    }
}

// Decides whether two units may form a pair, by these tests in order: not the same body, layers
// that collide, and then something that moves on at least one side.
bool PhysicsWorld::PairAllowed(const PhysicsUnit& a, const PhysicsUnit& b) const
{
    using Kind = PhysicsUnit::Kind;
    // Keeps a trigger from reporting its own body. An empty id matches nothing, so two static
    // units are not taken for one body.
    if (a.bodyId && a.bodyId == b.bodyId) return false;
    const auto& s = GetSettings();
    if (!(s.collides[a.layer & 31] & (1u << (b.layer & 31)))) return false;
    bool trigA = a.kind == Kind::Trigger, trigB = b.kind == Kind::Trigger;
    // For a trigger any body will do, kinematic ones and the controller included, and the other
    // side may be a trigger as well.
    if (trigA || trigB) return a.hasBody || b.hasBody;
    // Solid units need a dynamic body on one side. The controller therefore forms no pair with
    // walls or floors, and neither does a kinematic body.
    bool dynA = a.kind == Kind::Body && a.body && !a.state.kinematic;
    bool dynB = b.kind == Kind::Body && b.body && !b.state.kinematic;
    return dynA || dynB;
}

// Turns Bullet's contact manifolds into messages. It gathers this step's touching pairs, compares
// them with the pairs remembered from earlier steps to list the events, brings the memory up to
// date, and then delivers. Everything is recorded before the first handler runs, so handlers can
// switch or destroy objects.
void PhysicsWorld::processContacts()
{
    using Kind = PhysicsUnit::Kind;
    // Every list here is kept from step to step, so a step of resting contacts allocates nothing.
    m_contactCount = 0;
    std::vector<std::pair<uint64_t, TriggerPair>>& triggers = m_stepTriggers;
    triggers.clear();
    ContactAcc* last = nullptr;
    // Points of one manifold mostly belong to one pair, so the last entry is tried before the
    // search. The search stops at m_contactCount, since entries past it are left over from earlier
    // steps.
    auto accFor = [&](uint64_t key) -> ContactAcc* {
        if (last && last->key == key) return last;
        for (size_t i = 0; i < m_contactCount; ++i)
            if (m_contacts[i].key == key) return &m_contacts[i];
        return nullptr;
    };
    int n = m_dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = m_dispatcher->getManifoldByIndexInternal(i);
        int np = m->getNumContacts();
        if (np == 0) continue;
        PhysicsUnit* u0 = UnitOf(m->getBody0());
        PhysicsUnit* u1 = UnitOf(m->getBody1());
        if (!u0 || !u1) continue;
        bool trigger = u0->kind == Kind::Trigger || u1->kind == Kind::Trigger;
        for (int k = 0; k < np; ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            // Bullet also keeps points that are close but not touching. A trigger needs a real
            // overlap, while solid colliders count up to 0.01 units apart, so a gap of 0.005 is a
            // contact for two solids and nothing for a trigger.
            if (pt.getDistance() > (trigger ? 0.0f : 0.01f)) continue;
            // A unit can hold several colliders, so the index of the part that was hit is used to
            // find which one it was.
            Collider* c0 = u0->colliderAt(pt.m_index0);
            Collider* c1 = u1->colliderAt(pt.m_index1);
            if (!c0 || !c1) continue;
            uint64_t key = PairKey(c0->id(), c1->id());
            if (trigger) {
                triggers.push_back({key, TriggerPair{c0, c1, c0->id(), c1->id()}});
                continue;
            }
            ContactAcc* acc = accFor(key);
            if (!acc) {
                // The list grows just when all its entries are in use. A reused entry has its
                // points cleared, which keeps their storage.
                if (m_contactCount == m_contacts.size()) m_contacts.emplace_back();
                acc = &m_contacts[m_contactCount++];
                acc->key = key;
                acc->a = c0;
                acc->b = c1;
                acc->ua = u0;
                acc->ub = u1;
                acc->points.clear();
                acc->impulse = {};
            }
            last = acc;
            // Another manifold may hold the same pair the other way round. The normal is then
            // flipped and the point taken from the other side, so all points of an entry are seen
            // from the same collider.
            bool swapped = acc->a != c0;
            Vec3 normal = Gh(pt.m_normalWorldOnB) * (swapped ? -1.0f : 1.0f);   // from b towards a
            Vec3 point = Gh(swapped ? pt.getPositionWorldOnB() : pt.getPositionWorldOnA());
            acc->points.push_back(ContactPoint{point, normal, float(pt.getDistance()), acc->a, acc->b});
            // Adds up the impulse along the contact normals; friction is not part of it.
            acc->impulse += normal * float(pt.getAppliedImpulse());
        }
    }
    // One entry per pair, the first seen (a pair can show in several manifolds).
    auto byKey = [](const auto& x, const auto& y) { return x.first < y.first; };
    // The sort is stable, so among entries with the same key the first one seen stays in front,
    // and that is the one unique keeps.
    std::stable_sort(triggers.begin(), triggers.end(), byKey);
    triggers.erase(std::unique(triggers.begin(), triggers.end(), [](const auto& x, const auto& y) { return x.first == y.first; }),
                   triggers.end());
    auto stepHasTrigger = [&](uint64_t key) {
        auto it = std::lower_bound(triggers.begin(), triggers.end(), std::pair<uint64_t, TriggerPair>{key, {}}, byKey);
        return it != triggers.end() && it->first == key;
    };

    std::vector<Event>& events = m_events;
    events.clear();
    if (triggers.empty() && m_triggerPairs.empty() && m_contactCount == 0 && m_collisionPairs.empty()) return;
    // New pairs are those not yet in the memory, so this has to run before the loop below records
    // them.
    for (auto& [key, p] : triggers)
        if (!m_triggerPairs.count(key)) events.push_back({Event::Enter, p, key});
    for (auto it = m_triggerPairs.begin(); it != m_triggerPairs.end();) {
        if (stepHasTrigger(it->first)) {
            ++it;
            continue;
        }
        events.push_back({Event::Exit, it->second, it->first});
        it = m_triggerPairs.erase(it);
    }
    // Each overlapping pair gets a stay, the new ones too. Recording them here also matters for
    // delivery, which drops an enter or stay whose key is no longer in m_triggerPairs.
    for (auto& [key, p] : triggers) {
        events.push_back({Event::Stay, p, key});
        m_triggerPairs.insert_or_assign(key, p);
    }

    // A pair is reported when its key was not in the map before. After this loop the map holds
    // every pair in contact, so it is larger than the contact count exactly when some pairs have
    // stopped touching, and the check below relies on that.
    for (size_t i = 0; i < m_contactCount; ++i) {
        const ContactAcc& acc = m_contacts[i];
        TriggerPair p{acc.a, acc.b, acc.a->id(), acc.b->id()};
        auto [it, fresh] = m_collisionPairs.insert_or_assign(acc.key, p);
        if (fresh) events.push_back({Event::Collide, p, acc.key});
    }
    // Pairs no longer touching are forgotten (so they report again when they next touch).
    if (m_collisionPairs.size() > m_contactCount)
        for (auto it = m_collisionPairs.begin(); it != m_collisionPairs.end();)
            it = accFor(it->first) ? std::next(it) : m_collisionPairs.erase(it);

    auto deliver = [](Collider* self, auto&& fn) {
        fn(self->gameObject());
        Rigidbody* rb = self->attachedRigidbody();
        if (rb && &rb->gameObject() != &self->gameObject()) fn(rb->gameObject());
    };
    // All enters go out before the exits, then the stays, and collisions come last, whatever order
    // the pairs were found in.
    deliverTriggers(Event::Enter);
    deliverTriggers(Event::Exit);
    deliverTriggers(Event::Stay);
    for (const Event& e : events) {
        const TriggerPair& p = e.pair;
        // A handler that ran earlier in this step may have destroyed either collider, so both are
        // resolved again before their pointers are used.
        if (Object::Resolve(p.ida) != p.a || Object::Resolve(p.idb) != p.b) continue;
        bool live = p.a->m_slot >= 0 && p.b->m_slot >= 0;
        switch (e.type) {
        case Event::Enter:
        case Event::Stay:
        case Event::Exit:
            break;
        case Event::Collide: {
            // The pair must still be in the memory as well: purgePairs drops it when a handler
            // takes one of the colliders out of the world.
            if (!live || !m_collisionPairs.count(e.key)) break;
            const ContactAcc* found = accFor(e.key);
            if (!found) break;
            const ContactAcc& acc = *found;
            Rigidbody* ra = p.a->attachedRigidbody();
            Rigidbody* rbb = p.b->attachedRigidbody();
            // Speeds from before the solver ran. Units that are not bodies, the controller among
            // them, count as standing still.
            Vec3 va = acc.ua->kind == Kind::Body ? acc.ua->preStepVelocity : Vec3{};
            Vec3 vb = acc.ub->kind == Kind::Body ? acc.ub->preStepVelocity : Vec3{};
            Collision forA;
            forA.collider = p.b;
            forA.rigidbody = rbb;
            forA.gameObject = &p.b->gameObject();
            forA.contacts = acc.points;
            forA.relativeVelocity = vb - va;
            forA.impulse = acc.impulse;
            Collision forB;
            forB.collider = p.a;
            forB.rigidbody = ra;
            forB.gameObject = &p.a->gameObject();
            forB.contacts.reserve(acc.points.size());
            // The second side gets the same points seen from its own collider: normals reversed
            // and the two colliders exchanged. The impulse below changes sign to match.
            for (const ContactPoint& cp : acc.points)
                forB.contacts.push_back(ContactPoint{cp.point, -cp.normal, cp.separation, p.b, p.a});
            forB.relativeVelocity = va - vb;
            forB.impulse = -acc.impulse;
            deliver(p.a, [&](GameObject& go) { Engine::SendCollisionEnter(go, forA); });
            // The first side's handlers may have destroyed the second collider, so it is checked
            // again before it gets its message.
            if (Object::Resolve(p.idb) == p.b)
                deliver(p.b, [&](GameObject& go) { Engine::SendCollisionEnter(go, forB); });
            break;
        }
        }
    }
}

// Trigger messages of one kind, grouped by the object that receives them (each in the order
// it first receives one): the receiver's components are looked up once a step, not once a
// pair, and its attached body once, so one object with thousands of trigger boxes in touch
// costs a step what its overlaps cost. Each pair is checked again when its turn comes.
void PhysicsWorld::deliverTriggers(int type)
{
    const std::vector<Event>& events = m_events;
    std::unordered_map<const GameObject*, Rigidbody*> bodies;
    // The attached body is looked up once for each object and kept for this call. The controller
    // has none, so its messages go to its own object alone.
    auto bodyOf = [&](Collider* c) -> Rigidbody* {
        if (c->isController()) return nullptr;
        auto [it, fresh] = bodies.try_emplace(&c->gameObject(), nullptr);
        if (fresh) it->second = c->attachedRigidbody();
        return it->second;
    };
    struct Due {
        size_t event;
        bool toB; // the pair's b receives it (the other is a)
    };
    std::vector<GameObject*> receivers;
    std::vector<std::vector<Due>> groups;
    std::unordered_map<const GameObject*, size_t> groupOf;
    auto add = [&](GameObject& go, Due d) {
        // Maps each receiver to its place in receivers and groups; a new one gets the next free
        // number, and that keeps receivers in the order they first appear.
        auto [it, fresh] = groupOf.try_emplace(&go, receivers.size());
        if (fresh) {
            receivers.push_back(&go);
            groups.emplace_back();
        }
        groups[it->second].push_back(d);
    };
    for (size_t i = 0; i < events.size(); ++i) {
        if (events[i].type != type) continue;
        // Each event is filed for both sides, a first. One event can reach four objects: each
        // collider's own and each one's body object.
        for (bool toB : {false, true}) {
            Collider* self = toB ? events[i].pair.b : events[i].pair.a;
            if (Object::Resolve(toB ? events[i].pair.idb : events[i].pair.ida) != self) continue;
            add(self->gameObject(), {i, toB});
            Rigidbody* rb = bodyOf(self);
            if (rb && &rb->gameObject() != &self->gameObject()) add(rb->gameObject(), {i, toB});
        }
    }
    const Engine::TriggerMoment moment = type == Event::Enter ? Engine::TriggerMoment::Enter
                                         : type == Event::Stay ? Engine::TriggerMoment::Stay
                                                               : Engine::TriggerMoment::Exit;
    for (size_t g = 0; g < receivers.size(); ++g) {
        const std::vector<Due>& due = groups[g];
        // The other collider is worked out when its turn comes, because an earlier handler in the
        // same round may have ended the pair; a null result stands for a message that is no longer
        // due.
        Engine::SendTriggerMoments(*receivers[g], moment, due.size(), [&](size_t k) -> Collider* {
            const Event& e = events[due[k].event];
            const TriggerPair& p = e.pair;
            if (Object::Resolve(p.ida) != p.a || Object::Resolve(p.idb) != p.b) return nullptr;
            // Enters and stays only while the pair is still in touch; exits always.
            if (type != Event::Exit && (p.a->m_slot < 0 || p.b->m_slot < 0 || !m_triggerPairs.count(e.key))) return nullptr;
            // The receiver is told about the other side, so the entry filed for b gets a.
            return due[k].toB ? p.a : p.b;
        });
    }
}

} // namespace gh
