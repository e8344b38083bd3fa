// Cameras: a perspective view of the scene. Every camera on an active object
// with the component enabled draws each frame, lowest depth first, so the
// highest depth ends on top. The game switches views (player, sequence camera,
// the enemy's eyes, menu) by activating and deactivating camera objects.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Ray.h"
#include "engine/scene/Fields.h"

namespace gh {

enum class CameraClearFlags { SolidColor, Depth, Nothing, Skybox };
template <> struct EnumNames<CameraClearFlags> {
    static constexpr const char* names[] = {"SolidColor", "Depth", "Nothing", "Skybox"}; // Skybox clears to the colour
};

class Camera : public Component {
public:
    float fieldOfView = 60.0f;    // vertical, degrees
    float nearClipPlane = 0.3f;   // world units
    float farClipPlane = 1000.0f;
    float depth = 0.0f;           // draw order: higher draws later (on top)
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    Color backgroundColor{0.0f, 0.0f, 0.0f, 1.0f};
    int cullingMask = -1;         // layer bits this camera draws

    void OnEnable();
    void OnDisable();

    // The enabled camera tagged "MainCamera", else the enabled one of highest depth; null if none.
    static Camera* main();
    // The cameras that draw this frame, in drawing order.
    static std::vector<Camera*> allCameras();

    // Screen size in pixels and aspect ratio this camera projects to.
    float pixelWidth() const;
    float pixelHeight() const;
    float aspect() const;

    Mat4 worldToCameraMatrix() const;
    Mat4 projectionMatrix() const;
    Mat4 viewProjectionMatrix() const { return projectionMatrix() * worldToCameraMatrix(); }

    // Viewport points run (0,0) bottom left to (1,1) top right; screen points in pixels.
    // z of the result of WorldTo... is the distance in front of the camera (world units).
    Ray ViewportPointToRay(Vec3 viewportPoint) const;
    Ray ScreenPointToRay(Vec3 screenPoint) const;
    Vec3 WorldToViewportPoint(Vec3 world) const;
    Vec3 WorldToScreenPoint(Vec3 world) const;
    Vec3 ViewportToWorldPoint(Vec3 viewportPoint) const; // z: distance from the camera

    static void Fields(auto& f)
    {
        f("fieldOfView", &Camera::fieldOfView);
        f("nearClipPlane", &Camera::nearClipPlane);
        f("farClipPlane", &Camera::farClipPlane);
        f("depth", &Camera::depth);
        f("clearFlags", &Camera::clearFlags);
        f("backgroundColor", &Camera::backgroundColor);
        f("cullingMask", &Camera::cullingMask);
    }
};

} // namespace gh
