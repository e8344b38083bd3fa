// Rooms, doorways and the walk through the doorways in view.
#include "Portals.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "RenderWorld.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace gh {

void RoomVolume::OnEnable() { RenderWorld::Add(RenderWorld::Get().rooms, this); }
void RoomVolume::OnDisable() { RenderWorld::Remove(RenderWorld::Get().rooms, this); }
void RoomPortal::OnEnable() { RenderWorld::Add(RenderWorld::Get().portals, this); }
void RoomPortal::OnDisable() { RenderWorld::Remove(RenderWorld::Get().portals, this); }

namespace detail {

namespace {
// A doorway is taken this much wider and taller on every side than it is written, so
// that nothing at its very edge is lost to rounding.
constexpr float kPortalMargin = 0.05f;
// An eye this near a doorway's plane (and within its rectangle, as near) is in the doorway:
// the rooms on both sides are seen through the frustum as it is.
constexpr float kDoorwaySlab = 0.3f;
// A box reaches a room when it overlaps it by more than this.
constexpr float kRoomSlack = 0.01f;
// A view that would need more frustums than this is culled by the frustum alone (the house needs
// a few dozen at most; a walk never takes a doorway twice, so it ends).
constexpr size_t kMaxViews = 256;

bool Contains(const Aabb& b, Vec3 p, float slack)
{
    for (int i = 0; i < 3; ++i)
        if (p[i] < b.lo[i] - slack || p[i] > b.hi[i] + slack) return false;
    return true;
}

// Sutherland-Hodgman: the part of a convex polygon inside a plane.
void ClipPolygon(std::vector<Vec3>& poly, const Plane& p, std::vector<Vec3>& scratch)
{
    scratch.clear();
    const size_t n = poly.size();
    for (size_t i = 0; i < n; ++i) {
        const Vec3 a = poly[i], b = poly[(i + 1) % n];
        const float da = Dot(p.n, a) + p.d, db = Dot(p.n, b) + p.d;
        if (da >= 0) scratch.push_back(a);
        if ((da >= 0) != (db >= 0)) scratch.push_back(a + (b - a) * (da / (da - db)));
    }
    poly.swap(scratch);
}
} // namespace

// The six planes of a view-projection matrix (Gribb and Hartmann), normals inward.
void FrustumPlanes(const Mat4& m, Plane out[6])
{
    auto row = [&](int r) { return std::array<float, 4>{m.at(r, 0), m.at(r, 1), m.at(r, 2), m.at(r, 3)}; };
    auto r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    const std::array<float, 4>* rows[3] = {&r0, &r1, &r2};
    for (int i = 0; i < 3; ++i)
        for (int s = 0; s < 2; ++s) {
            float sign = s ? -1.0f : 1.0f;
            const auto& r = *rows[i];
            Plane p{{r3[0] + sign * r[0], r3[1] + sign * r[1], r3[2] + sign * r[2]}, r3[3] + sign * r[3]};
            float len = p.n.length();
            if (len > 1e-9f) { p.n = p.n / len; p.d /= len; }
            out[i * 2 + s] = p;
        }
}

Aabb WorldBox(const Mat4& model, Vec3 lo, Vec3 hi)
{
    const Vec3 c = model.MultiplyPoint((lo + hi) * 0.5f);
    const Vec3 e = (hi - lo) * 0.5f;
    Vec3 half;
    for (int r = 0; r < 3; ++r)
        half[r] = std::abs(model.at(r, 0)) * e.x + std::abs(model.at(r, 1)) * e.y + std::abs(model.at(r, 2)) * e.z;
    return {c - half, c + half};
}

bool BoxInside(const Plane* planes, size_t count, const Aabb& box)
{
    const Vec3 c = (box.lo + box.hi) * 0.5f, half = (box.hi - box.lo) * 0.5f;
    for (size_t i = 0; i < count; ++i) {
        const Vec3& n = planes[i].n;
        const float reach = std::abs(n.x) * half.x + std::abs(n.y) * half.y + std::abs(n.z) * half.z;
        if (Dot(n, c) + planes[i].d < -reach) return false;
    }
    return true;
}

void PortalCuller::Clear()
{
    m_lights.clear();
    m_names.clear();
    m_boxes.clear();
    m_portals.clear();
    m_views.clear();
    m_reached = 0;
}

int PortalCuller::roomIndex(const std::string& room, bool add)
{
    auto it = std::find(m_names.begin(), m_names.end(), room);
    if (it != m_names.end()) return int(it - m_names.begin());
    if (!add || m_names.size() >= size_t(kMaxRooms)) return -1;
    m_names.push_back(room);
    return int(m_names.size()) - 1;
}

int PortalCuller::RoomIndex(const std::string& room) const
{
    auto it = std::find(m_names.begin(), m_names.end(), room);
    return it == m_names.end() ? -1 : int(it - m_names.begin());
}

void PortalCuller::AddRoomBox(const std::string& room, const Aabb& box)
{
    const int i = roomIndex(room, true);
    if (i < 0) {
        // Past the last room a frame's masks hold: the rooms are left to the frustum alone.
        if (std::find(m_warned.begin(), m_warned.end(), room) == m_warned.end()) {
            m_warned.push_back(room);
            Log::Warning(Str("Room culling: more than ", kMaxRooms, " rooms (\"", room, "\"); the views are culled by their frustums alone"));
        }
        Clear();
        return;
    }
    m_boxes.push_back({i, box});
}

bool PortalCuller::AddPortal(const std::string& roomA, const std::string& roomB, const Vec3 corners[4])
{
    Portal p;
    p.a = RoomIndex(roomA);
    p.b = RoomIndex(roomB);
    if (p.a < 0 || p.b < 0) {
        // A misspelt room would leave what lies behind the doorway undrawn: the rooms are not
        // used at all (the frustum alone culls), and that is said once.
        const std::string missing = p.a < 0 ? roomA : roomB;
        if (std::find(m_warned.begin(), m_warned.end(), missing) == m_warned.end()) {
            m_warned.push_back(missing);
            Log::Warning(Str("Room culling: a doorway joins \"", roomA, "\" and \"", roomB, "\", but no room is named \"", missing,
                             "\"; the views are culled by their frustums alone"));
        }
        Clear();
        return false;
    }
    for (int k = 0; k < 4; ++k) p.corners[k] = corners[k];
    p.centre = (corners[0] + corners[1] + corners[2] + corners[3]) * 0.25f;
    p.axisU = (corners[1] - corners[0]) * 0.5f;
    p.axisV = (corners[3] - corners[0]) * 0.5f;
    const Vec3 n = Cross(p.axisU, p.axisV).normalized();
    if (n.sqrLength() < 0.5f) return true; // no area: nothing is seen through it
    p.plane = {n, -Dot(n, p.centre)};
    m_portals.push_back(p);
    return true;
}

void PortalCuller::Gather(const std::vector<RoomVolume*>& rooms, const std::vector<RoomPortal*>& portals)
{
    Clear();
    for (RoomVolume* r : rooms) {
        const Vec3 half{std::abs(r->size.x) * 0.5f, std::abs(r->size.y) * 0.5f, std::abs(r->size.z) * 0.5f};
        AddRoomBox(r->room, WorldBox(r->transform().localToWorldMatrix(), -half, half));
        if (m_boxes.empty()) return;
    }
    for (RoomPortal* p : portals) {
        const Mat4 m = p->transform().localToWorldMatrix();
        const float w = std::abs(p->size.x) * 0.5f, h = std::abs(p->size.y) * 0.5f;
        // The margin in world units, whatever the object's scale.
        const float sx = Vec3{m.at(0, 0), m.at(1, 0), m.at(2, 0)}.length(), sy = Vec3{m.at(0, 1), m.at(1, 1), m.at(2, 1)}.length();
        const float mw = sx > 1e-6f ? kPortalMargin / sx : 0, mh = sy > 1e-6f ? kPortalMargin / sy : 0;
        const Vec3 corners[4] = {m.MultiplyPoint({-w - mw, -h - mh, 0}), m.MultiplyPoint({w + mw, -h - mh, 0}),
                                 m.MultiplyPoint({w + mw, h + mh, 0}), m.MultiplyPoint({-w - mw, h + mh, 0})};
        if (!AddPortal(p->roomA, p->roomB, corners)) return;
    }
}

uint64_t PortalCuller::RoomsOf(const Aabb& box) const
{
    uint64_t rooms = 0;
    for (const Box& b : m_boxes) {
        bool overlaps = true;
        for (int i = 0; i < 3 && overlaps; ++i)
            overlaps = box.lo[i] < b.box.hi[i] - kRoomSlack && box.hi[i] > b.box.lo[i] + kRoomSlack;
        if (overlaps) rooms |= uint64_t(1) << b.room;
    }
    return rooms;
}

bool PortalCuller::Begin(Vec3 eye, const Plane frustum[6])
{
    m_views.clear();
    m_reached = 0;
    m_eye = eye;
    m_far = frustum[5];
    if (m_boxes.empty()) return false;
    uint64_t start = 0;
    for (const Box& b : m_boxes)
        if (Contains(b.box, eye, 1e-3f)) start |= uint64_t(1) << b.room;
    if (!start)
        // Standing in a doorway's opening, between the rooms' boxes.
        for (const Portal& p : m_portals)
            if (InDoorway(p, eye)) start |= (uint64_t(1) << p.a) | (uint64_t(1) << p.b);
    if (!start) return false;
    const std::vector<Plane> full(frustum, frustum + 6);
    for (int room = 0; room < kMaxRooms; ++room)
        if (start & (uint64_t(1) << room)) {
            m_path.clear();
            walk(room, full);
        }
    if (m_views.size() >= kMaxViews) {
        Log::Warning("Room culling: too many doorways in view; this view is culled by its frustum alone");
        m_views.clear();
        return false;
    }
    return true;
}

void PortalCuller::walk(int room, const std::vector<Plane>& planes)
{
    if (m_views.size() >= kMaxViews) return;
    m_views.push_back({room, planes});
    m_reached |= uint64_t(1) << room;
    std::vector<Vec3> poly, scratch;
    for (size_t i = 0; i < m_portals.size(); ++i) {
        const Portal& p = m_portals[i];
        const int other = p.a == room ? p.b : p.b == room ? p.a : -1;
        if (other < 0 || other == room || std::find(m_path.begin(), m_path.end(), int(i)) != m_path.end()) continue;
        const float side = Dot(m_eye - p.centre, p.plane.n);
        std::vector<Plane> next;
        if (InDoorway(p, m_eye)) {
            next = planes; // in the doorway itself: both sides are seen as the frustum is
        } else {
            // The part of the doorway inside the frustum so far...
            poly.assign(p.corners, p.corners + 4);
            for (const Plane& pl : planes) {
                ClipPolygon(poly, pl, scratch);
                if (poly.size() < 3) break;
            }
            if (poly.size() < 3) continue;
            // ...narrows it: a plane through the eye and each of its edges, the doorway's own
            // plane (what is seen through it lies beyond it) and the far plane.
            Vec3 centroid;
            for (Vec3 q : poly) centroid += q;
            centroid = centroid / float(poly.size());
            for (size_t k = 0; k < poly.size(); ++k) {
                const Vec3 a = poly[k], b = poly[(k + 1) % poly.size()];
                Vec3 n = Cross(a - m_eye, b - m_eye);
                const float len = n.length();
                if (len < 1e-7f) continue;
                n = n / len;
                Plane e{n, -Dot(n, m_eye)};
                if (Dot(e.n, centroid) + e.d < 0) e = {-e.n, -e.d};
                next.push_back(e);
            }
            next.push_back(side > 0 ? Plane{-p.plane.n, -p.plane.d} : p.plane);
            next.push_back(m_far);
        }
        m_path.push_back(int(i));
        walk(other, next);
        m_path.pop_back();
    }
}

bool PortalCuller::InDoorway(const Portal& p, Vec3 eye)
{
    const Vec3 rel = eye - p.centre;
    const float u = p.axisU.length(), v = p.axisV.length();
    return std::abs(Dot(rel, p.plane.n)) <= kDoorwaySlab && std::abs(Dot(rel, p.axisU)) <= u * (u + kDoorwaySlab) &&
           std::abs(Dot(rel, p.axisV)) <= v * (v + kDoorwaySlab);
}

bool PortalCuller::SeenIn(const std::vector<View>& views, uint64_t rooms, const Aabb& box)
{
    for (const View& v : views)
        if ((rooms >> v.room) & 1 && BoxInside(v.planes.data(), v.planes.size(), box)) return true;
    return false;
}

bool PortalCuller::Visible(uint64_t rooms, const Aabb& box) const { return !rooms || SeenIn(m_views, rooms, box); }

void PortalCuller::ClearLights(size_t count)
{
    if (m_lights.size() < count) m_lights.resize(count);
    for (Reach& r : m_lights) r.walked = false;
}

void PortalCuller::WalkLight(size_t light, Vec3 position, const Plane bounds[6])
{
    if (light >= m_lights.size()) return;
    // The views' walk is put aside and back: a light's walk is the same walk from another eye.
    Reach& r = m_lights[light];
    const Vec3 eye = m_eye;
    const Plane far = m_far;
    const uint64_t reached = m_reached;
    m_views.swap(r.views);
    r.walked = Begin(position, bounds);
    r.rooms = m_reached;
    m_views.swap(r.views);
    m_eye = eye;
    m_far = far;
    m_reached = reached;
}

bool PortalCuller::LightReaches(size_t light, uint64_t rooms, const Aabb& box) const
{
    if (!rooms || light >= m_lights.size() || !m_lights[light].walked) return true;
    const Reach& r = m_lights[light];
    return (rooms & r.rooms) && SeenIn(r.views, rooms, box);
}

} // namespace detail
} // namespace gh
