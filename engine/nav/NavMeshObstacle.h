// A box that blocks the navigation mesh while it is switched on and carving: a
// locked door, a barricade. Its object is left out of the bake; the tiles under it
// are re-carved when it is switched on or off, moves, or stops carving.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace gh {

class NavMeshObstacle : public Component {
public:
    Vec3 center;              // local units
    Vec3 size = Vec3::one();  // local units, full extents
    bool carving = true;      // cuts the mesh; off, it only keeps its object out of the bake

    static void Fields(auto& f)
    {
        f("center", &NavMeshObstacle::center);
        f("size", &NavMeshObstacle::size);
        f("carving", &NavMeshObstacle::carving);
    }

    void OnEnable();
    void OnDisable();

    // World-space axis-aligned bounds of the box.
    void WorldBounds(Vec3& bmin, Vec3& bmax) const;

private:
    friend class NavSystem;
    unsigned int m_ref = 0;        // the tile cache's obstacle, 0 when none
    uint64_t m_meshId = 0;         // which mesh m_ref belongs to
    Vec3 m_bmin, m_bmax;           // bounds when carved
};

} // namespace gh
