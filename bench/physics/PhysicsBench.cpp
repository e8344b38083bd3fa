// One physics step of a house-like world: 150 static boxes, 20 loose items, the
// player's capsule moved every step and 30 ray casts. Measured through the
// engine's physics module and, for comparison, with the same Bullet calls made
// directly. Each reports the median time of a step (median_us).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/physics/CharacterController.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "support/TestWorld.h"

namespace {

using gh::Vec3;

// Builds one world twice, in EngineHouse and in RawHouse, and times the same step on both. Boxes,
// item places, ray directions and the walk come from shared functions, so a change there reaches
// both sides alike. Each Step stamps the clock around three parts in a fixed order: the capsule's
// move, the rays, the simulation. BM_Step runs one world alone and reports the parts;
// BM_EngineVersusRaw alternates the two and reports their ratio. Step numbers must run on from 0,
// since the walk is a sum of small moves.
struct BoxDesc {
    Vec3 center, size;
};

// 5 x 5 rooms of 6 units: a floor, four walls and one piece of furniture each.
std::vector<BoxDesc> HouseBoxes()
{
    std::vector<BoxDesc> out;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) {
            // Room centres lie at -12, -6, 0, 6 and 12 on both axes; 25 rooms of six boxes make
            // the 150.
            float x = (float(i) - 2) * 6, z = (float(j) - 2) * 6;
            // One unit thick and centred at -0.5, the floor has its top at y = 0, where walls and
            // furniture stand.
            out.push_back({{x, -0.5f, z}, {6, 1, 6}});
            out.push_back({{x - 2.9f, 1.5f, z}, {0.2f, 3, 6}});
            out.push_back({{x + 2.9f, 1.5f, z}, {0.2f, 3, 2}});   // a doorway's worth shorter
            out.push_back({{x, 1.5f, z - 2.9f}, {6, 3, 0.2f}});
            out.push_back({{x, 1.5f, z + 2.9f}, {2, 3, 0.2f}});
            out.push_back({{x + 1.5f, 0.4f, z + 1.5f}, {1.2f, 0.8f, 0.6f}});
        }
    return out;
}

std::vector<Vec3> ItemPlaces()
{
    std::vector<Vec3> out;
    // Item 7 starts at (-1.2, 0.9, 2.3). Neighbours are 0.6 apart in x or 0.4 in y, more than
    // their size of 0.3, so none overlap at the start, and all drop to the floor from there.
    for (int k = 0; k < 20; ++k) out.push_back({-2.4f + float(k % 5) * 0.6f, 0.5f + float(k / 5) * 0.4f, 2.0f + float(k % 3) * 0.3f});
    return out;
}

Vec3 RayDir(int k)
{
    // Steps of 0.7 radians take 30 rays round more than three turns. The slope before normalizing
    // runs from -0.2 to -0.02, so each ray points a little downwards.
    float a = float(k) * 0.7f;
    return Vec3{std::cos(a), -0.2f + 0.02f * float(k % 10), std::sin(a)}.normalized();
}

// A circle of radius 1.5 around (-0.5, -0.5) at 3 units per second, starting at kStart;
// the capsule meets the loose items now and then but no wall.
constexpr float kStartX = -0.5f, kStartZ = -2.0f;
Vec3 Walk(int step)
{
    float a = float(step) * 0.04f;
    // Each step goes 0.06 units and turns by 0.04 radians, which gives the radius 0.06 / 0.04 =
    // 1.5 and a full circle in about 157 steps. The constant 0.2 downwards holds the capsule to
    // the floor.
    return Vec3{std::cos(a), 0, std::sin(a)} * (3.0f * 0.02f) + Vec3{0, -10 * 0.02f, 0};
}

