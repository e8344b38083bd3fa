// The renderer: draws every live camera's view of the scene, forward-lit with
// fog, then the particles, into the window's back buffer.
//
// Frame contract with the rest of the engine (and the screen UI):
//   OnRender (this system)   - the 3D scene is drawn and, when the quality level
//                              scales or multisamples, resolved into the window's
//                              default framebuffer, which is left bound with the
//                              full window as viewport.
//   OnGUIBegin / OnGUIEnd    - the UI draws on top, into the same framebuffer.
//   OnFrameEnd (this system) - a requested screenshot reads the finished image.
//   after Engine::Step       - the window loop (RunWindowed) swaps and paces.
// So nothing in the engine swaps buffers: whoever steps the engine with a window
// calls Platform::SwapWindow() after Step.
//
// Headless engines get a null back end: every component keeps its state and
// updates (particles simulate), nothing draws, and so the frame is not built at
// all (no culling, sorting or light choice); cameras still answer rays, and
// stats() works the frame's figures out when asked.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/EngineSystem.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace gh {

class Camera;
class Material;
class Mesh;
class ParticleSystem;

// What the last frame did, for tests, benches and the frame-time overlay.
struct RenderStats {
    int cameras = 0;
    int renderersVisible = 0;   // after culling, summed over cameras
    int lights = 0;             // live lights of the frame
    int drawLights = 0;         // lights summed per pixel, added up over the draws (each costs all of its draw's pixels)
    int drawCalls = 0;          // GL draws issued (0 in headless)
    int particles = 0;
    int shadowCasters = 0;      // renderers drawn into the torch's shadow map (when it is drawn)
    double cpuMilliseconds = 0;   // CPU time of the renderer's OnRender on its thread, GL calls included
    double buildMilliseconds = 0; // of that, culling, light choice, sorting and particle quads
    double wallMilliseconds = 0;  // OnRender from start to end, waits for the driver included
    std::vector<ObjectId> cameraOrder; // cameras as drawn
    float fogStart = 0, fogEnd = 0;    // the fog the frame used
    bool fog = false;
};

namespace detail {
struct CameraView;
class PortalCuller;
class RenderBackend;
struct RenderFrame;
}

class RenderSystem : public EngineSystem {
public:
    explicit RenderSystem(bool headless);
    ~RenderSystem() override;

    void OnRender() override;
    void OnFrameEnd() override;

    bool headless() const { return m_headless; }
    // Switches a headless renderer to drawing once a window exists; false (and a log line) without a GL context.
    bool AttachWindow();
    // The last frame's figures; headless, worked out from the scene as it stands now.
    const RenderStats& stats() const;
    void RequestScreenshot(std::string path) { m_screenshotPath = std::move(path); }

private:
    // Cameras, culling, light choice, sorting and particle quads into m_frame; fills m_stats.
    // Its stages, in order: the lights and lightmaps, then these three, then per camera its
    // sort and particle quads. The views and the shadow casters are culled the one way.
    void buildFrame() const;
    // Which rooms each renderer stands in and where each lamp's light gets to through the doorways.
    void gatherRooms() const;
    // The torch's shadow map: its light (the shadowed spot nearest `eye`) and what casts into it.
    void gatherShadowCasters(Vec3 eye) const;
    // One camera's draws: what it sees (culled), each with its material, lightmap and lights.
    void buildView(const Camera& cam, detail::CameraView& v) const;

    bool m_headless;
    std::unique_ptr<detail::RenderBackend> m_backend;
    std::unique_ptr<detail::RenderFrame> m_frame;
    std::unique_ptr<detail::PortalCuller> m_portals;
    mutable std::vector<uint64_t> m_rendererRooms; // the frame's rooms of each renderer (RenderWorld order)
    mutable RenderStats m_stats;
    mutable bool m_statsStale = false;  // headless: a frame passed since m_stats was worked out
    std::string m_screenshotPath;
};

class Renderer {
public:
    // Writes the next finished frame to a PNG file (after the UI drew). Headless: a warning, no file.
    static void RequestScreenshot(const std::string& path);
    // The current engine's render system, or null before InstallRender.
    static RenderSystem* Current();
    static const RenderStats& stats();
};

// Registers MeshFilter, MeshRenderer, Light, Camera, ParticleSystem, RoomVolume, RoomPortal, the mesh,
// texture and material loaders and the "render" scene settings. Once per process.
void RegisterRenderComponents();
// Adds the render system (order 100). A GL back end needs Platform::Init first;
// without a GL context a windowed engine logs an error and draws nothing.
// Idempotent per engine; asking again with headless false attaches a headless
// renderer to the window opened since (tests, benches).
RenderSystem* InstallRender(Engine& engine, bool headless);

} // namespace gh
