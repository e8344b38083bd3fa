// Ray, sphere and overlap queries, and the capsule mover's collide-and-slide.
#include <algorithm>
#include <cmath>

#include "PhysicsWorld.h"

#include <BulletCollision/BroadphaseCollision/btBroadphaseProxy.h>
#include <LinearMath/btAabbUtil2.h>
#include "engine/core/Time.h"

namespace gh {

namespace {

btVector3 Bt(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 Gh(const btVector3& v) { return {float(v.x()), float(v.y()), float(v.z())}; }

// The & 31 keeps the shift within the mask's 32 bits, since shifting a 32-bit value by 32 or more
// is undefined. A layer of 33 therefore tests bit 1.
bool LayerIn(uint32_t mask, int layer) { return (mask >> (layer & 31)) & 1u; }

// Unit-level filter shared by the queries: triggers only when asked, layers by mask.
// Bodies are checked per collider in the hit callback (their parts may sit on other layers).
bool QueryWants(const btCollisionObject* o, uint32_t mask, bool triggers)
{
    // Objects without a unit record are skipped by every query, because nothing could map a hit on
    // them back to a collider.
    PhysicsUnit* u = PhysicsWorld::UnitOf(o);
    if (!u) return false;
    if (u->kind == PhysicsUnit::Kind::Trigger && !triggers) return false;
    if (u->kind != PhysicsUnit::Kind::Body && !LayerIn(mask, u->layer)) return false;
    return true;
}

// The per-collider half of the filter, run once a hit has been traced to a collider. It repeats
// the layer test because QueryWants lets bodies through on any layer, and it takes the null that
// colliderAt can return. A collider whose isController() holds passes even with isTrigger set and
// triggers unwanted.
bool ColliderWanted(const Collider* c, uint32_t mask, bool triggers)
{
    if (!c) return false;
    if (c->isTrigger && !triggers && !c->isController()) return false;
    return LayerIn(mask, c->gameObject().layer);
}

// Collects ray hits by two routes that both end in record(): exact boxes are solved in
// needsCollision during the broadphase walk, other shapes go through Bullet's narrow phase into
// addSingleResult. The caller must set from, to and length to match the ray given to rayTest, as
// points and distances are derived from them.
struct RayCallback : btCollisionWorld::RayResultCallback {
    uint32_t mask = 0;
    bool triggers = false;
    bool collectAll = false;
    btVector3 from, to;
    float length = 0;
    std::vector<RaycastHit> hits;

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!QueryWants(o, mask, triggers)) return false;
        PhysicsUnit* u = PhysicsWorld::UnitOf(o);
        if (!u->exactBox) return true;
        // Answered here; the general test is skipped.
        Collider* c = u->colliderAt(-1);
        // btRayAabb reads param as the farthest fraction still of interest and overwrites it with
        // the entry fraction, so a box beyond the closest hit so far is rejected. A ray starting
        // inside the box enters at 0, which the param > 0 test drops, the same rule
        // addSingleResult applies to other shapes.
        btScalar param = m_closestHitFraction;
        btVector3 normal;
        if (ColliderWanted(c, mask, triggers) && btRayAabb(from, to, u->boxMin, u->boxMax, param, normal) && param > 0)
            const_cast<RayCallback*>(this)->record(o, c, param, -normal);   // btRayAabb gives the inward normal
        // Returning false keeps Bullet from testing the box a second time, which would record it
        // twice when all hits are collected.
        return false;
    }
    void record(const btCollisionObject* o, Collider* c, btScalar fraction, const btVector3& normal)
    {
        RaycastHit h;
        h.collider = c;
        h.point = Gh(from.lerp(to, fraction));
        h.normal = Gh(normal.normalized());
        // The fraction runs from 0 to 1 along the ray, so 0.25 of a 40 unit ray is a distance of
        // 10.
        h.distance = float(fraction) * length;
        // When collecting, m_closestHitFraction is left alone. Lowering it would shorten the ray
        // and lose the colliders behind this one.
        if (collectAll) {
            hits.push_back(h);
            return;
        }
        // In closest-hit mode the list holds at most one entry. Each accepted hit replaces the
        // last and shortens the ray, so what survives is the nearest.
        hits.assign(1, h);
        m_collisionObject = o;
        m_closestHitFraction = fraction;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override
    {
        PhysicsUnit* u = PhysicsWorld::UnitOf(r.m_collisionObject);
        // For a compound shape Bullet passes the child's index in m_triangleIndex, which is the
        // index into the unit's colliders. For a mesh it is a real triangle number, but colliderAt
        // ignores the index for units that are not compound bodies.
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = u ? u->colliderAt(child) : nullptr;
        // Returning the unchanged fraction rejects the hit without shortening the ray, so
        // colliders behind an unwanted one are still found.
        if (!ColliderWanted(c, mask, triggers)) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // A ray that starts inside a solid does not see it (the player's own capsule, for one).
        if (r.m_hitFraction <= 0 || n.dot(to - from) > 0) return m_closestHitFraction;
        record(r.m_collisionObject, c, r.m_hitFraction, n);
        return m_closestHitFraction;
    }
};

// Keeps the closest hit of a convex sweep, in one of two modes. With moverLayer at 0 or more the
// layer matrix alone decides and triggers are ignored; with -1 the mask and triggers fields
// decide, as for rays. dir must be set whenever blockingOnly is on.
struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    const btCollisionObject* self = nullptr;
    uint32_t mask = 0xffffffffu;     // for queries
    int moverLayer = -1;             // for the capsule mover: the layer matrix decides
    bool triggers = false;
    bool blockingOnly = false;       // skip hits the motion slides away from
    btVector3 dir;
    const btCollisionObject* hitObject = nullptr;
    Collider* hitCollider = nullptr;
    btVector3 normal, point;

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == self) return false;
        PhysicsUnit* u = PhysicsWorld::UnitOf(o);
        if (!u) return false;
        if (moverLayer >= 0) {
            if (u->kind == PhysicsUnit::Kind::Trigger) return false;
            const auto& s = physics_detail::GetSettings();
            // Bodies are judged here by the unit's layer, not by each collider's own layer as
            // queries do. gatherNear and walkableAt apply the same rule, and the three must agree
            // or a move would be blocked by objects its other tests ignore.
            return (s.collides[moverLayer & 31] >> (u->layer & 31)) & 1u;
        }
        return QueryWants(o, mask, triggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override
    {
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // A normal at a right angle to the motion or pointing along it means the shape grazes or
        // leaves the surface. Were such hits kept, a capsule resting against a wall would be
        // stopped at fraction 0 while moving along it.
        if (blockingOnly && n.dot(dir) >= -1e-4f) return m_closestHitFraction;
        PhysicsUnit* u = PhysicsWorld::UnitOf(r.m_hitCollisionObject);
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = u ? u->colliderAt(child) : nullptr;
        // The mover skips the per-collider filter, so for it hitCollider may be null while
        // hitObject is set. Callers test hitObject to learn whether there was a hit.
        if (moverLayer < 0 && !ColliderWanted(c, mask, triggers)) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        hitObject = r.m_hitCollisionObject;
        hitCollider = c;
        normal = n.normalized();
        // Despite its name, Bullet gives this point in world space for convex sweeps, so it needs
        // no transform, unlike the normal above.
        point = r.m_hitPointLocal;
        return r.m_hitFraction;
    }
};

// Gathers the colliders that touch a probe object, each listed once. self must be the probe, since
// Bullet may report it as either side of a contact and the callback has to pick the other one.
struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* self = nullptr;
    uint32_t mask = 0;
    bool triggers = false;
    std::vector<Collider*> found;
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        return QueryWants(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask, triggers);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override
    {
        // Bullet also reports points that are near but still apart; a positive distance is such a
        // gap and does not count as overlap.
        if (cp.getDistance() > 0) return 0;
        bool firstIsSelf = w0->getCollisionObject() == self;
        const btCollisionObject* other = firstIsSelf ? w1->getCollisionObject() : w0->getCollisionObject();
        PhysicsUnit* u = PhysicsWorld::UnitOf(other);
        Collider* c = u ? u->colliderAt(firstIsSelf ? index1 : index0) : nullptr;
        // One collider can yield several contact points, so it is looked up before being added.
        // The scan is linear in the number found.
        if (ColliderWanted(c, mask, triggers) && std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
        return 0;
    }
};

// Pushes the capsule out of whatever it sinks into.
struct RecoverCallback : btCollisionWorld::ContactResultCallback {
    // Must be the capsule's own object: it is left out of the test and decides which way each
    // contact normal is turned.
    const btCollisionObject* self = nullptr;
    int layer = 0;
    // The summed-up result per world axis, zero when nothing overlaps. The caller moves the
    // capsule by it.
    btVector3 push{0, 0, 0};
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == self) return false;
        PhysicsUnit* u = PhysicsWorld::UnitOf(o);
        if (!u || u->kind == PhysicsUnit::Kind::Trigger) return false;
        // Moving bodies never push the capsule; they are pushed out of it by the solver.
        if (u->kind == PhysicsUnit::Kind::Body && !u->state.kinematic) return false;
        const auto& s = physics_detail::GetSettings();
        return (s.collides[layer & 31] >> (u->layer & 31)) & 1u;
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper*, int, int) override
    {
        float d = float(cp.getDistance());
        if (d >= 0) return 0;
        // Bullet's normal points from the second object towards the first. It is flipped when the
        // capsule is the second, so that n leads out of the obstacle either way.
        btVector3 n = cp.m_normalWorldOnB * (w0->getCollisionObject() == self ? 1.0f : -1.0f);
        // Keep the deepest push per direction rather than summing overlapping contacts.
        btVector3 want = n * -d;
        // Two contacts wanting (0.10, 0.02, 0) and (0.05, 0.03, 0) give a push of (0.10, 0.03, 0).
        // A sum would give (0.15, 0.05, 0) and throw the capsule clear of a floor made of several
        // touching pieces.
        for (int a = 0; a < 3; ++a) {
            if (want[a] > 0 && want[a] > push[a]) push[a] = want[a];
            if (want[a] < 0 && want[a] < push[a]) push[a] = want[a];
        }
        return 0;
    }
};

