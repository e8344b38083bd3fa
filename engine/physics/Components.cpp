// The physics components' own methods, the Physics facade, registration and installation.
#include <cmath>

#include "PhysicsWorld.h"
#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/ProjectSettings.h"

namespace gh {

using physics_detail::GetSettings;

namespace {
// Connects the physics components and the static Physics calls to the current PhysicsWorld.
// Enabling a collider or body hands it to the world, disabling or destroying it takes it out,
// while forces and torques first add up in the body's own fields. Gravity, the layer matrix and
// the query options live in the one Settings object behind GetSettings(). World() serves the calls
// where missing physics deserves a notice and warns once, and only while an engine exists; the
// others ask PhysicsWorld::Current() and quietly do nothing without one.
PhysicsWorld* World()
{
    PhysicsWorld* w = PhysicsWorld::Current();
    static bool warned = false;
    if (!w && !warned && Engine::Current()) {
        warned = true;
        Log::Warning("Physics is not installed in this engine; colliders and bodies do nothing");
    }
    return w;
}

// UseGlobal reads the setting at each call, so a change holds from the next query on. A value
// other than Collide or UseGlobal leaves triggers out.
bool HitTriggers(QueryTriggerInteraction q)
{
    return q == QueryTriggerInteraction::Collide || (q == QueryTriggerInteraction::UseGlobal && GetSettings().queriesHitTriggers);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Colliders

Rigidbody* Collider::attachedRigidbody() const
{
    // The controller's capsule moves itself, so it belongs to no body even under a parent that has
    // one.
    if (isController()) return nullptr;
    // The nearest usable body wins, starting with the collider's own object. A disabled or dying
    // body is passed over, so the collider can fall to one further up or count as static.
    for (const Transform* t = &transform(); t; t = t->parent())
        for (auto& comp : t->gameObject().components())
            if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && !rb->destroyRequested() && rb->isActiveAndEnabled())
                return rb;
    return nullptr;
}

Vec3 Collider::worldCenter() const { return transform().TransformPoint(localCenter()); }

void Collider::OnEnable()
{
    if (PhysicsWorld* w = World()) w->ColliderEnabled(this);
}

void Collider::OnDisable()
{
    // Asks for the world without the warning: with no world there is nothing to leave.
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->ColliderDisabled(this);
}

void Collider::OnDestroy() { OnDisable(); }

// ---------------------------------------------------------------------------------------------
// Rigidbody

Vec3 Rigidbody::velocity() const { return m_velocitySet ? m_velocity : m_body ? Vec3{float(m_body->getLinearVelocity().x()), float(m_body->getLinearVelocity().y()), float(m_body->getLinearVelocity().z())} : m_velocity; }

void Rigidbody::setVelocity(Vec3 v)
{
    // The stored value and its flag make velocity() return the new speed at once, even before a
    // Bullet body exists. The last argument tells the world which speed is meant: false for
    // linear, true for angular.
    m_velocity = v;
    m_velocitySet = true;
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->BodySetVelocity(this, v, false);
}

Vec3 Rigidbody::angularVelocity() const
{
    if (m_angularVelocitySet || !m_body) return m_angularVelocity;
    const btVector3& w = m_body->getAngularVelocity();
    return {float(w.x()), float(w.y()), float(w.z())};
}

void Rigidbody::setAngularVelocity(Vec3 w)
{
    m_angularVelocity = w;
    m_angularVelocitySet = true;
    if (PhysicsWorld* pw = PhysicsWorld::Current()) pw->BodySetVelocity(this, w, true);
}

void Rigidbody::AddForce(Vec3 force, ForceMode mode)
{
    if (isKinematic) return;
    // One test covers all three components, since a NaN or infinity in any of them makes the sum
    // non-finite. Finite values so large that their sum overflows are refused too.
    if (!std::isfinite(force.x + force.y + force.z)) {
        Log::Warning("object '" + gameObject().name + "': AddForce with a non-finite force; ignored");
        return;
    }
    float m = mass > 0 ? mass : 1.0f;
    // m_force gathers force, but m_impulse gathers change of velocity, with the mass already
    // divided out. With mass 2 and an input of 10, Force adds 10 and Acceleration 20 to m_force;
    // Impulse adds 5 and VelocityChange 10 to m_impulse. A mass of zero or less counts as 1.
    switch (mode) {
    case ForceMode::Force: m_force += force; break;
    case ForceMode::Acceleration: m_force += force * m; break;
    case ForceMode::Impulse: m_impulse += force / m; break;
    case ForceMode::VelocityChange: m_impulse += force; break;
    }
    m_wake = 1;
}

void Rigidbody::AddTorque(Vec3 torque, ForceMode mode)
{
    if (isKinematic) return;
    if (!std::isfinite(torque.x + torque.y + torque.z)) {
        Log::Warning("object '" + gameObject().name + "': AddTorque with a non-finite torque; ignored");
        return;
    }
    // Unlike m_impulse above, m_angularImpulse keeps a true impulse: the Impulse mode is stored
    // undivided, and it is the mass-independent modes that are scaled.
    switch (mode) {
    case ForceMode::Force: m_torque += torque; break;
    case ForceMode::Impulse: m_angularImpulse += torque; break;
    case ForceMode::Acceleration:
    case ForceMode::VelocityChange:
        // Mass-independent: scale by the inertia so the body's own resistance drops out.
        if (m_body) {
            const btVector3& inv = m_body->getInvInertiaDiagLocal();
            // Takes one factor for all axes from the root mean square of the inverse inertias.
            // Inverses of 0.5 each give length2 0.75, a mean of 0.25, a root of 0.5 and so a
            // factor of 2. A body with zero inverse inertia gets 1 instead of a division by zero.
            float i = inv.length() > 0 ? 1.0f / float(std::sqrt(inv.length2() / 3.0)) : 1.0f;
            if (mode == ForceMode::Acceleration) m_torque += torque * i; else m_angularImpulse += torque * i;
        } else {
            // Without a Bullet body the inertia is unknown, so the torque is taken unscaled.
            if (mode == ForceMode::Acceleration) m_torque += torque; else m_angularImpulse += torque;
        }
        break;
    }
    m_wake = 1;
}

void Rigidbody::AddForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode)
{
    AddForce(force, mode);
    // The lever arm starts at the object's position, so a force applied exactly there adds no
    // torque. A force of 10 along Y applied 2 units out along X adds a torque of 20 about Z.
    Vec3 arm = worldPoint - transform().position();
    AddTorque(Cross(arm, force), mode);
}

void Rigidbody::WakeUp()
{
    m_wake = 1;
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->BodyWake(this, true);
}

void Rigidbody::Sleep()
{
    // Overwrites a wake request left by an earlier AddForce or WakeUp; of these calls the last one
    // decides m_wake.
    m_wake = -1;
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->BodyWake(this, false);
}

// Only Bullet's fully asleep state counts. A kinematic body, or one without a Bullet object, is
// reported awake.
bool Rigidbody::IsSleeping() const { return m_body && !isKinematic && m_body->getActivationState() == ISLAND_SLEEPING; }

void Rigidbody::MovePosition(Vec3 p) { transform().setPosition(p); }
void Rigidbody::MoveRotation(Quat q) { transform().setRotation(q); }

void Rigidbody::OnEnable()
{
    if (PhysicsWorld* w = World()) w->BodyEnabled(this);
}

void Rigidbody::OnDisable()
{
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->BodyDisabled(this);
}

void Rigidbody::OnDestroy() { OnDisable(); }

// ---------------------------------------------------------------------------------------------
// CharacterController

uint32_t CharacterController::Move(Vec3 motion)
{
    // Returns no contacts but leaves m_flags alone, so isGrounded() still answers from the last
    // real move.
    if (!isActiveAndEnabled()) return 0;
    if (!std::isfinite(motion.x + motion.y + motion.z)) {
        Log::Warning("object '" + gameObject().name + "': CharacterController.Move with a non-finite motion; ignored");
        return m_flags;
    }
    if (PhysicsWorld* w = World()) return w->Move(*this, motion);
    // Without a world the object still moves, passing through everything and touching nothing.
    transform().setPosition(transform().position() + motion);
    return 0;
}

bool CharacterController::SimpleMove(Vec3 speed)
{
    float dt = Time::deltaTime();
    // The Y of `speed` is dropped. Gravity adds one frame's fall from rest and no falling speed
    // builds up between calls: at 0.02 s and -9.81 the drop is 0.0039 units each time.
    Move(Vec3{speed.x, 0, speed.z} * dt + GetSettings().gravity * dt * dt);
    return isGrounded();
}

// ---------------------------------------------------------------------------------------------
// Physics facade

bool Physics::Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit, uint32_t layerMask,
                      QueryTriggerInteraction triggers)
{
    PhysicsWorld* w = PhysicsWorld::Current();
    // The world's Raycast fills a single hit or a list; this call passes no list, RaycastAll no
    // single hit. Without a world the result is false and `hit` stays as it was.
    return w && w->Raycast(origin, direction, maxDistance, &hit, physics_detail::ResolveMask(layerMask), HitTriggers(triggers), nullptr);
}

