// Static colliders to world-space triangles.
#include "NavColliderSource.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Layers.h"
#include "engine/nav/NavMeshObstacle.h"

#include "engine/physics/Colliders.h"

namespace gh {

namespace {

// Collects the scene's static colliders as world-space geometry for a navmesh build.
// GatherStaticColliders walks the engine's objects, drops those that are going away, inactive,
// excluded by layer name or tag, or covered by a NavMeshObstacle, and then passes over disabled,
// trigger and rigidbody colliders. What is left goes by its shape to AddBox or AddMesh, which move
// the points to world space and append them to the one NavBuildInput that is returned.
bool Excluded(const GameObject& go, const NavSettings& s)
{
    const auto& layers = s.excludeLayers;
    const auto& tags = s.excludeTags;
    if (std::find(layers.begin(), layers.end(), Layers::LayerToName(go.layer)) != layers.end()) return true;
    return std::find(tags.begin(), tags.end(), go.tag) != tags.end();
}

void AddBox(NavBuildInput& in, const Transform& t, Vec3 center, Vec3 half)
{
    Vec3 corners[8];
    // The bits of i pick the signs, bit 0 for x, 1 for y and 2 for z, so corner 5 is +x, -y, +z.
    // Each corner is transformed by itself, so a rotated box stays rotated instead of growing to
    // an axis-aligned one.
    for (int i = 0; i < 8; ++i)
        corners[i] = t.TransformPoint(center + Vec3{(i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y,
                                                    (i & 4) ? half.z : -half.z});
    in.AddBoxCorners(corners);
}

void AddMesh(NavBuildInput& in, const Transform& t, const MeshCollider& m, float cosSlope)
{
    const size_t nv = m.vertices.size();
    // Indices left over after the last full triple are ignored: 7 indices give two triangles.
    // Writing i + 2 on the left also keeps an empty list from wrapping below zero.
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        int a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
        // Negatives are tested before the casts to size_t; a bad index drops only its own
        // triangle.
        if (a < 0 || b < 0 || c < 0 || size_t(a) >= nv || size_t(b) >= nv || size_t(c) >= nv) continue;
        Vec3 pa = t.TransformPoint(m.vertices[size_t(a)]);
        Vec3 pb = t.TransformPoint(m.vertices[size_t(b)]);
        Vec3 pc = t.TransformPoint(m.vertices[size_t(c)]);
        // Authored floors come wound either way; a face turned down is taken as the floor it is.
        Vec3 n = Cross(pb - pa, pc - pa).normalized();
        // Swapping two corners reverses the normal. With a 45 degree maxSlope, cosSlope is about
        // 0.707: a normal with y of -0.9 is flipped to 0.9, while one at -0.5 is too steep to be a
        // floor and keeps its winding.
        if (n.y < -cosSlope)
            in.AddTriangle(pa, pc, pb);
        else
            in.AddTriangle(pa, pb, pc);
    }
}

} // namespace

NavBuildInput GatherStaticColliders(Engine& engine, const NavSettings& settings)
{
    NavBuildInput in;
    const float cosSlope = std::cos(settings.maxSlope * kDeg2Rad);
    for (GameObject* go : engine.objects()) {
        if (go->destroyRequested() || !go->activeInHierarchy() || Excluded(*go, settings)) continue;
        if (go->GetComponentInParent<NavMeshObstacle>()) continue;
        for (Collider* c : go->GetComponents<Collider>()) {
            if (!c->enabled() || c->isTrigger || c->attachedRigidbody()) continue;
            const Transform& t = go->transform();
            if (auto* box = dynamic_cast<BoxCollider*>(c)) {
                AddBox(in, t, box->center, box->size * 0.5f);
            } else if (auto* mesh = dynamic_cast<MeshCollider*>(c)) {
                AddMesh(in, t, *mesh, cosSlope);
            } else if (auto* sphere = dynamic_cast<SphereCollider*>(c)) {
                // Round shapes block as their bounding boxes; they are rare in static scenery.
                AddBox(in, t, sphere->center, Vec3::one() * sphere->radius);
            } else if (auto* cap = dynamic_cast<CapsuleCollider*>(c)) {
                Vec3 half = Vec3::one() * cap->radius;
                // The long axis gets half the height but never less than the radius. Radius 0.5
                // and height 2 along y give half extents 0.5, 1, 0.5; a height of 0.6 would give
                // 0.5 on all three. The clamp keeps the direction a valid axis index.
                half[std::clamp(cap->direction, 0, 2)] = std::max(cap->height * 0.5f, cap->radius);
                AddBox(in, t, cap->center, half);
            }
        }
    }
    return in;
}

} // namespace gh