// True when the boxes lie more than gap apart on at least one axis. Boxes that just touch are not
// separated.
bool Separated(const btVector3& amin, const btVector3& amax, const btVector3& bmin, const btVector3& bmax, btScalar gap)
{
    for (int i = 0; i < 3; ++i)
        if (amin[i] > bmax[i] + gap || amax[i] < bmin[i] - gap) return true;
    return false;
}

// Guards the use of the gathered list: only bounds wholly within the gathered region, edges
// included, may rely on it.
bool Inside(const btVector3& min, const btVector3& max, const btVector3& outerMin, const btVector3& outerMax)
{
    for (int i = 0; i < 3; ++i)
        if (min[i] < outerMin[i] || max[i] > outerMax[i]) return false;
    return true;
}

// A convex cast reports a hit once the shapes come within a millimetre; an exact box
// farther than this from a sweep's bounds (its distance from the capsule all along the
// sweep is at least that) can never be hit by it. So the floor the capsule stands on,
// a few millimetres below, is left out of sweeps that go up or sideways.
constexpr btScalar kSweepReach = 0.002f;

} // namespace

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 dir, float maxDistance, RaycastHit* hit, uint32_t mask, bool triggers,
                           std::vector<RaycastHit>* all)
{
    // Colliders enabled since the last step are brought in first, so a query sees them at once.
    FlushStructure();
    Vec3 d = dir.normalized();
    // Written as a negated comparison so that a NaN distance is refused along with zero and
    // negative ones.
    if (d.sqrLength() == 0 || !(maxDistance > 0)) return false;
    // An infinite length would put the ray's end at infinity and make every fraction useless, so
    // it is cut to a finite one. cb.length below must get this same value.
    if (!std::isfinite(maxDistance)) maxDistance = 1e5f;
    RayCallback cb;
    cb.mask = mask;
    cb.triggers = triggers;
    cb.collectAll = all != nullptr;
    cb.from = Bt(origin);
    cb.to = Bt(origin + d * maxDistance);
    cb.length = maxDistance;
    m_world->rayTest(cb.from, cb.to, cb);
    // With a list given, hit is not written. Hits arrive in the order the broadphase visits
    // objects, hence the sort by distance. The caller's old list is replaced, also when nothing
    // was hit.
    if (all) {
        std::sort(cb.hits.begin(), cb.hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
        *all = std::move(cb.hits);
        return !all->empty();
    }
    if (cb.hits.empty()) return false;
    // hit may be null when the caller only wants to know whether something is in the way.
    if (hit) *hit = cb.hits[0];
    return true;
}

bool PhysicsWorld::SphereCast(Vec3 origin, float radius, Vec3 dir, float maxDistance, RaycastHit& hit, uint32_t mask, bool triggers)
{
    FlushStructure();
    Vec3 d = dir.normalized();
    if (d.sqrLength() == 0 || !(radius > 0) || !(maxDistance > 0)) return false;
    if (!std::isfinite(maxDistance)) maxDistance = 1e5f;
    btSphereShape sphere(radius);
    SweepCallback cb;
    cb.mask = mask;
    cb.triggers = triggers;
    cb.dir = Bt(d);
    // Surfaces the sphere already touches but moves away from are not reported.
    cb.blockingOnly = true;
    btTransform from(btQuaternion::getIdentity(), Bt(origin)), to(btQuaternion::getIdentity(), Bt(origin + d * maxDistance));
    m_world->convexSweepTest(&sphere, from, to, cb, 0);
    // hit is left untouched when the sweep finds nothing.
    if (!cb.hitObject) return false;
    hit.collider = cb.hitCollider;
    hit.point = Gh(cb.point);
    hit.normal = Gh(cb.normal);
    // This is how far the sphere's centre travels before contact, not the distance to the contact
    // point: a fraction of 0.25 over 8 units gives 2.
    hit.distance = float(cb.m_closestHitFraction) * maxDistance;
    return true;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vec3 center, float radius, uint32_t mask, bool triggers)
{
    FlushStructure();
    if (!(radius > 0)) return {};
    btSphereShape sphere(radius);
    // The probe is never added to the world. It only lends the sphere a pose for contactTest, and
    // both live on the stack for this one call.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(center)));
    OverlapCallback cb;
    cb.self = &probe;
    cb.mask = mask;
    cb.triggers = triggers;
    m_world->contactTest(&probe, cb);
    return cb.found;
}

// ---------------------------------------------------------------------------------------------
// The capsule mover

PhysicsWorld::Sweep PhysicsWorld::sweepCapsule(const btConvexShape& shape, const btCollisionObject* self, int layer, Vec3 from, Vec3 to)
{
    // The defaults, no hit and fraction 1, are also the answer for a motion shorter than about a
    // millionth of a unit, which has no usable direction.
    Sweep s;
    Vec3 d = to - from;
    if (d.sqrLength() < 1e-12f) return s;
    SweepCallback cb;
    cb.self = self;
    cb.moverLayer = layer;
    cb.blockingOnly = true;
    cb.dir = Bt(d);
    btTransform a(btQuaternion::getIdentity(), Bt(from)), b(btQuaternion::getIdentity(), Bt(to));
    btVector3 amin, amax, bmin, bmax;
    shape.getAabb(a, amin, amax);
    shape.getAabb(b, bmin, bmax);
    // The bounds at both ends are merged into one box. The capsule moves in a straight line
    // without turning, so this box covers the whole sweep.
    amin.setMin(bmin);
    amax.setMax(bmax);
    if (m_nearActive && Inside(amin, amax, m_nearMin, m_nearMax)) {
        // The same test the world's sweep makes, on the objects gathered for this move only.
        for (const NearObject& n : m_near) {
            // At fraction 0 the capsule is blocked where it stands, and no other object can be
            // nearer.
            if (cb.m_closestHitFraction == 0) break;
            if (Separated(amin, amax, n.min, n.max, n.exact ? kSweepReach : 0)) continue;
            // objectQuerySingle does not ask needsCollision, so layers, triggers and self must
            // already have been filtered by gatherNear. The shared callback carries the closest
            // fraction from one object to the next.
            btCollisionWorld::objectQuerySingle(&shape, a, b, n.object, n.object->getCollisionShape(), n.object->getWorldTransform(),
                                                cb, 0);
        }
    } else {
        m_world->convexSweepTest(&shape, a, b, cb, 0);
    }
    if (!cb.hitObject) return s;
    s.hit = true;
    s.fraction = float(cb.m_closestHitFraction);
    s.normal = Gh(cb.normal);
    s.point = Gh(cb.point);
    return s;
}

// Moves the capsule horizontally, turning what is left of the motion along each wall it meets, for
// at most four sweeps. Returns the reached position and adds CollisionSides to flags on any hit;
// it never clears flags.
Vec3 PhysicsWorld::slide(const btConvexShape& shape, const btCollisionObject* self, int layer, Vec3 pos, Vec3 move,
                         float skin, uint32_t& flags)
{
    Vec3 remaining = move;
    Vec3 firstNormal;
    for (int iter = 0; iter < 4; ++iter) {
        float len = remaining.length();
        if (len < 1e-5f) break;
        Sweep s = sweepCapsule(shape, self, layer, pos, pos + remaining);
        if (!s.hit) {
            pos += remaining;
            break;
        }
        Vec3 dir = remaining / len;
        // Stops a skin short of the contact so the next sweep does not start touching. Moving 0.4
        // with a hit at fraction 0.5 and a skin of 0.02 advances 0.18; within a skin of the wall
        // it does not advance at all.
        pos += dir * std::max(0.0f, s.fraction * len - skin);
        flags |= CollisionSides;
        // Walls and too-steep ground push sideways only: the horizontal move never climbs.
        Vec3 n{s.normal.x, 0, s.normal.z};
        n = n.normalized();
        // A straight up or down normal has no sideways part to slide along, so the motion ends
        // here.
        if (n.sqrLength() == 0) break;
        // The unused share is counted from the contact itself, so the skin held back above is not
        // added to the slide.
        Vec3 left = remaining * (1.0f - s.fraction);
        remaining = ProjectOnPlane(left, n);
        remaining.y = 0;
        // In a corner, do not slide back into the first wall.
        // Two upright walls meet in a vertical crease, along which there is no horizontal way on.
        if (iter > 0 && Dot(remaining, firstNormal) < 0) break;
        if (iter == 0) firstNormal = n;
    }
    return pos;
}

// Finds a free position by moving the capsule's real Bullet object to each trial pose, up to four
// times, as one push can lead into another obstacle. The object may be left a push behind the
// returned position, so the caller must set its final transform.
Vec3 PhysicsWorld::recover(const btCollisionObject& self, int layer, Vec3 pos)
{
    auto* obj = const_cast<btCollisionObject*>(&self);
    for (int iter = 0; iter < 4; ++iter) {
        obj->setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(pos)));
        RecoverCallback cb;
        cb.self = &self;
        cb.layer = layer;
        btVector3 min, max;
        obj->getCollisionShape()->getAabb(obj->getWorldTransform(), min, max);
        if (m_nearActive && Inside(min, max, m_nearMin, m_nearMax)) {
            // contactPairTest does not consult needsCollision, so the pushes flag stands in for
            // RecoverCallback's filter and has to follow the same rule.
            for (const NearObject& n : m_near)
                if (n.pushes && !Separated(min, max, n.min, n.max, 0)) m_world->contactPairTest(obj, n.object, cb);
        } else {
            m_world->contactTest(obj, cb);
        }
        // A push shorter than 0.0001 units counts as free.
        if (cb.push.length2() < 1e-8f) break;
        pos += Gh(cb.push) * 1.0f;
    }
    return pos;
}

