// Building the frame: cameras in depth order, culling, light selection and
// sorting on the CPU; a back end turns it into pixels (or nothing, headless).
#include "Renderer.h"

#include <algorithm>
#include <array>
#include <chrono>

#include "Light.h"
#include "MeshFilter.h"
#include "MeshRenderer.h"
#include "Portals.h"
#include "RenderFrame.h"
#include "RenderSettings.h"
#include "RenderWorld.h"
#include "SkinnedMeshRenderer.h"
#include "StaticBatching.h"
#include "TextMesh.h"
#include "Texture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/scene/ComponentRegistry.h"

namespace gh {

namespace {

using detail::FrustumPlanes;
using detail::Plane;

bool SphereVisible(const Plane planes[6], Vec3 c, float r)
{
    for (int i = 0; i < 6; ++i)
        if (Dot(planes[i].n, c) + planes[i].d < -r) return false;
    return true;
}

float MaxScale(const Mat4& m)
{
    auto col = [&](int c) { return Vec3{m.at(0, c), m.at(1, c), m.at(2, c)}.sqrLength(); };
    return std::sqrt(std::max({col(0), col(1), col(2)}));
}

// The world box a renderer is culled by (the frustum, its rooms) and lit by (the lamps that
// reach it): its mesh's box placed, tighter than the bounding sphere for the house's long walls
// and flat floors, which a sphere makes "visible" from rooms away; or for a skinned mesh the
// box around its widened sphere (limbs swing past the bind pose's bounds).
detail::Aabb CullingBox(const MeshRenderer& r, const Mesh& mesh, const Mat4& model)
{
    if (!r.isSkinned()) return detail::WorldBox(model, mesh.boundsMin(), mesh.boundsMax());
    const Vec3 c = model.MultiplyPoint(mesh.boundsCenter());
    const float radius = mesh.boundsRadius() * MaxScale(model) * 1.5f;
    const Vec3 half{radius, radius, radius};
    return {c - half, c + half};
}

void NormalMatrix(const Mat4& model, float out[9])
{
    Mat4 it = model.inverse().transposed();
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) out[c * 3 + r] = it.at(r, c);
}

// A skinned renderer's bone matrices for its draw (valid for the frame), when they fit its mesh.
void PoseOf(MeshRenderer& r, const Mesh& mesh, detail::DrawItem& item)
{
    if (!r.isSkinned()) return;
    const std::vector<Mat4>& bones = static_cast<SkinnedMeshRenderer&>(r).boneMatrices();
    if (!bones.empty() && mesh.skin.size() == mesh.vertices.size()) {
        item.bones = bones.data();
        item.boneCount = int(bones.size());
    }
}

// Things smaller than this (bounding radius, world units) are left out wholly inside the fog:
// what stands behind them is fogged the same (the house's walls, floors and ceilings are larger).
constexpr float kFogCullRadius = 1.5f;

float Luminance(Color c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }

// The light a lightmapped object's fourth lightmap channel stands for: the nearest flickering
// lamp that reaches its bounds, as it shines now (black when none does, or it is off).
Color FlickerLight(const std::vector<detail::FrameLight>& lights, Vec3 c, float r)
{
    Color out = Color::black();
    float nearest = 1e30f;
    for (const auto& l : lights) {
        if (!l.bakedFlicker) continue;
        const float d = Distance(l.position, c);
        if (d > l.range + r || d >= nearest) continue;
        nearest = d;
        out = l.color;
    }
    return out;
}

// Picks the lights that matter most for one object: directional lights first,
// then point and spot lights by their brightness at the object. A lightmapped
// object already has the baked lights in its lightmap and skips them (flickering
// ones too: they are in the lightmap's fourth channel). A light whose range ends
// short of the object's world box is left out: it would add nothing there, and each
// light a draw takes costs every one of its pixels (a long wall's sphere reaches lamps
// rooms away). So is one whose light does not get through the doorways to the rooms
// the object is in and seen in (`rooms`): a wall does not let it through, and a floor
// under the whole house takes it only while the room it lights is in view.
int SelectLights(const std::vector<detail::FrameLight>& lights, Vec3 c, float r, const detail::Aabb& box, int maxLights, int out[],
                 bool skipBaked, const detail::PortalCuller* reach, uint64_t rooms)
{
    struct Scored {
        float score;
        int index;
    };
    Scored best[detail::kMaxDrawLights];
    int n = 0;
    for (int i = 0; i < int(lights.size()); ++i) {
        const auto& l = lights[size_t(i)];
        if (skipBaked && (l.baked || l.bakedFlicker)) continue;
        float score;
        if (l.type == LightType::Directional) {
            score = 1e30f;
        } else {
            float d = Distance(l.position, c);
            if (d > l.range + r) continue;
            const Vec3& p = l.position;
            const Vec3 gap{std::max({box.lo.x - p.x, p.x - box.hi.x, 0.0f}), std::max({box.lo.y - p.y, p.y - box.hi.y, 0.0f}),
                           std::max({box.lo.z - p.z, p.z - box.hi.z, 0.0f})};
            if (gap.sqrLength() > l.range * l.range) continue;
            if (reach && !reach->LightReaches(size_t(i), rooms, box)) continue;
            if (l.type == LightType::Spot && d > r) {
                // Skip objects wholly behind or outside the cone (with the bounds as slack).
                float cosToObj = Dot((c - l.position) / d, l.direction);
                float slack = std::asin(std::min(r / d, 1.0f));
                if (std::acos(Clamp(cosToObj, -1, 1)) - slack > std::acos(Clamp(l.cosOuter, -1, 1))) continue;
            }
            score = Luminance(l.color) / (1.0f + d * d);
        }
        if (n < maxLights) {
            best[n++] = {score, i};
        } else {
            int worst = 0;
            for (int k = 1; k < n; ++k)
                if (best[k].score < best[worst].score) worst = k;
            if (score > best[worst].score) best[worst] = {score, i};
        }
    }
    for (int k = 0; k < n; ++k) out[k] = best[k].index;
    return n;
}

// A spot light's cone as a view-projection (its shadow map's too); false for a cone too wide for one.
bool ConeViewProjection(const detail::FrameLight& l, Mat4& out)
{
    const float fov = std::acos(Clamp(l.cosOuter, -1, 1)) * 2 * kRad2Deg * 1.1f;
    out = Mat4::Perspective(std::min(fov, 170.0f), 1.0f, 0.05f, std::max(l.range, 0.1f)) * l.view;
    return fov <= 170.0f;
}

// The six planes (as FrustumPlanes orders them) of the box a point light's range spans.
void RangeBox(Vec3 p, float range, Plane out[6])
{
    for (int axis = 0; axis < 3; ++axis) {
        Vec3 n;
        n[axis] = 1;
        out[axis * 2] = {n, range - p[axis]};       // p[axis] - range <= x
        out[axis * 2 + 1] = {-n, range + p[axis]};  // x <= p[axis] + range
    }
}

// Lights: the frame's live lights, the brightest near the main view (`eye`) when there are more
// than a frame takes.
void GatherLights(const RenderWorld& world, Vec3 eye, std::vector<detail::FrameLight>& lights)
{
    lights.clear();
    for (Light* l : world.lights) {
        if (l->intensity <= 0) continue;
        detail::FrameLight fl;
        fl.type = l->type;
        fl.position = l->transform().position();
        fl.direction = l->transform().forward();
        fl.color = {l->color.r * l->intensity, l->color.g * l->intensity, l->color.b * l->intensity, 1};
        fl.range = std::max(l->range, 1e-3f);
        float half = Clamp(l->spotAngle, 1.0f, 179.0f) * 0.5f * kDeg2Rad;
        fl.cosOuter = std::cos(half);
        fl.cosInner = std::cos(half * 0.8f);
        fl.baked = l->baked;
        fl.bakedFlicker = l->bakedFlicker && l->type != LightType::Directional;
        fl.shadows = l->shadows && l->type == LightType::Spot;
        fl.shadowCullingMask = l->shadowCullingMask;
        fl.view = Mat4::TRS(fl.position, l->transform().rotation(), Vec3::one()).inverse();
        lights.push_back(fl);
    }
    if (lights.size() > size_t(detail::kMaxFrameLights)) {
        std::stable_sort(lights.begin(), lights.end(), [&](const auto& a, const auto& b) {
            float da = a.type == LightType::Directional ? -1 : Distance(a.position, eye) - a.range;
            float db = b.type == LightType::Directional ? -1 : Distance(b.position, eye) - b.range;
            return da < db;
        });
        lights.resize(size_t(detail::kMaxFrameLights));
    }
}

// Baked light: the scene's lightmaps, unless switched off (an unloaded one stays a null slot).
void GatherLightmaps(detail::RenderFrame& f)
{
    f.lightmaps.clear();
    if (RenderSettings::Get().useLightmaps)
        for (const auto& t : RenderSettings::Get().lightmaps) f.lightmaps.push_back(t && t->loaded() ? t.get() : nullptr);
    f.lightmapScale = RenderSettings::Get().lightmapScale;
}

// A renderer one view sees, with where it stands this frame.
struct SeenRenderer {
    size_t index;         // in RenderWorld order
    MeshRenderer* renderer;
    const Mesh* mesh;
    Mat4 model;
    Vec3 center;          // of its bounds, in the world
    float radius;         // of its bounding sphere (widened for a skinned one)
    detail::Aabb box;     // CullingBox
};

// The one culling of the frame, for a camera's view and the torch's alike: every renderer on the
// mask's layers with a mesh to draw whose bounds meet the frustum (`planes`) and, given `rooms`
// (the doorways walked from the view's eye), stand in a room seen through them. `seen` gets each.
template <class Seen>
void CullRenderers(const RenderWorld& world, const Plane planes[6], int layerMask, const detail::PortalCuller* rooms,
                   const std::vector<uint64_t>& rendererRooms, Seen&& seen)
{
    for (size_t ri = 0; ri < world.renderers.size(); ++ri) {
        MeshRenderer* r = world.renderers[ri];
        GameObject& go = r->gameObject();
        if (!(layerMask & (1 << (go.layer & 31)))) continue;
        const Mesh* mesh = r->drawnMesh();
        if (!mesh || mesh->indices.empty()) continue;
        SeenRenderer s{ri, r, mesh, go.transform().localToWorldMatrix(), {}, 0, {}};
        s.center = s.model.MultiplyPoint(mesh->boundsCenter());
        s.radius = mesh->boundsRadius() * MaxScale(s.model);
        if (r->isSkinned()) s.radius *= 1.5f; // limbs swing past the bind pose's bounds
        if (!SphereVisible(planes, s.center, s.radius)) continue;
        s.box = CullingBox(*r, *mesh, s.model);
        if (!r->isSkinned() && !detail::BoxInside(planes, 6, s.box)) continue;
        if (rooms && rendererRooms[ri] && !rooms->Visible(rendererRooms[ri], s.box)) continue;
        seen(s);
    }
}

// Opaque: near to far in coarse distance bands, so the depth test spares the pixels of walls and
// floors behind furniture (fill rate is what software and phone GPUs lack); within a band, grouped
// by material then mesh so state changes are few. Blended: back to front.
void SortView(detail::CameraView& v)
{
    for (auto& it : v.opaque) it.band = int(std::sqrt(std::max(it.distance, 0.0f)) * 2.0f);
    std::sort(v.opaque.begin(), v.opaque.end(), [](const auto& a, const auto& b) {
        if (a.band != b.band) return a.band < b.band;
        if (a.variant != b.variant) return a.variant < b.variant;
        if (a.material != b.material) return a.material < b.material;
        if (a.mesh != b.mesh) return a.mesh < b.mesh;
        return a.distance < b.distance;
    });
    std::stable_sort(v.transparent.begin(), v.transparent.end(), [](const auto& a, const auto& b) {
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
        return a.distance > b.distance;
    });
}

// Particles as quads facing the camera, in batches by system.
void BuildParticles(const RenderWorld& world, const Camera& cam, detail::CameraView& v)
{
    Mat4 camWorld = v.view.inverse();
    Vec3 right{camWorld.at(0, 0), camWorld.at(1, 0), camWorld.at(2, 0)};
    Vec3 up{camWorld.at(0, 1), camWorld.at(1, 1), camWorld.at(2, 1)};
    for (ParticleSystem* ps : world.particles) {
        if (ps->particles().empty()) continue;
        if (!(cam.cullingMask & (1 << (ps->gameObject().layer & 31)))) continue;
        detail::ParticleBatch b;
        b.texture = ps->texture.get();
        b.blend = ps->blend;
        b.firstVertex = uint32_t(v.particleVertices.size());
        for (const Particle& p : ps->particles()) {
            float t = Clamp01(p.age / p.lifetime);
            float half = p.size * LerpF(1.0f, ps->endSizeFactor, t) * 0.5f;
            Color col{LerpF(ps->startColor.r, ps->endColor.r, t), LerpF(ps->startColor.g, ps->endColor.g, t),
                      LerpF(ps->startColor.b, ps->endColor.b, t), LerpF(ps->startColor.a, ps->endColor.a, t)};
            Vec3 rx = right * half, uy = up * half;
            detail::ParticleVertex q[4] = {{p.position - rx - uy, {0, 0}, col}, {p.position - rx + uy, {0, 1}, col},
                                           {p.position + rx + uy, {1, 1}, col}, {p.position + rx - uy, {1, 0}, col}};
            for (int k : {0, 1, 2, 0, 2, 3}) v.particleVertices.push_back(q[k]);
        }
        b.vertexCount = uint32_t(v.particleVertices.size()) - b.firstVertex;
        v.particleBatches.push_back(b);
    }
}

class NullBackend : public detail::RenderBackend {
public:
    bool drawsPixels() const override { return false; }
    void Draw(const detail::RenderFrame&, RenderStats&) override {}
    bool WriteScreenshot(const std::string& path) override
    {
        Log::Warning("Screenshot " + path + " skipped: nothing is drawn without a window");
        return false;
    }
};

} // namespace

