// One frame as the renderer hands it to a back end: cameras with their culled,
// sorted draw lists, the frame's lights and the particle quads. Pointers inside
// are valid only during the OnRender that built the frame.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Camera.h"
#include "Light.h"
#include "Material.h"
#include "Mesh.h"
#include "ParticleSystem.h"
#include "Renderer.h"
#include "engine/platform/QualitySettings.h"

namespace gh::detail {

constexpr int kMaxFrameLights = 32; // lights a frame considers
constexpr int kMaxDrawLights = 8;   // lights one draw sums

// Shader variants: lights 0..kMaxDrawLights, or kMaxDrawLights + 1 for unlit; fog;
// texture; whether any of the draw's lights has a cone (point lights skip that work);
// whether the vertices are skinned (the upper half of the keys).
constexpr int kRigidVariants = (kMaxDrawLights + 2) * 8;
constexpr int kLitVariants = kRigidVariants * 2;
constexpr int VariantKey(int lights, bool lit, bool fog, bool textured, bool spots = false, bool skinned = false)
{
    return (skinned ? kRigidVariants : 0) +
           (((lit ? lights : kMaxDrawLights + 1) * 2 + (lit && spots ? 1 : 0)) * 2 + (fog ? 1 : 0)) * 2 + (textured ? 1 : 0);
}

struct FrameLight {
    LightType type = LightType::Point;
    Vec3 position;
    Vec3 direction;   // where the light shines (spot, directional)
    Color color;      // colour times intensity
    float range = 10;
    float cosOuter = 0, cosInner = 0;
};

struct DrawItem {
    const Mesh* mesh = nullptr;
    uint32_t firstIndex = 0, indexCount = 0; // the submesh drawn
    const Mat4* bones = nullptr;             // skinned draws: model-space bone matrices
    int boneCount = 0;
    const Material* material = nullptr;
    Mat4 model;
    float normalMatrix[9] = {};
    int lightCount = 0;
    int lights[kMaxDrawLights] = {};
    float distance = 0; // camera to bounds centre
    int band = 0;       // coarse distance band of opaque draws
    int variant = 0;    // the lit shader's variant, see VariantKey
    int sortingOrder = 0;
};

struct ParticleVertex {
    Vec3 position;
    Vec2 uv;
    Color color;
};

struct ParticleBatch {
    const Texture* texture = nullptr; // null: the built-in dot
    ParticleBlend blend = ParticleBlend::Additive;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
};

struct CameraView {
    ObjectId camera;
    Mat4 view, projection, viewProjection;
    Vec3 position;
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    Color background;
    std::vector<DrawItem> opaque;
    std::vector<DrawItem> transparent;
    std::vector<ParticleBatch> particleBatches;
    std::vector<ParticleVertex> particleVertices;
};

struct RenderFrame {
    int width = 0, height = 0;
    QualityLevel quality;
    unsigned qualityGeneration = 0;
    bool fog = false;
    Color fogColor;
    float fogStart = 0, fogEnd = 0;
    float gamma = 1; // exponent on every drawn colour: 1 / the brightness
    Color ambient;
    std::vector<FrameLight> lights;
    std::vector<CameraView> views;
    size_t viewCount = 0; // views[0..viewCount) are this frame's; the rest keep their memory
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual bool drawsPixels() const = 0;
    virtual void Draw(const RenderFrame& frame, RenderStats& stats) = 0;
    // Reads the window's finished image into a PNG; false with a log line on failure.
    virtual bool WriteScreenshot(const std::string& path) = 0;
};

// The lit shader's sources for a version line (kDesktopVersion, or kEsVersion for
// OpenGL ES 3.0); lights -1 is the unlit variant.
extern const char* const kDesktopVersion;
extern const char* const kEsVersion;
std::string LitVertexSource(const char* version, bool skinned);
std::string LitFragmentSource(const char* version, int lights, bool fog, bool textured, bool spots);

std::unique_ptr<RenderBackend> MakeNullBackend();
// Null when no GL context is current (the caller falls back to the null back end).
std::unique_ptr<RenderBackend> MakeGlBackend();

} // namespace gh::detail