bool Physics::Raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask, QueryTriggerInteraction triggers)
{
    RaycastHit hit;
    return Raycast(origin, direction, maxDistance, hit, layerMask, triggers);
}

bool Physics::Linecast(Vec3 start, Vec3 end, RaycastHit& hit, uint32_t layerMask, QueryTriggerInteraction triggers)
{
    Vec3 d = end - start;
    float len = d.length();
    // Points this close give no usable direction, and the division below could be by zero.
    if (len < 1e-6f) return false;
    return Raycast(start, d / len, len, hit, layerMask, triggers);
}

bool Physics::Linecast(Vec3 start, Vec3 end, uint32_t layerMask, QueryTriggerInteraction triggers)
{
    RaycastHit hit;
    return Linecast(start, end, hit, layerMask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask,
                                            QueryTriggerInteraction triggers)
{
    std::vector<RaycastHit> hits;
    if (PhysicsWorld* w = PhysicsWorld::Current())
        w->Raycast(origin, direction, maxDistance, nullptr, physics_detail::ResolveMask(layerMask), HitTriggers(triggers), &hits);
    return hits;
}

bool Physics::SphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit, float maxDistance, uint32_t layerMask,
                         QueryTriggerInteraction triggers)
{
    PhysicsWorld* w = PhysicsWorld::Current();
    return w && w->SphereCast(origin, radius, direction, maxDistance, hit, physics_detail::ResolveMask(layerMask), HitTriggers(triggers));
}