// Fills m_near with the solid objects whose broadphase bounds meet the given box and remembers
// that box. It holds raw object pointers and copied bounds, so the list is good only while no
// object is moved, added or removed, that is, within one Move.
void PhysicsWorld::gatherNear(const btCollisionObject* self, int layer, const btVector3& min, const btVector3& max)
{
    struct Cb : btBroadphaseAabbCallback {
        const btCollisionObject* self = nullptr;
        int layer = 0;
        std::vector<NearObject>* out = nullptr;
        bool process(const btBroadphaseProxy* proxy) override
        {
            auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
            // Returning true continues the broadphase walk; here it means skip this object, not
            // accept it.
            if (o == self) return true;
            PhysicsUnit* u = PhysicsWorld::UnitOf(o);
            // What the capsule's sweeps collide with: solid objects on layers its own layer meets.
            if (!u || u->kind == PhysicsUnit::Kind::Trigger) return true;
            if (!((physics_detail::GetSettings().collides[layer & 31] >> (u->layer & 31)) & 1u)) return true;
            NearObject n;
            n.object = o;
            n.exact = u->exactBox;
            n.min = n.exact ? u->boxMin : proxy->m_aabbMin;
            n.max = n.exact ? u->boxMax : proxy->m_aabbMax;
            // Non-kinematic bodies stay in the list because sweeps are still blocked by them; only
            // recover passes them by.
            n.pushes = !(u->kind == PhysicsUnit::Kind::Body && !u->state.kinematic);
            out->push_back(n);
            return true;
        }
    } cb;
    cb.self = self;
    cb.layer = layer;
    cb.out = &m_near;
    m_near.clear();
    m_broadphase->aabbTest(min, max, cb);
    m_nearMin = min;
    m_nearMax = max;
}