double Median(std::vector<double>& v)
{
    if (v.empty()) return 0;
    // Reorders the caller's samples, which is enough to find the middle one without a full sort.
    // With an even count it is the upper of the two: the third smallest of four.
    std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// Medians of the three parts of a step: moving the capsule, the rays, the simulation.
struct Parts {
    std::vector<double> move, rays, sim;
    using Clock = std::chrono::steady_clock;
    static double Us(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::micro>(b - a).count(); }
    void Add(Clock::time_point t0, Clock::time_point tMove, Clock::time_point tRays, Clock::time_point t1)
    {
        move.push_back(Us(t0, tMove));
        rays.push_back(Us(tMove, tRays));
        sim.push_back(Us(tRays, t1));
    }
    // The three medians are taken separately, so they need not add up to median_us.
    void Report(benchmark::State& state)
    {
        state.counters["move_us"] = Median(move);
        state.counters["rays_us"] = Median(rays);
        state.counters["sim_us"] = Median(sim);
    }
};

using Clock = std::chrono::steady_clock;
// Plain stamps, so that subtracting and storing them happens outside the timed span.
struct StepTimes {
    Clock::time_point t0, tMove, tRays, t1;
};

// The world through the engine's physics module.
class EngineHouse {
public:
    EngineHouse()
    {
        gh::RegisterPhysicsComponents();
        gh::InstallPhysics(m_world.engine());
        for (const BoxDesc& b : HouseBoxes()) {
            gh::GameObject* go = m_world.Create("Wall");
            go->transform().setPosition(b.center);
            go->AddComponent<gh::BoxCollider>()->size = b.size;
        }
        for (Vec3 p : ItemPlaces()) {
            gh::GameObject* go = m_world.Create("Item");
            go->transform().setPosition(p);
            go->AddComponent<gh::BoxCollider>()->size = {0.3f, 0.3f, 0.3f};
            auto* rb = go->AddComponent<gh::Rigidbody>();
            rb->collisionDetectionMode = gh::CollisionDetectionMode::Continuous;
            m_items.push_back(rb);
        }
        m_player = m_world.Create("Player");
        m_player->transform().setPosition({kStartX, 0.1f, kStartZ});
        m_cc = m_player->AddComponent<gh::CharacterController>();
        // With the object at y = 0.1 the capsule's centre is at 1.1, the height RawHouse starts
        // from.
        m_cc->center = {0, 1, 0};
        m_world.Step(0.02f);
        m_physics = gh::PhysicsWorld::Current();
    }
    StepTimes Step(int step)
    {
        // Pushes one item every 25 steps, in turn: item 0 at step 0, item 1 at step 25, item 0
        // again at step 500. This keeps the items from all coming to rest, and it is done before
        // the clock starts.
        if (step % 25 == 0) m_items[size_t(step / 25) % m_items.size()]->AddForce({1, 4, 0.5f}, gh::ForceMode::VelocityChange);
        StepTimes t;
        t.t0 = Clock::now();
        m_cc->Move(Walk(step));
        t.tMove = Clock::now();
        Vec3 eye = m_player->transform().position() + Vec3{0, 1.6f, 0};
        for (int k = 0; k < 30; ++k) {
            gh::RaycastHit hit;
            // Ray lengths cycle through 1.75, 3.75, 5.75 and 7.75. Adding up the hits gives the
            // results a use, so the casts can't be optimized away.
            hits += gh::Physics::Raycast(eye, RayDir(k), 1.75f + float(k % 4) * 2, hit);
        }
        t.tRays = Clock::now();
        // Steps the physics world alone; a step of m_world would add the rest of the engine's
        // frame.
        m_physics->Step(0.02f);
        t.t1 = Clock::now();
        return t;
    }
    int hits = 0;

private:
    grimhold::test::TestWorld m_world;
    std::vector<gh::Rigidbody*> m_items;
    gh::GameObject* m_player = nullptr;
    gh::CharacterController* m_cc = nullptr;
    gh::PhysicsWorld* m_physics = nullptr;
};

// The same world and the same kinds of calls straight on Bullet: a step, 30 closest-hit
// rays, and the capsule moved with a penetration check and the four sweeps of a step-up move.
class RawHouse {
public:
    // Bullet takes half extents, so 0.15 is an item of 0.3. The capsule's 1.0 is the distance
    // between its sphere centres, which makes it 2 high in all.
    RawHouse() : m_dispatcher(&m_config), m_world(&m_dispatcher, &m_broadphase, &m_solver, &m_config), m_itemShape({0.15f, 0.15f, 0.15f}), m_capsule(0.5f, 1.0f)
    {
        m_world.setGravity({0, -9.81f, 0});
        for (const BoxDesc& b : HouseBoxes()) {
            m_shapes.push_back(std::make_unique<btBoxShape>(btVector3(b.size.x, b.size.y, b.size.z) * 0.5f));
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(m_shapes.back().get());
            o->setWorldTransform(btTransform(btQuaternion::getIdentity(), {b.center.x, b.center.y, b.center.z}));
            // Static boxes are masked against each other, so touching walls and floors form no
            // pairs.
            m_world.addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter, btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
            m_objects.push_back(std::move(o));
        }
        for (Vec3 p : ItemPlaces()) {
            btVector3 inertia;
            m_itemShape.calculateLocalInertia(1, inertia);
            auto body = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(1, nullptr, &m_itemShape, inertia));
            body->setWorldTransform(btTransform(btQuaternion::getIdentity(), {p.x, p.y, p.z}));
            // The swept test starts once an item moves more than 0.075 in a step, 3.75 units per
            // second at 0.02 s. A fresh push from rest, about 4 units per second, is enough.
            body->setCcdMotionThreshold(0.075f);
            body->setCcdSweptSphereRadius(0.12f);
            m_world.addRigidBody(body.get());
            // The plain pointer is taken before the move below empties body.
            m_items.push_back(body.get());
            m_objects.push_back(std::move(body));
        }
        m_mover.setCollisionShape(&m_capsule);
        m_mover.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
        m_mover.forceActivationState(DISABLE_DEACTIVATION);
        m_pos = btVector3(kStartX, 1.1f, kStartZ);
        m_mover.setWorldTransform(btTransform(btQuaternion::getIdentity(), m_pos));
        m_world.addCollisionObject(&m_mover, btBroadphaseProxy::KinematicFilter, btBroadphaseProxy::AllFilter);
        // Zero substeps makes Bullet take one step of exactly the time given, with no splitting or
        // interpolation. The engine's world gets its first step untimed as well.
        m_world.stepSimulation(0.02f, 0, 0.02f);
    }
    // m_objects and m_mover are declared after m_world and so are destroyed before it; taken out
    // here, they leave no dangling pointers for the world's own destructor.
    ~RawHouse()
    {
        m_world.removeCollisionObject(&m_mover);
        for (auto& o : m_objects) m_world.removeCollisionObject(o.get());
    }
    StepTimes Step(int step)
    {
        if (step % 25 == 0) {
            btRigidBody* b = m_items[size_t(step / 25) % m_items.size()];
            // A sleeping body would ignore the new velocity.
            b->activate(true);
            b->setLinearVelocity(b->getLinearVelocity() + btVector3(1, 4, 0.5f));
        }
        StepTimes t;
        t.t0 = Clock::now();
        Vec3 m = Walk(step);
        Touch touch;
        m_world.contactTest(&m_mover, touch);
        // Up 0.3, across, down 0.3, then the fall: each sweep starts where the last one ended,
        // which carries the capsule over low edges.
        btVector3 p = sweep(m_pos, m_pos + btVector3(0, 0.3f, 0));
        p = sweep(p, p + btVector3(m.x, 0, m.z));
        p = sweep(p, p - btVector3(0, 0.3f, 0));
        m_pos = sweep(p, p + btVector3(0, m.y, 0));
        m_mover.setWorldTransform(btTransform(btQuaternion::getIdentity(), m_pos));
        // The transform was set by hand, so the broadphase box is refreshed before the rays use
        // it.
        m_world.updateSingleAabb(&m_mover);
        t.tMove = Clock::now();
        btVector3 eye = m_pos + btVector3(0, 0.6f, 0);
        for (int k = 0; k < 30; ++k) {
            Vec3 d = RayDir(k) * (1.75f + float(k % 4) * 2);
            btCollisionWorld::ClosestRayResultCallback cb(eye, eye + btVector3(d.x, d.y, d.z));
            m_world.rayTest(cb.m_rayFromWorld, cb.m_rayToWorld, cb);
            hits += cb.hasHit();
        }
        t.tRays = Clock::now();
        m_world.stepSimulation(0.02f, 0, 0.02f);
        t.t1 = Clock::now();
        return t;
    }
    int hits = 0;

private:
    struct Sweep : btCollisionWorld::ClosestConvexResultCallback {
        using ClosestConvexResultCallback::ClosestConvexResultCallback;
        const btCollisionObject* self = nullptr;
        // Replaces Bullet's filter by group: everything counts except the capsule's own object,
        // which each sweep starts inside.
        bool needsCollision(btBroadphaseProxy* p) const override { return p->m_clientObject != self; }
    };
    struct Touch : btCollisionWorld::ContactResultCallback {
        // The contacts are dropped; only the cost of finding them matters.
        btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper*, int, int, const btCollisionObjectWrapper*, int, int) override { return 0; }
    };
    btVector3 sweep(btVector3 from, btVector3 to)
    {
        Sweep cb(from, to);
        cb.self = &m_mover;
        m_world.convexSweepTest(&m_capsule, btTransform(btQuaternion::getIdentity(), from), btTransform(btQuaternion::getIdentity(), to), cb, 0);
        // A hit at fraction 0.5 of the 0.3 lift gives a rise of 0.15. The capsule stops there and
        // does not slide along what it met.
        return cb.hasHit() ? from.lerp(to, cb.m_closestHitFraction) : to;
    }

    // Declared before m_world because it keeps pointers to these four, which must outlive it.
    btDefaultCollisionConfiguration m_config;
    btCollisionDispatcher m_dispatcher;
    btDbvtBroadphase m_broadphase;
    btSequentialImpulseConstraintSolver m_solver;
    btDiscreteDynamicsWorld m_world;
    btBoxShape m_itemShape;
    btCapsuleShape m_capsule;
    // Owns the box shapes; the collision objects hold plain pointers to them.
    std::vector<std::unique_ptr<btCollisionShape>> m_shapes;
    std::vector<std::unique_ptr<btCollisionObject>> m_objects;
    std::vector<btRigidBody*> m_items;
    btCollisionObject m_mover;
    btVector3 m_pos;
};