std::vector<Collider*> Physics::OverlapSphere(Vec3 center, float radius, uint32_t layerMask, QueryTriggerInteraction triggers)
{
    PhysicsWorld* w = PhysicsWorld::Current();
    return w ? w->OverlapSphere(center, radius, physics_detail::ResolveMask(layerMask), HitTriggers(triggers)) : std::vector<Collider*>{};
}

void Physics::SyncTransforms()
{
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->SyncTransforms();
}

void Physics::IgnoreLayerCollision(int a, int b, bool ignore)
{
    if (a < 0 || a >= 32 || b < 0 || b >= 32) {
        Log::Warning("Physics.IgnoreLayerCollision: layer " + Str(a < 0 || a >= 32 ? a : b) + " is not in 0..31; ignored");
        return;
    }
    // Each pair is kept in both layers' rows, so either may be asked: ignoring 3 and 8 clears bit
    // 8 of row 3 and bit 3 of row 8. Changing one row alone would make the answer depend on the
    // order of the arguments.
    auto& s = GetSettings();
    if (ignore) {
        s.collides[a] &= ~(1u << b);
        s.collides[b] &= ~(1u << a);
    } else {
        s.collides[a] |= 1u << b;
        s.collides[b] |= 1u << a;
    }
    ++s.version;
}

bool Physics::GetIgnoreLayerCollision(int a, int b)
{
    if (a < 0 || a >= 32 || b < 0 || b >= 32) return false;
    return !(GetSettings().collides[a] & (1u << b));
}

Vec3 Physics::gravity() { return GetSettings().gravity; }
void Physics::setGravity(Vec3 g) { GetSettings().gravity = g; }
bool Physics::queriesHitTriggers() { return GetSettings().queriesHitTriggers; }
void Physics::setQueriesHitTriggers(bool hit) { GetSettings().queriesHitTriggers = hit; }