// Tells whether the ground at a contact is flat enough to stand on, by a short ray down instead of
// the contact normal, which is slanted when the round capsule end rests on an edge.
bool PhysicsWorld::walkableAt(Vec3 point, Vec3 awayFrom, float cosLimit, const btCollisionObject* self, int layer)
{
    // Probe the surface just beyond the contact: a step's edge shows its flat top there, a slope itself.
    Vec3 out{point.x - awayFrom.x, 0, point.z - awayFrom.z};
    // When the contact is straight below awayFrom this is zero, and the ray simply goes down
    // through the contact.
    out = out.normalized();
    Vec3 start = point + out * 0.02f + Vec3{0, 0.05f, 0};
    // The ray spans 0.05 above to 0.10 below the contact: for a contact at height 0.30 it runs
    // from 0.35 to 0.20.
    Vec3 end = start - Vec3{0, 0.15f, 0};
    struct Cb : btCollisionWorld::ClosestRayResultCallback {
        using ClosestRayResultCallback::ClosestRayResultCallback;
        const btCollisionObject* self = nullptr;
        int layer = 0;
        bool needsCollision(btBroadphaseProxy* proxy) const override
        {
            auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (o == self) return false;
            PhysicsUnit* u = PhysicsWorld::UnitOf(o);
            if (!u || u->kind == PhysicsUnit::Kind::Trigger) return false;
            return (physics_detail::GetSettings().collides[layer & 31] >> (u->layer & 31)) & 1u;
        }
    } cb(Bt(start), Bt(end));
    cb.self = self;
    cb.layer = layer;
    m_world->rayTest(cb.m_rayFromWorld, cb.m_rayToWorld, cb);
    // Nothing under the probe means there is no surface to stand on.
    if (!cb.hasHit()) return false;
    return cb.m_hitNormalWorld.normalized().y() >= cosLimit;
}