namespace detail {
std::unique_ptr<RenderBackend> MakeNullBackend() { return std::make_unique<NullBackend>(); }
} // namespace detail

RenderSystem::RenderSystem(bool headless)
    : m_headless(true), m_frame(std::make_unique<detail::RenderFrame>()), m_portals(std::make_unique<detail::PortalCuller>())
{
    if (!headless) AttachWindow();
    if (!m_backend) m_backend = detail::MakeNullBackend();
}

bool RenderSystem::AttachWindow()
{
    if (!m_headless) return true;
    std::unique_ptr<detail::RenderBackend> gl;
    if (Platform::glContext()) gl = detail::MakeGlBackend();
    if (!gl) {
        Log::Error("The renderer has no OpenGL context (was the window opened first?); the scene is not drawn");
        return false;
    }
    m_backend = std::move(gl);
    m_headless = false;
    return true;
}

RenderSystem::~RenderSystem() = default;

void RenderSystem::OnRender()
{
    if (!m_backend->drawsPixels()) {
        // Nothing is drawn without a window, so nothing is culled, sorted or lit either;
        // the figures are worked out only if someone asks for them (stats()).
        m_statsStale = true;
        return;
    }
    auto t0 = std::chrono::steady_clock::now();
    const double cpu0 = Platform::threadCpuSeconds();
    buildFrame();
    m_stats.drawCalls = 0;
    m_stats.buildMilliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    m_backend->Draw(*m_frame, m_stats);
    m_stats.cpuMilliseconds = (Platform::threadCpuSeconds() - cpu0) * 1e3;
    m_stats.wallMilliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

const RenderStats& RenderSystem::stats() const
{
    if (m_statsStale) {
        m_statsStale = false;
        buildFrame();
        m_stats.drawCalls = 0;
        m_stats.buildMilliseconds = m_stats.cpuMilliseconds = m_stats.wallMilliseconds = 0;
    }
    return m_stats;
}

void RenderSystem::buildFrame() const
{
    detail::RenderFrame& f = *m_frame;
    const RenderWorld& world = RenderWorld::Get();
    f.width = Platform::drawableWidth();
    f.height = Platform::drawableHeight();
    f.quality = QualitySettings::current();
    f.qualityGeneration = QualitySettings::generation();
    f.fog = RenderSettings::Get().fog;
    f.fogColor = RenderSettings::Get().fogColor;
    f.fogStart = RenderSettings::Get().fogStartDistance;
    f.fogEnd = std::max(RenderSettings::Get().fogEndDistance, RenderSettings::Get().fogStartDistance + 1e-3f);
    f.gamma = 1.0f / RenderSettings::SafeBrightness(RenderSettings::Get().brightness);
    f.ambient = RenderSettings::Get().ambientLight;

    std::vector<Camera*> cameras = Camera::allCameras();
    const Vec3 eye = cameras.empty() ? Vec3{} : cameras.back()->transform().position();
    GatherLights(world, eye, f.lights);
    GatherLightmaps(f);
    gatherRooms();
    gatherShadowCasters(eye);

    m_stats.cameras = int(cameras.size());
    m_stats.cameraOrder.clear();
    m_stats.renderersVisible = 0;
    m_stats.drawLights = 0;
    m_stats.lights = int(f.lights.size());
    m_stats.particles = 0;
    m_stats.shadowCasters = int(f.shadow.casters.size());
    m_stats.fog = f.fog;
    m_stats.fogStart = f.fogStart;
    m_stats.fogEnd = f.fogEnd;
    for (ParticleSystem* ps : world.particles) m_stats.particles += ps->particleCount();

    if (f.views.size() < cameras.size()) f.views.resize(cameras.size());
    f.viewCount = cameras.size();
    for (size_t ci = 0; ci < cameras.size(); ++ci) {
        detail::CameraView& v = f.views[ci];
        m_stats.cameraOrder.push_back(cameras[ci]->id());
        buildView(*cameras[ci], v);
        SortView(v);
        m_stats.renderersVisible += int(v.opaque.size() + v.transparent.size());
        if (m_backend->drawsPixels()) BuildParticles(world, *cameras[ci], v);
    }
}

void RenderSystem::gatherRooms() const
{
    const detail::RenderFrame& f = *m_frame;
    const RenderWorld& world = RenderWorld::Get();
    // Rooms and doorways: which rooms each renderer reaches, once for every view of the frame.
    detail::PortalCuller& portals = *m_portals;
    const bool cullByRooms = RenderSettings::Get().portalCulling, lightByRooms = RenderSettings::Get().lightsByRooms;
    if ((cullByRooms || lightByRooms) && !world.rooms.empty()) portals.Gather(world.rooms, world.portals);
    else portals.Clear();
    m_rendererRooms.assign(world.renderers.size(), 0);
    if (portals.empty()) return;
    for (size_t i = 0; i < world.renderers.size(); ++i) {
        MeshRenderer* r = world.renderers[i];
        const Mesh* mesh = r->drawnMesh();
        if (!mesh || mesh->indices.empty()) continue;
        m_rendererRooms[i] = portals.RoomsOf(CullingBox(*r, *mesh, r->gameObject().transform().localToWorldMatrix()));
    }

    // Where each lamp's light gets to through the doorways (a draw takes only the lights that reach it).
    portals.ClearLights(f.lights.size());
    if (!lightByRooms) return;
    for (size_t i = 0; i < f.lights.size(); ++i) {
        const detail::FrameLight& l = f.lights[i];
        if (l.type == LightType::Directional) continue;
        Plane bounds[6];
        Mat4 cone;
        if (l.type == LightType::Spot && ConeViewProjection(l, cone)) FrustumPlanes(cone, bounds);
        else RangeBox(l.position, l.range, bounds);
        portals.WalkLight(i, l.position, bounds);
    }
}

void RenderSystem::gatherShadowCasters(Vec3 eye) const
{
    // The torch's shadow: of the shadow-casting spot lights the one nearest the view, seen
    // from itself, with everything opaque in its cone as casters (whole meshes: depth needs
    // no materials).
    detail::RenderFrame& f = *m_frame;
    f.shadow.active = false;
    f.shadow.light = -1;
    f.shadow.casters.clear();
    if (f.quality.shadows)
        for (size_t i = 0; i < f.lights.size(); ++i)
            if (f.lights[i].shadows &&
                (f.shadow.light < 0 || Distance(f.lights[i].position, eye) < Distance(f.lights[size_t(f.shadow.light)].position, eye)))
                f.shadow.light = int(i);
    if (f.shadow.light < 0) return;
    const detail::FrameLight& l = f.lights[size_t(f.shadow.light)];
    ConeViewProjection(l, f.shadow.viewProjection);
    f.shadow.active = true;
    Plane planes[6];
    FrustumPlanes(f.shadow.viewProjection, planes);
    // What the light cannot see through the doorways from where it is stands behind walls
    // that are nearer to it in the map: only what it sees casts (in view of a camera or not).
    detail::PortalCuller& portals = *m_portals;
    const bool byRooms = RenderSettings::Get().portalCulling && !portals.empty() && portals.Begin(l.position, planes);
    CullRenderers(RenderWorld::Get(), planes, l.shadowCullingMask, byRooms ? &portals : nullptr, m_rendererRooms,
                  [&](const SeenRenderer& s) {
                      if (s.renderer->drawnMaterial(*s.mesh, 0).renderMode != RenderMode::Opaque) return;
                      detail::DrawItem item;
                      item.model = s.model;
                      PoseOf(*s.renderer, *s.mesh, item);
                      item.mesh = s.mesh;
                      item.indexCount = uint32_t(s.mesh->indices.size());
                      f.shadow.casters.push_back(item);
                  });
}

void RenderSystem::buildView(const Camera& cam, detail::CameraView& v) const
{
    const detail::RenderFrame& f = *m_frame;
    v.camera = cam.id();
    v.view = cam.worldToCameraMatrix();
    v.projection = cam.projectionMatrix();
    v.viewProjection = v.projection * v.view;
    v.position = cam.transform().position();
    v.clearFlags = cam.clearFlags;
    v.background = cam.backgroundColor;
    v.opaque.clear();
    v.transparent.clear();
    v.particleBatches.clear();
    v.particleVertices.clear();

    Plane planes[6];
    FrustumPlanes(v.viewProjection, planes);
    // A camera in a room sees only what the doorways in its view let it see.
    // The rooms in view also bound the lamps: a floor under the whole house takes the kitchen's
    // lamp only while the kitchen is seen (so the picture is the same, culled by rooms or not).
    detail::PortalCuller& portals = *m_portals;
    const bool walked = !portals.empty() && portals.Begin(v.position, planes);
    const bool byRooms = RenderSettings::Get().portalCulling && walked;
    const uint64_t roomsInView = walked ? portals.reachedRooms() : ~uint64_t(0);
    const detail::PortalCuller* reach = RenderSettings::Get().lightsByRooms && !portals.empty() ? &portals : nullptr;
    const int maxLights = std::clamp(f.quality.maxLights, 1, detail::kMaxDrawLights);
    CullRenderers(RenderWorld::Get(), planes, cam.cullingMask, byRooms ? &portals : nullptr, m_rendererRooms, [&](const SeenRenderer& s) {
        // Small things wholly past the fog's end would show as nothing but fog, in front of
        // the fogged walls behind them (which stay): they are left out.
        if (f.fog && s.radius < kFogCullRadius && v.view.MultiplyPoint(s.center).z - s.radius > f.fogEnd) return;
        MeshRenderer& r = *s.renderer;
        const Mesh& mesh = *s.mesh;
        detail::DrawItem item;
        item.model = s.model;
        PoseOf(r, mesh, item);
        item.mesh = &mesh;
        NormalMatrix(item.model, item.normalMatrix);
        // Static renderers with a loaded lightmap take their light from it.
        const int lightmap = !r.isSkinned() && r.lightmapIndex >= 0 && size_t(r.lightmapIndex) < f.lightmaps.size() &&
                                     f.lightmaps[size_t(r.lightmapIndex)]
                                 ? r.lightmapIndex
                                 : -1;
        item.distance = Distance(s.center, v.position);
        item.sortingOrder = r.sortingOrder;
        const Color flicker = lightmap >= 0 ? FlickerLight(f.lights, s.center, s.radius) : Color::black();
        for (int sm = 0; sm < mesh.subMeshCount(); ++sm) {
            SubMesh range = mesh.subMesh(sm);
            if (range.indexCount == 0) continue;
            item.firstIndex = range.firstIndex;
            item.indexCount = range.indexCount;
            item.material = &r.drawnMaterial(mesh, sm);
            item.lightmap = lightmap;
            item.lightmapScaleOffset = r.lightmapScaleOffset;
            item.lightmapFlicker = flicker;
            const bool lit = item.material->lit;
            item.lightCount = lit ? SelectLights(f.lights, s.center, s.radius, s.box, maxLights, item.lights, lightmap >= 0, reach,
                                                   m_rendererRooms[s.index] & roomsInView)
                                    : 0;
            m_stats.drawLights += item.lightCount;
            const Texture* tex = item.material->texture.get();
            bool spots = false, shadowed = false;
            for (int k = 0; k < item.lightCount; ++k) {
                spots = spots || f.lights[size_t(item.lights[k])].type == LightType::Spot;
                if (item.lights[k] == f.shadow.light) {
                    std::swap(item.lights[k], item.lights[0]); // the shader shadows the first light
                    shadowed = true;
                }
            }
            item.variant = detail::VariantKey(item.lightCount, lit, f.fog, tex && !tex->pixels.empty(), spots,
                                              item.bones != nullptr, lightmap >= 0, shadowed);
            (item.material->renderMode == RenderMode::Opaque ? v.opaque : v.transparent).push_back(item);
        }
    });
}

void RenderSystem::OnFrameEnd()
{
    if (m_screenshotPath.empty()) return;
    std::string path = std::move(m_screenshotPath);
    m_screenshotPath.clear();
    if (m_backend->WriteScreenshot(path)) Log::Info("Screenshot written to " + path);
}

void Renderer::RequestScreenshot(const std::string& path)
{
    if (RenderSystem* r = Current()) r->RequestScreenshot(path);
    else Log::Warning("Screenshot " + path + " skipped: the renderer is not installed");
}

RenderSystem* Renderer::Current()
{
    Engine* e = Engine::Current();
    return e ? e->GetSystem<RenderSystem>() : nullptr;
}

const RenderStats& Renderer::stats()
{
    static const RenderStats none;
    RenderSystem* r = Current();
    return r ? r->stats() : none;
}

void RegisterRenderComponents()
{
    RegisterComponent<MeshFilter>("MeshFilter");
    RegisterComponent<MeshRenderer>("MeshRenderer");
    RegisterComponent<SkinnedMeshRenderer>("SkinnedMeshRenderer");
    RegisterComponent<BoneAttachment>("BoneAttachment");
    RegisterComponent<StaticBatching>("StaticBatching");
    RegisterComponent<Light>("Light");
    RegisterComponent<Camera>("Camera");
    RegisterComponent<ParticleSystem>("ParticleSystem");
    RegisterComponent<TextMesh>("TextMesh");
    RegisterComponent<RoomVolume>("RoomVolume");
    RegisterComponent<RoomPortal>("RoomPortal");
    RegisterMeshLoader();
    RegisterModelLoader();
    RegisterTextureLoader();
    RegisterMaterialLoader();
    RenderSettings::RegisterSceneSettings();
}

RenderSystem* InstallRender(Engine& engine, bool headless)
{
    RegisterRenderComponents();
    if (RenderSystem* r = engine.GetSystem<RenderSystem>()) {
        if (!headless) r->AttachWindow();
        return r;
    }
    return engine.AddSystem(std::make_unique<RenderSystem>(headless), 100);
}

} // namespace gh