template <class House>
void BM_Step(benchmark::State& state)
{
    House house;
    std::vector<double> times;
    Parts parts;
    int step = 0;
    for (auto _ : state) {
        StepTimes t = house.Step(step++);
        // Covers t0 to t1 only, while the time the framework prints also includes the pushes and
        // this bookkeeping.
        times.push_back(Parts::Us(t.t0, t.t1));
        parts.Add(t.t0, t.tMove, t.tRays, t.t1);
    }
    benchmark::DoNotOptimize(house.hits);
    state.counters["median_us"] = Median(times);
    parts.Report(state);
}
BENCHMARK_TEMPLATE(BM_Step, EngineHouse)->Name("BM_EngineStep")->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Step, RawHouse)->Name("BM_RawBulletStep")->Unit(benchmark::kMicrosecond);

// Both worlds stepped in turn, so a busy machine slows both alike: ratio = engine / raw medians.
void BM_EngineVersusRaw(benchmark::State& state)
{
    EngineHouse engine;
    RawHouse raw;
    std::vector<double> e, r;
    int step = 0;
    for (auto _ : state) {
        // Both get the same step number, so walk and pushes match within each pair of samples.
        StepTimes a = engine.Step(step);
        StepTimes b = raw.Step(step);
        ++step;
        e.push_back(Parts::Us(a.t0, a.t1));
        r.push_back(Parts::Us(b.t0, b.t1));
    }
    benchmark::DoNotOptimize(engine.hits + raw.hits);
    double me = Median(e), mr = Median(r);
    state.counters["engine_median_us"] = me;
    state.counters["raw_median_us"] = mr;
    // Medians of 30 and 20 us give 1.5; a raw median of zero reports 0 instead of dividing.
    state.counters["ratio"] = mr > 0 ? me / mr : 0;
}
BENCHMARK(BM_EngineVersusRaw)->Unit(benchmark::kMicrosecond);

} // namespace
