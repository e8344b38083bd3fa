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

constexpr int kShadowMapSize = 512; // texels a side of the one spot light's shadow map

// Shader variants: lights 0..kMaxDrawLights, or kMaxDrawLights + 1 for unlit; fog;
// texture; whether any of the draw's lights has a cone (point lights skip that work);
// whether the surface takes its static light from a lightmap; whether the first of its
// lights casts the frame's shadow; whether the vertices are skinned (the upper half of the keys).
constexpr int kRigidVariants = (kMaxDrawLights + 2) * 32;
constexpr int kLitVariants = kRigidVariants * 2;
constexpr int VariantKey(int lights, bool lit, bool fog, bool textured, bool spots = false, bool skinned = false,
                         bool lightmapped = false, bool shadowed = false)
{
    return (skinned ? kRigidVariants : 0) +
           (((((lit ? lights : kMaxDrawLights + 1) * 2 + (lit && spots ? 1 : 0)) * 2 + (fog ? 1 : 0)) * 2 + (textured ? 1 : 0)) * 2 +
            (lit && lightmapped ? 1 : 0)) * 2 +
           (lit && shadowed && lights > 0 ? 1 : 0);
}

// What a variant key stands for (VariantKey's inverse).
struct VariantParts {
    int lights = 0;
    bool lit = true, spots = false, fog = false, textured = false, lightmapped = false, shadowed = false, skinned = false;
};
constexpr VariantParts DecodeVariant(int key)
{
    VariantParts p;
    p.skinned = key >= kRigidVariants;
    int k = key % kRigidVariants;
    p.shadowed = k % 2;
    p.lightmapped = (k / 2) % 2;
    p.textured = (k / 4) % 2;
    p.fog = (k / 8) % 2;
    p.spots = (k / 16) % 2;
    p.lights = k / 32;
    p.lit = p.lights <= kMaxDrawLights;
    if (!p.lit) p.lights = -1;
    return p;
}
// Keys a draw can have (the others repeat one of these or cannot occur): the shader test compiles these.
constexpr bool VariantOccurs(int key)
{
    VariantParts p = DecodeVariant(key);
    return VariantKey(p.lit ? p.lights : 0, p.lit, p.fog, p.textured, p.spots, p.skinned, p.lightmapped, p.shadowed) == key;
}

struct FrameLight {
    LightType type = LightType::Point;
    Vec3 position;
    Vec3 direction;   // where the light shines (spot, directional)
    Color color;      // colour times intensity
    float range = 10;
    float cosOuter = 0, cosInner = 0;
    bool baked = false; // in the lightmaps: lightmapped surfaces leave it out
    bool bakedFlicker = false; // in the lightmaps' fourth channel at intensity 1: lightmapped surfaces scale that
    bool shadows = false;
    int shadowCullingMask = -1;
    Mat4 view;          // world to the light's own space (+Z along its direction)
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
    int lightmap = -1;                       // index into RenderFrame::lightmaps, or none
    Vec4 lightmapScaleOffset{1, 1, 0, 0};
    Color lightmapFlicker = Color::black(); // what the lightmap's fourth channel is scaled by (a flickering lamp's light)
};

// The one shadow-casting spot light of the frame: its view, and what stands in its cone.
struct ShadowView {
    bool active = false;
    int light = -1; // frame light index
    Mat4 viewProjection;
    std::vector<DrawItem> casters; // mesh, range, model and bones only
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
    std::vector<Texture*> lightmaps; // null entries: not loaded (a back end may release their pixels once it has them)
    float lightmapScale = 1;
    ShadowView shadow;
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
std::string LitFragmentSource(const char* version, int lights, bool fog, bool textured, bool spots, bool lightmapped = false,
                              bool shadowed = false, bool gamma = true);
std::string LitVertexSource(const char* version, bool skinned, bool lightmapped, bool shadowed);
// Every shader the back end can compile, each lit variant a draw can ask for once:
// what the ES 3.00 check (tests/engine/render) feeds to glslangValidator.
struct ShaderSource {
    std::string name;
    bool vertex = true;
    std::string source;
};
std::vector<ShaderSource> AllShaderSources(const char* version);
// The shadow map's depth-only pass.
std::string ShadowVertexSource(const char* version, bool skinned);
std::string ShadowFragmentSource(const char* version);

std::unique_ptr<RenderBackend> MakeNullBackend();
// Null when no GL context is current (the caller falls back to the null back end).
std::unique_ptr<RenderBackend> MakeGlBackend();

} // namespace gh::detail