// Moves the capsule in a fixed order: push out of overlaps, horizontal motion with a step attempt,
// then vertical motion. Inside, positions are those of the capsule's centre; the transform is
// written once at the end. Returns the collision flags, also kept in m_flags.
uint32_t PhysicsWorld::Move(CharacterController& cc, Vec3 motion)
{
    FlushStructure();
    Transform& tr = cc.transform();
    // Without a unit there is no capsule to collide with, so the transform takes the full motion
    // and reports no contacts.
    if (cc.m_slot < 0) {
        tr.setPosition(tr.position() + motion);
        cc.m_flags = 0;
        float dt = Time::deltaTime();
        cc.m_velocity = dt > 0 ? motion / dt : Vec3{};
        return 0;
    }
    PhysicsUnit& u = *m_units[size_t(cc.m_slot)];
    btCollisionObject* self = u.object.get();
    auto* shape = static_cast<btConvexShape*>(u.rootShape);
    int layer = cc.gameObject().layer;
    Vec3 scale = u.scales.empty() ? Vec3::one() : u.scales[0];
    // Rotation only swings the centre around the transform. The capsule itself stays upright, as
    // each pose here uses the identity rotation.
    Vec3 offset = tr.rotation() * Scale(cc.center, scale);
    Vec3 start = tr.position() + offset;
    // The working gap is a quarter of the clamped setting: a skinWidth of 0.08 keeps the capsule
    // 0.02 off surfaces.
    float skin = std::clamp(cc.skinWidth, 0.001f, 0.5f) * 0.25f;
    // A surface is walkable when its normal's y is at least this: about 0.707 for a limit of 45
    // degrees, lower for steeper limits.
    float cosLimit = std::cos(std::clamp(cc.slopeLimit, 0.0f, 90.0f) * kDeg2Rad);
    float stepOffset = std::max(cc.stepOffset, 0.0f);
    // Bullet's half height leaves out the round ends, so the radius is added to reach from the
    // centre to the feet.
    float halfHeight = static_cast<btCapsuleShape*>(shape)->getHalfHeight() + static_cast<btCapsuleShape*>(shape)->getRadius();

    // Too small a motion leaves the position alone and returns the flags of the last real move, so
    // a standing mover keeps its ground contact.
    if (motion.length() < cc.minMoveDistance) {
        cc.m_velocity = {};
        return cc.m_flags;
    }

    // Everything this move can reach: the capsule's bounds widened by the motion, the step
    // and the skin. A sweep or push that leaves this region asks the whole world instead.
    {
        Vec3 h{motion.x, 0, motion.z};
        float reach = h.length();
        float r = static_cast<btCapsuleShape*>(shape)->getRadius();
        // With a radius of 0.5, a horizontal motion of 0.1 and a skin of 0.02, the pad is 0.14 and
        // the region reaches 0.74 to each side.
        float pad = 0.1f + skin * 2;
        btVector3 lo = Bt(start) - btVector3(r + reach + pad, halfHeight + stepOffset + std::max(-motion.y, 0.0f) + pad, r + reach + pad);
        btVector3 hi = Bt(start) + btVector3(r + reach + pad, halfHeight + stepOffset + std::max(motion.y, 0.0f) + pad, r + reach + pad);
        gatherNear(self, layer, lo, hi);
    }
    // Turns the gathered list on for this call and off on leaving the scope, so a later sweep
    // cannot use pointers from an earlier move.
    struct NearScope {
        bool& active;
        explicit NearScope(bool& a) : active(a) { active = true; }
        ~NearScope() { active = false; }
    } nearScope(m_nearActive);

    uint32_t flags = 0;
    // Overlaps are cleared before any sweep, because a sweep that starts inside an obstacle can be
    // blocked at once.
    Vec3 pos = recover(*self, layer, start);
    Vec3 horizontal{motion.x, 0, motion.z};
    float vertical = motion.y;
    // How far below pos the step's settling sweep found the way free (-1: not known). A fall
    // shorter than that needs no sweep of its own: nothing is in the way.
    float freeBelow = -1;

    if (horizontal.sqrLength() > 1e-12f) {
        Vec3 result;
        bool accepted = false;
        if (stepOffset > 0) {
            // Rise by the step height, move, then settle back: low ledges pass under the capsule.
            uint32_t f = 0;
            // Flags of this attempt go to the local f and are merged only if the step is accepted;
            // otherwise the plain slide below starts afresh from pos.
            Sweep up = sweepCapsule(*shape, self, layer, pos, pos + Vec3{0, stepOffset, 0});
            // Under a low ceiling the rise is smaller: a step of 0.3 hit at fraction 0.5 with a
            // skin of 0.02 rises 0.13.
            float raised = up.hit ? std::max(0.0f, up.fraction * stepOffset - skin) : stepOffset;
            Vec3 p = slide(*shape, self, layer, pos + Vec3{0, raised, 0}, horizontal, skin, f);
            // Reaching two skins below the starting height lets the capsule find, and settle on,
            // ground it hovered just above.
            float drop = raised + skin * 2;
            Sweep down = sweepCapsule(*shape, self, layer, p, p - Vec3{0, drop, 0});
            if (down.hit) {
                Vec3 landed = p - Vec3{0, std::max(0.0f, down.fraction * drop - skin), 0};
                bool rose = landed.y > pos.y + 1e-3f;
                // Standing on what the capsule touched must not lift the feet by more than a step.
                float feet = pos.y - halfHeight;
                // With feet at 0, a step of 0.3 and a skin of 0.02, a contact above 0.34 is
                // refused.
                bool tooHigh = down.point.y > feet + stepOffset + skin * 2;
                bool walkable = !tooHigh && (down.normal.y >= cosLimit || walkableAt(down.point, landed, cosLimit, self, layer));
                // Ground that is level or lower is accepted however steep; only a gain in height
                // needs a walkable surface. This keeps the step from being used to climb steep
                // slopes.
                if (!rose || walkable) {
                    result = landed;
                    accepted = true;
                    flags |= f;
                    if (down.normal.y > 0.05f) flags |= CollisionBelow;
                    // After landing, the gap to the contact is one skin, or the whole distance
                    // found if that was less.
                    freeBelow = std::min(down.fraction * drop, skin);
                }
            } else {
                // No ground within reach: the rise is taken back in full, and the sweep has shown
                // two skins below that height to be free.
                result = p - Vec3{0, raised, 0};
                accepted = true;
                flags |= f;
                freeBelow = drop - raised;
            }
        }
        if (!accepted) {
            uint32_t f = 0;
            result = slide(*shape, self, layer, pos, horizontal, skin, f);
            flags |= f;
        }
        pos = result;
    }

    // Well inside the free way below (a millimetre to spare for the sweeps' own tolerance).
    constexpr float kFreeMargin = 1e-3f;
    // With 0.02 free, a fall of 0.015 is applied directly while one of 0.0195 gets its own sweep.
    // The initial -1 can never pass, so an unknown gap is always swept.
    if (vertical < 0 && -vertical + kFreeMargin < freeBelow) {
        pos += Vec3{0, vertical, 0};
    } else if (std::fabs(vertical) > 1e-6f) {
        Vec3 to = pos + Vec3{0, vertical, 0};
        Sweep s = sweepCapsule(*shape, self, layer, pos, to);
        if (s.hit) {
            // The last factor is the share of the motion that may be used: falling 0.5 with a hit
            // at 0.6 and a skin of 0.02 travels 0.28, a share of 0.56.
            pos += Vec3{0, vertical, 0} * (std::max(0.0f, s.fraction * std::fabs(vertical) - skin) / std::fabs(vertical));
            if (vertical < 0 && s.normal.y > 0.05f) flags |= CollisionBelow;
            if (vertical > 0 && s.normal.y < -0.05f) flags |= CollisionAbove;
            // Contacts whose normal is nearly horizontal count as walls, even though this motion
            // is vertical.
            if (std::fabs(s.normal.y) <= 0.05f) flags |= CollisionSides;
        } else {
            pos = to;
        }
    }

    // recover left the object at a trial pose, so the final one is set here. The bounds update
    // then lets queries made before the next step find the capsule in its new place.
    self->setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(pos)));
    self->setInterpolationWorldTransform(self->getWorldTransform());
    m_world->updateSingleAabb(self);
    tr.setPosition(pos - offset);
    // The Bullet object already holds this pose, so the transform is not left marked as changed.
    tr.hasChanged = false;
    cc.m_flags = flags;
    float dt = Time::deltaTime();
    // Measured from the actual displacement, so a blocked move reports less than was asked for,
    // and being pushed out of an overlap counts too. A zero time step gives zero instead of a
    // division by zero.
    cc.m_velocity = dt > 0 ? (pos - start) / dt : Vec3{};
    return flags;
}

} // namespace gh
