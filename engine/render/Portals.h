// Rooms and doorways, for culling as indoor games do it. A room is one or more boxes
// (`RoomVolume`s that share a `room` name); a doorway (`RoomPortal`) is a rectangle joining two
// rooms. A camera inside a room sees that room through its whole frustum, and the rooms behind
// each doorway in view through the frustum narrowed to that doorway (and so on, doorway after
// doorway): a renderer is drawn only if it reaches one of those rooms inside the frustum it is
// seen through there. Doors do not close a doorway (they move; one shut is drawn like a wall).
// A renderer's rooms are the rooms its world box reaches, found each frame, so a wall or door
// frame between two rooms belongs to both and what moves (the enemy, doors, items) is found
// where it is. A renderer in no room, and every renderer of a camera in no room (the menu's,
// the security camera's eye), is culled by the frustum alone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/scene/Fields.h"

namespace gh {

class RoomVolume : public Component {
public:
    std::string room;         // boxes of the same name make one room
    Vec3 size{1, 1, 1};       // the box's extent along the object's axes, centred on the object

    void OnEnable();
    void OnDisable();

    static void Fields(auto& f)
    {
        f("room", &RoomVolume::room);
        f("size", &RoomVolume::size);
    }
};

class RoomPortal : public Component {
public:
    std::string roomA, roomB; // the rooms it joins
    Vec2 size{1, 2};          // width along the object's X, height along its Y, centred on the object

    void OnEnable();
    void OnDisable();

    static void Fields(auto& f)
    {
        f("roomA", &RoomPortal::roomA);
        f("roomB", &RoomPortal::roomB);
        f("size", &RoomPortal::size);
    }
};

namespace detail {

// A plane n.p + d = 0; the inside is where n.p + d >= 0.
struct Plane {
    Vec3 n;
    float d = 0;
};

struct Aabb {
    Vec3 lo, hi;
};

// The six planes of a view-projection matrix, normals inward: left, right, bottom, top, near, far.
void FrustumPlanes(const Mat4& viewProjection, Plane out[6]);
// The world box around a local box placed by a model matrix.
Aabb WorldBox(const Mat4& model, Vec3 lo, Vec3 hi);
// Whether a box reaches inside every plane.
bool BoxInside(const Plane* planes, size_t count, const Aabb& box);

class PortalCuller {
public:
    static constexpr int kMaxRooms = 64;

    // This frame's rooms and doorways (the live RoomVolumes and RoomPortals).
    void Gather(const std::vector<RoomVolume*>& rooms, const std::vector<RoomPortal*>& portals);
    void Clear();
    // Built by hand (tests): a box of a room, and a doorway's four corners in order around it.
    void AddRoomBox(const std::string& room, const Aabb& box);
    // False (and a warning, once) when a room it names has no box: the culler is cleared.
    bool AddPortal(const std::string& roomA, const std::string& roomB, const Vec3 corners[4]);
    bool empty() const { return m_boxes.empty(); }

    // The rooms a world box reaches, a bit per room (0: none).
    uint64_t RoomsOf(const Aabb& box) const;
    // Walks the doorways seen from `eye` through a frustum (six planes: left, right, bottom,
    // top, near, far). False when the eye is in no room: cull by the frustum alone.
    bool Begin(Vec3 eye, const Plane frustum[6]);
    // After Begin returned true: whether a box in `rooms` (RoomsOf) is seen in one of them.
    // A box in no room is always (the frustum alone decides).
    bool Visible(uint64_t rooms, const Aabb& box) const;
    // A lamp's reach, walked the same way from where it stands, within its bounds (six planes:
    // the box its range spans, or a spot light's cone) and kept apart from the views' walk:
    // what it lights is in a room its light gets to, through the doorways. ClearLights once
    // a frame, then WalkLight for each light index; a light not walked (or standing in no
    // room) reaches whatever its range does.
    void ClearLights(size_t count);
    void WalkLight(size_t light, Vec3 position, const Plane bounds[6]);
    // Whether light `light` reaches a box in `rooms` (RoomsOf) in one of the rooms it gets to.
    // A box in no room is always reached (its range alone decides).
    bool LightReaches(size_t light, uint64_t rooms, const Aabb& box) const;
    // The rooms reached and the narrowed frustums they are seen through (for tests and stats).
    size_t viewCount() const { return m_views.size(); }
    uint64_t reachedRooms() const { return m_reached; }
    int RoomIndex(const std::string& room) const;

private:
    struct Box {
        int room;
        Aabb box;
    };
    struct Portal {
        int a, b;
        Vec3 corners[4];
        Plane plane; // through the corners
        Vec3 centre, axisU, axisV; // the rectangle's centre and half-extent axes
    };
    struct View {
        int room;
        std::vector<Plane> planes;
    };
    struct Reach {
        bool walked = false;
        uint64_t rooms = 0;
        std::vector<View> views;
    };
    static bool SeenIn(const std::vector<View>& views, uint64_t rooms, const Aabb& box);
    int roomIndex(const std::string& room, bool add);
    // Whether an eye stands in a doorway's opening (within the wall's depth of its plane).
    static bool InDoorway(const Portal& p, Vec3 eye);
    void walk(int room, const std::vector<Plane>& planes);

    std::vector<std::string> m_names;
    std::vector<Box> m_boxes;
    std::vector<Portal> m_portals;
    std::vector<View> m_views;
    std::vector<Reach> m_lights; // each light's walk, by light index
    std::vector<int> m_path; // doorways on the way to the room being walked
    std::vector<std::string> m_warned; // rooms missing or past the last, said once
    Vec3 m_eye;
    Plane m_far;
    uint64_t m_reached = 0;
};

} // namespace detail
} // namespace gh