void Physics::LoadSettings()
{
    auto& s = GetSettings();
    // Resetting to defaults would also reset the version, so it is carried over and raised; a
    // reload then never falls back to a number already used. Changes made at run time to gravity,
    // layers or query options are lost here.
    uint32_t version = s.version;
    s = physics_detail::Settings{};
    s.version = version + 1;
    const nlohmann::json& section = ProjectSettings::Section("physics");
    // A layer may be given by index or by name; -1 stands for anything unusable, such as 32 or
    // 3.5.
    auto layerOf = [](const nlohmann::json& v) -> int {
        int l = -1;
        if (v.is_number_integer()) return GetWhole(v, l) && l >= 0 && l < 32 ? l : -1;
        if (v.is_string()) return Layers::NameToLayer(v.get<std::string>());
        return -1;
    };
    int grab = Layers::NameToLayer("GrabObjects");
    // The mere presence of the key turns this default off, so an empty list lets held items
    // collide. The loop includes the layer itself: held items also ignore each other.
    if (!section.is_object() || !section.contains("ignoreLayerCollisions")) {
        // Without a matrix in the project, a held item touches nothing.
        if (grab >= 0)
            for (int l = 0; l < 32; ++l) IgnoreLayerCollision(grab, l, true);
    }
    // Must come after the default above, which also applies to a project with no physics section.
    if (!section.is_object()) return;
    if (section.contains("gravity")) {
        const auto& g = section["gravity"];
        Vec3 v;
        // The numbers are read into a temporary, so a bad third one cannot leave gravity half
        // changed.
        if (g.is_array() && g.size() == 3 && GetFinite(g[0], v.x) && GetFinite(g[1], v.y) && GetFinite(g[2], v.z))
            s.gravity = v;
        else
            Log::Warning("project settings, physics: \"gravity\" is not three numbers; using (0, -9.81, 0)");
    }
    if (section.contains("ignoreLayerCollisions")) {
        const auto& list = section["ignoreLayerCollisions"];
        if (!list.is_array()) {
            Log::Warning("project settings, physics: \"ignoreLayerCollisions\" is not a list of layer pairs; ignored");
        } else {
            for (const auto& pair : list) {
                int a = pair.is_array() && pair.size() == 2 ? layerOf(pair[0]) : -1;
                int b = pair.is_array() && pair.size() == 2 ? layerOf(pair[1]) : -1;
                // A bad entry costs only itself; the pairs around it still apply.
                if (a < 0 || b < 0) {
                    Log::Warning("project settings, physics: \"ignoreLayerCollisions\" entry " + pair.dump() + " does not name two known layers; skipped");
                    continue;
                }
                IgnoreLayerCollision(a, b, true);
            }
        }
    }
    // Gathers the layers into one bit mask: layers 2 and 5 give 4 + 32 = 36.
    if (section.contains("raycastIgnoreLayers")) {
        const auto& list = section["raycastIgnoreLayers"];
        if (!list.is_array()) {
            Log::Warning("project settings, physics: \"raycastIgnoreLayers\" is not a list of layers; ignored");
        } else {
            for (const auto& v : list) {
                int l = layerOf(v);
                if (l < 0)
                    Log::Warning("project settings, physics: \"raycastIgnoreLayers\" entry " + v.dump() + " is not a known layer; skipped");
                else
                    s.queryIgnore |= 1u << l;
            }
        }
    }
    if (section.contains("queriesHitTriggers")) {
        if (section["queriesHitTriggers"].is_boolean())
            s.queriesHitTriggers = section["queriesHitTriggers"].get<bool>();
        else
            Log::Warning("project settings, physics: \"queriesHitTriggers\" is not true or false; using false");
    }
}

void RegisterPhysicsComponents()
{
    // Collider itself is left out: it is abstract, and only concrete shapes can be created.
    RegisterComponent<Rigidbody>("Rigidbody");
    RegisterComponent<BoxCollider>("BoxCollider");
    RegisterComponent<SphereCollider>("SphereCollider");
    RegisterComponent<CapsuleCollider>("CapsuleCollider");
    RegisterComponent<MeshCollider>("MeshCollider");
    RegisterComponent<CharacterController>("CharacterController");
}

void InstallPhysics(Engine& engine, int order)
{
    // A second call changes nothing: the first order stays and settings are not read again.
    if (engine.GetSystem<PhysicsSystem>()) return;
    // Read before the system is made, so it starts with the project's values. Project settings and
    // layer names must be in place by now, as they are looked up here.
    Physics::LoadSettings();
    engine.AddSystem(std::make_unique<PhysicsSystem>(), order);
}

} // namespace gh
