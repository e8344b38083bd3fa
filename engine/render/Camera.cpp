// Camera matrices, picking rays and the camera list.
#include "Camera.h"

#include <algorithm>

#include "RenderWorld.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Platform.h"

namespace gh {

namespace {
// Registers enabled cameras in the shared render world and converts points between world, viewport
// (0 to 1) and screen pixels. The view matrix comes from the transform, the projection from the
// clip planes, field of view and drawable size. Screen methods scale by the pixel size and leave
// the rest to the viewport methods.
Vec4 Mul(const Mat4& m, Vec3 p, float w)
{
    return {m.at(0, 0) * p.x + m.at(0, 1) * p.y + m.at(0, 2) * p.z + m.at(0, 3) * w,
            m.at(1, 0) * p.x + m.at(1, 1) * p.y + m.at(1, 2) * p.z + m.at(1, 3) * w,
            m.at(2, 0) * p.x + m.at(2, 1) * p.y + m.at(2, 2) * p.z + m.at(2, 3) * w,
            m.at(3, 0) * p.x + m.at(3, 1) * p.y + m.at(3, 2) * p.z + m.at(3, 3) * w};
}
} // namespace

void Camera::OnEnable() { RenderWorld::Add(RenderWorld::Get().cameras, this); }
void Camera::OnDisable() { RenderWorld::Remove(RenderWorld::Get().cameras, this); }

std::vector<Camera*> Camera::allCameras()
{
    std::vector<Camera*> out = RenderWorld::Get().cameras;
    // Sorts a copy, lowest depth first; the stable sort keeps equal depths in list order.
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return out;
}

// Cameras tagged MainCamera win over the others, and the second pass runs when there is none. The
// highest depth wins, a tie goes to the earlier in the list, and with no enabled camera the result
// is null.
Camera* Camera::main()
{
    const auto& cams = RenderWorld::Get().cameras;
    Camera* best = nullptr;
    for (Camera* c : cams)
        if (c->gameObject().CompareTag("MainCamera") && (!best || c->depth > best->depth)) best = c;
    if (best) return best;
    for (Camera* c : cams)
        if (!best || c->depth > best->depth) best = c;
    return best;
}

float Camera::pixelWidth() const { return float(Platform::drawableWidth()); }
float Camera::pixelHeight() const { return float(Platform::drawableHeight()); }
float Camera::aspect() const { return pixelHeight() > 0 ? pixelWidth() / pixelHeight() : 1.0f; }

Mat4 Camera::worldToCameraMatrix() const
{
    const Transform& t = transform();
    // The view ignores scale: a scaled parent does not squash the picture.
    return Mat4::TRS(t.position(), t.rotation(), Vec3::one()).inverse();
}

Mat4 Camera::projectionMatrix() const
{
    // Keeps near above zero and far beyond near, so the projection has a depth range to divide by:
    // 0 and 0 become 0.0001 and 0.0011.
    float n = std::max(nearClipPlane, 1e-4f);
    float f = std::max(farClipPlane, n + 1e-3f);
    return Mat4::Perspective(Clamp(fieldOfView, 1e-2f, 179.0f), aspect(), n, f);
}

Ray Camera::ViewportPointToRay(Vec3 p) const
{
    Mat4 inv = viewProjectionMatrix().inverse();
    // Maps 0..1 to -1..1, so the centre 0.5 becomes 0. Depth -1 is the near plane and 1 the far
    // one; p.z is not used.
    Vec3 ndc{p.x * 2 - 1, p.y * 2 - 1, -1};
    Vec3 nearP = inv.MultiplyPoint(ndc);
    Vec3 farP = inv.MultiplyPoint({ndc.x, ndc.y, 1});
    Ray r;
    r.origin = nearP;
    r.direction = (farP - nearP).normalized();
    return r;
}

Ray Camera::ScreenPointToRay(Vec3 p) const
{
    return ViewportPointToRay({p.x / std::max(pixelWidth(), 1.0f), p.y / std::max(pixelHeight(), 1.0f), p.z});
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const
{
    Vec4 c = Mul(viewProjectionMatrix(), world, 1);
    float w = std::fabs(c.w) > 1e-9f ? c.w : 1e-9f;
    // Distance along the forward axis, negative behind the camera, so callers should check it
    // before using x and y.
    float dist = Dot(world - transform().position(), transform().forward());
    return {(c.x / w + 1) * 0.5f, (c.y / w + 1) * 0.5f, dist};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const
{
    Vec3 v = WorldToViewportPoint(world);
    return {v.x * pixelWidth(), v.y * pixelHeight(), v.z};
}

Vec3 Camera::ViewportToWorldPoint(Vec3 p) const
{
    Ray r = ViewportPointToRay({p.x, p.y, 0});
    // The ray leaves from the near plane; z counts from the camera along its forward axis.
    Vec3 eye = transform().position();
    float along = Dot(r.direction, transform().forward());
    // p.z is depth, not ray length: a ray 60 degrees off the axis has along 0.5, so a depth of 10
    // needs t = 20.
    float t = along > 1e-6f ? p.z / along : p.z;
    return eye + r.direction * t;
}

} // namespace gh
