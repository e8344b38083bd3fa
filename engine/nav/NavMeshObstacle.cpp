// Obstacles hand themselves to the navigation system while they are enabled.
#include "NavMeshObstacle.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/nav/NavSystem.h"

namespace gh {

// Registers the box with the current NavSystem on enable and takes it off on disable, doing
// nothing when there is no system; NavSystem asks it for the world bounds it carves.
void NavMeshObstacle::OnEnable()
{
    if (NavSystem* s = NavSystem::Current()) s->Add(this);
}

void NavMeshObstacle::OnDisable()
{
    if (NavSystem* s = NavSystem::Current()) s->Remove(this);
}

void NavMeshObstacle::WorldBounds(Vec3& bmin, Vec3& bmax) const
{
    const Transform& t = transform();
    Vec3 h = size * 0.5f;
    bmin = {1e30f, 1e30f, 1e30f};
    bmax = {-1e30f, -1e30f, -1e30f};
    // Bits 0, 1 and 2 of i pick the sign on x, y and z: i = 5 is (+h.x, -h.y, +h.z). A rotation
    // can make any corner the extreme one, so all eight are measured.
    for (int i = 0; i < 8; ++i) {
        Vec3 p = t.TransformPoint(center + Vec3{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z});
        bmin = {std::min(bmin.x, p.x), std::min(bmin.y, p.y), std::min(bmin.z, p.z)};
        bmax = {std::max(bmax.x, p.x), std::max(bmax.y, p.y), std::max(bmax.z, p.z)};
    }
}

} // namespace gh
