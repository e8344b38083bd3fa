// The agent's steering: corners from its corridor, speed eased by acceleration and braking.
#include "NavMeshAgent.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/DetourPathCorridor.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/nav/NavSystem.h"

namespace gh {

namespace {

// Keeps an agent's object on the navigation mesh and walks it along a planned path. `attach` ties
// the agent to a mesh point and restarts its corridor there; `replan` then fills that corridor
// with the polygons leading to `m_destination`. `Tick` asks the corridor for the next corners,
// turns them into an eased velocity, moves through the corridor and copies the result to the
// transform. `m_position` is the point on the mesh surface, and the object stands `baseOffset`
// above it. Planning and moving need `m_onMesh`, so a successful `attach` has to come first.
constexpr int kMaxCorridor = 512;
constexpr int kSteerCorners = 4;
constexpr int kAllCorners = 128;
constexpr float kArriveEpsilon = 0.01f; // units; closer than this to the end counts as there

// Folds a missing system, a missing mesh and an empty mesh into one null, so callers need a single
// test. The pointer is fetched again on each use and not stored in the agent.
NavMeshData* CurrentMesh()
{
    NavSystem* s = NavSystem::Current();
    NavMeshData* m = s ? s->meshIfCurrent() : nullptr;
    return m && !m->empty() ? m : nullptr;
}

Vec3 V(const float* p) { return {p[0], p[1], p[2]}; }

} // namespace

// The corridor's polygon buffer is allocated once here and reused by every later `reset` and
// `setCorridor`.
NavMeshAgent::NavMeshAgent() : m_corridor(std::make_unique<dtPathCorridor>()) { m_corridor->init(kMaxCorridor); }

NavMeshAgent::~NavMeshAgent() = default;

void NavMeshAgent::OnEnable()
{
    m_hasPath = false;
    m_wantsPath = false;
    m_velocity = {};
    m_status = NavPathStatus::Invalid;
    m_attachWarned = false;
    if (NavSystem* s = NavSystem::Current()) s->Add(this);
    // Before the scene's first bake there is nothing to attach to; the bake attaches every agent.
    if (CurrentMesh()) attach(transform().position());
}

void NavMeshAgent::OnDisable()
{
    if (NavSystem* s = NavSystem::Current()) s->Remove(this);
    m_onMesh = false;
    m_hasPath = false;
    m_wantsPath = false;
    m_velocity = {};
}

bool NavMeshAgent::attach(Vec3 where)
{
    // Cleared first, so each early return leaves the agent off the mesh. `m_hasPath` is left
    // alone, which lets `OnMeshChanged` replan after attaching again.
    m_onMesh = false;
    NavMeshData* mesh = CurrentMesh();
    if (!mesh) return false;
    unsigned int ref = 0;
    Vec3 nearest;
    Vec3 feet = where - Vec3{0, baseOffset, 0};
    if (!mesh->FindNearest(feet, {2.0f, 2.0f, 2.0f}, ref, nearest)) {
        if (!m_attachWarned)
            Log::Warning(Str("NavMeshAgent on '", gameObject().name, "' at (", feet.x, ", ", feet.y, ", ", feet.z,
                             ") is not close enough to the navigation mesh"));
        m_attachWarned = true;
        return false;
    }
    // Detour reads three consecutive floats from this pointer, so `Vec3` must keep x, y and z
    // adjacent.
    m_corridor->reset(ref, &nearest.x);
    m_position = nearest;
    m_onMesh = true;
    writeTransform();
    return true;
}

bool NavMeshAgent::replan()
{
    NavMeshData* mesh = CurrentMesh();
    if (!mesh || !m_onMesh) return false;
    unsigned int start = m_corridor->getFirstPoly();
    // A re-baked tile invalidates old polygon refs; planning from a dead one would fail, so the
    // start polygon is looked up again around `m_position`.
    if (!mesh->navMesh()->isValidPolyRef(start)) {
        Vec3 nearest;
        if (!mesh->FindNearest(m_position, {2.0f, 2.0f, 2.0f}, start, nearest)) {
            m_onMesh = m_hasPath = false;
            return false;
        }
        m_position = nearest;
        m_corridor->reset(start, &nearest.x);
    }
    std::vector<unsigned int> polys;
    Vec3 end;
    m_status = mesh->FindPolyPath(start, m_position, m_destination, polys, end);
    // A partial result passes this test and is walked like a complete one; `m_status` tells the
    // two apart. An invalid result shrinks the corridor back to the start polygon.
    if (m_status == NavPathStatus::Invalid) {
        m_hasPath = false;
        m_corridor->reset(start, &m_position.x);
        return false;
    }
    m_corridor->setCorridor(&end.x, polys.data(), int(polys.size()));
    m_end = end;
    m_hasPath = true;
    return true;
}

namespace {
bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
} // namespace

bool NavMeshAgent::SetDestination(Vec3 target)
{
    if (!Finite(target)) {
        Log::Warning(Str("NavMeshAgent on '", gameObject().name, "': destination is not a finite point; ignored"));
        return false;
    }
    // Stored before the mesh is requested and kept even when attaching fails, because
    // `OnMeshChanged` replans towards it later.
    m_destination = target;
    if (!m_onMesh) {
        // First use after a scene change may bake the mesh, which attaches this agent.
        if (NavSystem* s = NavSystem::Current()) s->mesh();
        if (!m_onMesh && isActiveAndEnabled()) attach(transform().position());
    }
    if (!m_onMesh) {
        // Remembers the request although false is returned: the next mesh change that attaches the
        // agent plans the path.
        m_wantsPath = true;
        return false;
    }
    m_wantsPath = false;
    return replan();
}

void NavMeshAgent::ResetPath()
{
    m_hasPath = false;
    m_wantsPath = false;
    if (m_onMesh) m_corridor->reset(m_corridor->getFirstPoly(), &m_position.x);
}

bool NavMeshAgent::Warp(Vec3 position)
{
    if (!Finite(position)) {
        Log::Warning(Str("NavMeshAgent on '", gameObject().name, "': warp target is not a finite point; ignored"));
        return false;
    }
    m_hasPath = false;
    m_wantsPath = false;
    m_velocity = {};
    // Lets a failed warp log again, even if an earlier attach already used up the warning.
    m_attachWarned = false;
    return attach(position);
}

void NavMeshAgent::OnMeshChanged(bool replaced)
{
    if (!isActiveAndEnabled()) return;
    // `attach` subtracts `baseOffset`, so it is added to `m_position` here to cancel out. If
    // attaching fails, the path flags survive and the next mesh change tries again.
    if (replaced || !m_onMesh) {
        // A new mesh: stand where the object is now.
        if (!attach(m_onMesh ? m_position + Vec3{0, baseOffset, 0} : transform().position())) return;
    } else if (NavMeshData* mesh = CurrentMesh()) {
        // Carved tiles get new polygon refs: find the agent's polygon again.
        unsigned int ref = 0;
        Vec3 nearest;
        if (!mesh->FindNearest(m_position, {2.0f, 2.0f, 2.0f}, ref, nearest)) {
            m_onMesh = m_hasPath = false;
            return;
        }
        m_corridor->reset(ref, &nearest.x);
    }
    if (m_hasPath || m_wantsPath) {
        m_wantsPath = false;
        replan();
    }
}

Vec3 NavMeshAgent::steeringTarget() const
{
    NavMeshData* mesh = CurrentMesh();
    if (!mesh || !m_onMesh || !m_hasPath) return m_position;
    // The corridor's first corner is the agent's own spot, dropped by findCorners: ask for a few.
    float verts[kSteerCorners * 3];
    unsigned char flags[kSteerCorners];
    dtPolyRef refs[kSteerCorners];
    int n = m_corridor->findCorners(verts, flags, refs, kSteerCorners, mesh->query(), &mesh->filter());
    return n > 0 ? V(verts) : m_position;
}

std::vector<Vec3> NavMeshAgent::pathCorners() const
{
    std::vector<Vec3> out;
    NavMeshData* mesh = CurrentMesh();
    if (!mesh || !m_onMesh) return out;
    out.push_back(m_position);
    if (!m_hasPath) return out;
    float verts[kAllCorners * 3];
    unsigned char flags[kAllCorners];
    dtPolyRef refs[kAllCorners];
    int n = m_corridor->findCorners(verts, flags, refs, kAllCorners, mesh->query(), &mesh->filter());
    for (int i = 0; i < n; ++i) out.push_back(V(verts + i * 3));
    return out;
}

float NavMeshAgent::remainingDistance() const
{
    std::vector<Vec3> c = pathCorners();
    float d = 0;
    // The first corner is the agent's own position, so a lone point or an empty list sums to 0.
    for (size_t i = 1; i < c.size(); ++i) d += Distance(c[i - 1], c[i]);
    return d;
}

void NavMeshAgent::Tick(float dt)
{
    if (dt <= 0 || !m_onMesh) return;
    NavMeshData* mesh = CurrentMesh();
    if (!mesh) return;
    dtNavMeshQuery* q = mesh->query();
    const dtQueryFilter* filter = &mesh->filter();

    Vec3 desired;
    // Infinity means the end is not in sight, which disables both braking and the landing clamp
    // below. It stays so without a path, while stopped, or when the end lies beyond the fetched
    // corners.
    float toEnd = std::numeric_limits<float>::infinity();
    if (m_hasPath && !isStopped) {
        float verts[kSteerCorners * 3];
        unsigned char flags[kSteerCorners];
        dtPolyRef refs[kSteerCorners];
        int n = m_corridor->findCorners(verts, flags, refs, kSteerCorners, q, filter);
        // Only when the last corner is the path's end do the summed legs give the full remaining
        // distance. No corners at all means the agent is already there.
        if (n == 0 || (flags[n - 1] & DT_STRAIGHTPATH_END)) {
            toEnd = 0;
            Vec3 at = m_position;
            for (int i = 0; i < n; ++i) {
                toEnd += Distance(at, V(verts + i * 3));
                at = V(verts + i * 3);
            }
        }
        Vec3 steer = n > 0 ? V(verts) : m_position;
        Vec3 dir = steer - m_position;
        dir.y = 0;
        float len = dir.length();
        float want = speed;
        // Braking uses v = sqrt(2 * a * d), the speed from which deceleration a stops within d.
        // With acceleration 8 and 0.25 units left that is sqrt(4) = 2; with 1 unit left it is 4,
        // capped to a `speed` of 3.5. The first test also keeps the root's argument positive.
        if (toEnd <= std::max(stoppingDistance, kArriveEpsilon))
            want = 0;
        else if (autoBraking && std::isfinite(toEnd))
            want = std::min(speed, std::sqrt(2.0f * std::max(acceleration, 0.01f) * (toEnd - stoppingDistance)));
        if (len > 1e-4f) desired = dir / len * want;
    }

    // The vertical part is dropped because it is measured from the surface after each move, not
    // steered.
    Vec3 v{m_velocity.x, 0, m_velocity.z};
    // Limits the change of velocity per tick: acceleration 8 over 0.1 s allows 0.8 units per
    // second, for speeding up, braking and turning alike.
    v = MoveTowards(v, desired, std::max(acceleration, 0.0f) * dt);
    Vec3 step = v * dt;
    // Never run past the end: the last frame lands on it.
    float reach = std::isfinite(toEnd) ? std::max(toEnd - stoppingDistance, 0.0f) : -1;
    // With 0.02 units left and a step of 0.05, the step is cut to 0.02 and the velocity zeroed. A
    // negative `reach` means no limit.
    if (reach >= 0 && step.length() >= reach) {
        step = step.normalized() * reach;
        v = {};
    }
    // A resting agent leaves before the transform is written.
    if (step.sqrLength() < 1e-12f) {
        m_velocity = v;
        return;
    }
    Vec3 target = m_position + step;
    Vec3 before = m_position;
    m_corridor->movePosition(&target.x, q, filter);
    // Read back because the corridor slides the move along the mesh and may end short of `target`.
    m_position = V(m_corridor->getPos());
    m_velocity = v;
    m_velocity.y = (m_position.y - before.y) / dt;

    writeTransform();
    // Below 0.01 units per second the direction is too weak to face. `v` is horizontal, so slopes
    // don't tilt the object; at 120 degrees per second, 0.1 s turns it at most 12 degrees.
    if (updateRotation && v.sqrLength() > 1e-4f) {
        Transform& t = transform();
        t.setRotation(Quat::RotateTowards(t.rotation(), Quat::LookRotation(v.normalized()), angularSpeed * dt));
    }
}

void NavMeshAgent::writeTransform() { transform().setPosition(m_position + Vec3{0, baseOffset, 0}); }

} // namespace gh
