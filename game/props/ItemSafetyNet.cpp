// The items' safety net: watching the items the escape needs, judging them where they come to
// rest by the player's reach, and putting back the ones the player could never take again.
#include "ItemSafetyNet.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/nav/NavColliderSource.h"
#include "engine/nav/NavSystem.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Portals.h"
#include "game/core/Names.h"
#include "game/enemy/Enemy.h"
#include "game/player/CrosshairGUI.h"
#include "game/player/FirstPersonController.h"
#include "game/player/GrabObject.h"
#include "game/player/Weapon.h"
#include "game/props/Coin.h"
#include "game/props/Door.h"
#include "game/props/ElectricHandle.h"
#include "game/props/Hammer.h"
#include "game/props/PadLock.h"
#include "game/props/PaperPass.h"
#include "game/props/Rod.h"
#include "game/props/Soda.h"

namespace game {

namespace {
std::string Place(gh::Vec3 p) { return gh::Str("(", std::round(p.x * 100) / 100, ", ", std::round(p.y * 100) / 100, ", ", std::round(p.z * 100) / 100, ")"); }

// The item's collider's box in the world: its centre, half extents and turn.
bool ItemBox(const gh::GameObject& item, gh::Vec3& centre, gh::Vec3& half, gh::Quat& rotation)
{
    auto* box = item.GetComponent<gh::BoxCollider>();
    if (!box) return false;
    const gh::Transform& t = item.transform();
    gh::Vec3 s = t.lossyScale();
    centre = t.TransformPoint(box->center);
    half = {std::fabs(box->size.x * s.x) * 0.5f, std::fabs(box->size.y * s.y) * 0.5f, std::fabs(box->size.z * s.z) * 0.5f};
    rotation = t.rotation();
    return true;
}
} // namespace

void ItemSafetyNet::Awake() { Instance = this; }

void ItemSafetyNet::OnDestroy()
{
    if (Instance.get() == this) Instance.reset();
}

void ItemSafetyNet::Update()
{
    m_clock += gh::Time::deltaTime();
    float every = checkEvery > 0 ? checkEvery : 0.25f;
    if (m_clock < every) return;
    float dt = m_clock;
    m_clock = 0;
    Watch();
    for (Watched& w : m_items) Check(w, dt);
}

bool ItemSafetyNet::NeedsNet(const gh::GameObject& go) const
{
    return go.GetComponent<PadKey>() || go.GetComponent<DoorsKey>() || go.GetComponent<PaperPass>() ||
           go.GetComponent<ElectricHandle>() || go.GetComponent<Rod>() || go.GetComponent<Coin>() ||
           go.GetComponent<Soda>() || go.GetComponent<Weapon>() || go.GetComponent<Hammer>();
}

void ItemSafetyNet::Watch()
{
    std::erase_if(m_items, [](const Watched& w) { return !w.item; });
    for (GrabObject* g : gh::Engine::Get().FindObjectsOfType<GrabObject>(true)) {
        gh::GameObject& go = g->gameObject();
        if (go.destroyRequested() || !NeedsNet(go)) continue;
        if (std::none_of(m_items.begin(), m_items.end(), [&](const Watched& w) { return w.item.get() == &go; }))
            m_items.push_back(Watched{.item = &go});
    }
}

bool ItemSafetyNet::Check(Watched& w, float dt)
{
    gh::GameObject* go = w.item.get();
    if (!go || !go->activeInHierarchy()) return false;
    auto* grab = go->GetComponent<GrabObject>();
    auto* rb = go->GetComponent<gh::Rigidbody>();
    if (!grab || !rb) return false;
    if (grab->takenOnce()) w.carried = true;
    if (grab->hasObj) {
        w.stillFor = 0;
        w.judged = false;
        return false;
    }
    // Kinematic and not in the hand: it lies where the house keeps it (a drawer, a pedestal, the fan).
    if (rb->isKinematic) return false;
    gh::Vec3 at = go->transform().position();
    if (!w.seen) {
        w.seen = true;
        w.firstAt = at;
    }
    // Moved off where the house put it (thrown, knocked, or taken and let go within a look).
    if (gh::Distance(at, w.firstAt) > 0.3f) w.carried = true;
    if (!EnsureMesh()) return false;
    if (at.y < m_floorY - belowFloor) {
        PutBack(w, "fell below the floor");
        return true;
    }
    if (!InHouse(at, 0.1f)) {
        PutBack(w, "left the house");
        return true;
    }
    bool still = rb->velocity().length() < restSpeed && rb->angularVelocity().length() < 0.5f;
    if (!still) {
        w.stillFor = 0;
        w.judged = false;
        return false;
    }
    w.stillFor += dt;
    // Where the house put it, nobody has to judge it; once carried, it lies where the player left it.
    if (!w.carried || w.stillFor < restTime) return false;
    // Judged once where it lies; again if it creeps (an item pressed into a corner settles slowly).
    if (w.judged && gh::Distance(w.judgedAt, at) < 0.01f) return false;
    if (Takeable(*go)) {
        w.judged = true;
        w.judgedAt = at;
        w.takenFrom = at;
        return false;
    }
    PutBack(w, "lay out of reach");
    return true;
}

bool ItemSafetyNet::EnsureMesh()
{
    if (m_mesh) return true;
    if (m_meshTried) return false;
    m_meshTried = true;
    gh::Engine& engine = gh::Engine::Get();
    gh::NavSettings s;
    if (gh::NavSystem* nav = gh::NavSystem::Current()) s = nav->settings;
    gh::Vec3 from = transform().position();
    FirstPersonController* fpc = FirstPersonController::Instance.get();
    if (fpc) {
        from = fpc->transform().position();
        if (auto* cc = fpc->GetComponent<gh::CharacterController>()) {
            // The player's capsule, not the enemy's: it fits where the player fits.
            s.agentRadius = cc->radius;
            s.agentHeight = cc->height;
            s.maxClimb = cc->stepOffset;
            s.maxSlope = cc->slopeLimit;
            gh::Vec3 scale = fpc->transform().lossyScale();
            float bottom = (cc->center.y - cc->height * 0.5f) * scale.y;
            m_eyeHeight = fpc->originalCameraPosition().y * scale.y - bottom + cc->skinWidth;
            from.y += bottom;
        }
        m_minPitch = fpc->m_MouseLook.MinimumX;
        m_maxPitch = fpc->m_MouseLook.MaximumX;
    }
    m_mesh = gh::NavMeshData::Bake(gh::GatherStaticColliders(engine, s), s);
    if (!m_mesh || m_mesh->empty()) {
        gh::Log::Warning("Item safety net: no walkable mesh for the player in this scene; items are not watched");
        m_mesh.reset();
        return false;
    }
    std::vector<unsigned int> walkable = m_mesh->ReachablePolys(from, s.agentRadius * 2 + 0.2f, s.maxClimb + 0.05f);
    m_walkable = {walkable.begin(), walkable.end()};
    m_floorY = 1e9f;
    for (unsigned int ref : walkable) {
        gh::Vec3 p;
        if (m_mesh->ClosestPoint(ref, from + gh::Vec3{0, -1000, 0}, p)) m_floorY = std::min(m_floorY, p.y);
    }
    if (m_floorY > 1e8f) m_floorY = from.y;
    // The house: its rooms' volumes, less those outside it.
    m_house.clear();
    for (gh::RoomVolume* r : engine.FindObjectsOfType<gh::RoomVolume>(false)) {
        if (std::find(outsideRooms.begin(), outsideRooms.end(), r->room) != outsideRooms.end()) continue;
        gh::Vec3 sc = r->transform().lossyScale();
        m_house.push_back({r->transform().position(),
                           {std::fabs(r->size.x * sc.x) * 0.5f, std::fabs(r->size.y * sc.y) * 0.5f, std::fabs(r->size.z * sc.z) * 0.5f},
                           r->transform().rotation()});
    }
    return true;
}

bool ItemSafetyNet::InHouse(gh::Vec3 p, float margin) const
{
    if (m_house.empty()) return true;
    for (const Box& b : m_house) {
        gh::Vec3 l = b.rotation.inverse() * (p - b.centre);
        if (std::fabs(l.x) <= b.half.x + margin && std::fabs(l.y) <= b.half.y + margin && std::fabs(l.z) <= b.half.z + margin)
            return true;
    }
    return false;
}

gh::Vec3 ItemSafetyNet::ClampIntoHouse(gh::Vec3 p) const
{
    if (InHouse(p)) return p;
    gh::Vec3 best = p;
    float bestD = 1e30f;
    for (const Box& b : m_house) {
        gh::Vec3 l = b.rotation.inverse() * (p - b.centre);
        gh::Vec3 c{std::clamp(l.x, -b.half.x, b.half.x), std::clamp(l.y, -b.half.y, b.half.y), std::clamp(l.z, -b.half.z, b.half.z)};
        gh::Vec3 w = b.centre + b.rotation * c;
        float d = gh::Distance(w, p);
        if (d < bestD) {
            bestD = d;
            best = w;
        }
    }
    return best;
}

ItemSafetyNet::Reach ItemSafetyNet::TakeableFrom(gh::GameObject& item, gh::Vec3 stand)
{
    gh::Vec3 centre, half;
    gh::Quat rot;
    if (!ItemBox(item, centre, half, rot)) return Reach::No;
    Reach result = Reach::No;
    gh::Vec3 eye = stand + gh::Vec3{0, m_eyeHeight, 0};
    // The middle of the item and the middle of its top face, as the player would aim at it.
    gh::Vec3 up = rot * gh::Vec3{0, 1, 0};
    float h = std::fabs(up.y) > 0.5f ? half.y : std::fabs((rot * gh::Vec3{1, 0, 0}).y) > 0.5f ? half.x : half.z;
    for (gh::Vec3 aim : {centre, centre + gh::Vec3{0, h * 0.8f, 0}}) {
        gh::Vec3 d = aim - eye;
        float len = d.length();
        if (len < 1e-4f) continue;
        float pitch = std::asin(std::clamp(-d.y / len, -1.0f, 1.0f)) * gh::kRad2Deg; // down is positive
        if (pitch > m_maxPitch || pitch < m_minPitch) continue;
        gh::RaycastHit hit;
        if (CrosshairGUI::ReachFrom(eye, d / len, hit) && hit.collider && &hit.collider->gameObject() == &item) return Reach::Yes;
        // Someone or something passing is in the way (the enemy come to look, another item on it): it
        // will not stay there, and the house is what is judged. Doors and drawers are the house.
        auto passing = [&](const gh::Collider* c) {
            return c && &c->gameObject() != &item &&
                   (c->gameObject().GetComponentInParent<Enemy>() || c->gameObject().GetComponent<GrabObject>());
        };
        if (passing(hit.collider)) result = Reach::Blocked;
        else if (gh::RaycastHit any; gh::Physics::Raycast(eye, d / len, len + 0.1f, any) && passing(any.collider))
            result = Reach::Blocked;
    }
    return result;
}

bool ItemSafetyNet::Takeable(gh::GameObject& item)
{
    if (!EnsureMesh()) return true; // nothing to judge by: leave it be
    gh::Vec3 centre, half;
    gh::Quat rot;
    if (!ItemBox(item, centre, half, rot)) return true;
    // An item in its second after a throw is judged as it will lie: with the tag and the layer
    // of a lying item, which the reach test looks for.
    std::string tag = item.tag;
    int layer = item.layer;
    item.tag = tags::Interact;
    item.layer = 0;
    std::vector<gh::Vec3> stands;
    const float across = 0.2f;
    gh::Vec3 below = centre + gh::Vec3{0, -1.0f, 0};
    gh::Vec3 reachDown{across, 1.5f, across};
    for (float r : {0.45f, 0.75f, 1.05f, 1.35f})
        for (int k = 0; k < 8; ++k) {
            float a = float(k) * 0.785398f;
            gh::Vec3 q = below + gh::Vec3{std::cos(a) * r, 0, std::sin(a) * r};
            unsigned int ref = 0;
            gh::Vec3 s;
            if (m_mesh->FindNearest(q, reachDown, ref, s) && m_walkable.count(ref)) stands.push_back(s);
        }
    // Narrow places (a corner, a gap by furniture): the nearest point of every polygon around it.
    for (unsigned int ref : m_mesh->PolysIn(below, {1.4f, 1.5f, 1.4f})) {
        gh::Vec3 s;
        if (m_walkable.count(ref) && m_mesh->ClosestPoint(ref, centre, s)) stands.push_back(s);
    }
    bool ok = false, blocked = false;
    for (const gh::Vec3& s : stands) {
        Reach r = TakeableFrom(item, s);
        if (r == Reach::Yes) {
            ok = true;
            break;
        }
        blocked = blocked || r == Reach::Blocked;
    }
    // Held off only by what moves: not out of reach.
    ok = ok || blocked;
    item.tag = tag;
    item.layer = layer;
    return ok;
}

void ItemSafetyNet::PutBack(Watched& w, const char* why)
{
    gh::GameObject& item = *w.item.get();
    auto* rb = item.GetComponent<gh::Rigidbody>();
    gh::Vec3 from = item.transform().position();
    gh::Quat fromRot = item.transform().rotation();
    gh::Vec3 centre, half;
    gh::Quat rot;
    ItemBox(item, centre, half, rot);
    gh::Vec3 near = ClampIntoHouse(from);
    if (near.y < m_floorY) near.y = m_floorY;
    // The walkable places nearest to it, nearest first, each tried until the player could take it there.
    std::vector<unsigned int> tried;
    bool placed = false;
    gh::Vec3 to = from;
    for (float ext : {1.5f, 3.0f, 6.0f, 12.0f, 30.0f}) {
        std::vector<std::pair<float, gh::Vec3>> places;
        for (unsigned int ref : m_mesh->PolysIn(near, {ext, std::max(ext, 3.0f), ext})) {
            if (!m_walkable.count(ref) || std::find(tried.begin(), tried.end(), ref) != tried.end()) continue;
            tried.push_back(ref);
            gh::Vec3 p;
            // Only places well inside the house: never the porch, never a room's edge.
            if (m_mesh->ClosestPoint(ref, near, p) && InHouse(p, -0.1f)) places.push_back({gh::Distance(p, near), p});
        }
        std::sort(places.begin(), places.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& [d, p] : places) {
            // Lying flat on the floor there, as the house lays items down.
            item.transform().setPositionAndRotation(p + gh::Vec3{0, half.y + 0.01f, 0}, gh::Quat::identity());
            gh::Physics::SyncTransforms();
            if (Takeable(item)) {
                placed = true;
                to = item.transform().position();
                break;
            }
        }
        if (placed) break;
    }
    if (!placed) {
        // Where the player took it from last: he could take it there.
        FirstPersonController* fpc = FirstPersonController::Instance.get();
        to = w.takenFrom.sqrLength() > 0 ? w.takenFrom : fpc ? fpc->transform().position() : near;
        item.transform().setPositionAndRotation(to, w.takenFrom.sqrLength() > 0 ? fromRot : gh::Quat::identity());
        gh::Physics::SyncTransforms();
    }
    if (rb) {
        rb->setVelocity(gh::Vec3::zero());
        rb->setAngularVelocity(gh::Vec3::zero());
        rb->WakeUp();
    }
    w.stillFor = 0;
    w.judged = false;
    ++m_rescues;
    gh::Log::Info("Item safety net: " + item.name + " " + why + " at " + Place(from) + "; put back at " + Place(to));
}

} // namespace game
