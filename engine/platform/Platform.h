// The operating system's side of the game: one SDL window with an OpenGL 3.3
// core context, its events turned into polled input and engine moments (focus,
// quit), the clipboard, and the captured mouse. Every SDL call of the engine
// lives in engine/platform; other modules get the window and events from here.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/EngineSystem.h"
#include "engine/core/Math.h"
#include "engine/core/Result.h"

union SDL_Event;
struct SDL_Window;

namespace gh {

struct PlatformOptions {
    std::string title = "Grimhold";
    std::string version;            // the build's version string for Application::version(); empty: leave it
    int width = 1280;               // window size in screen units
    int height = 720;
    bool fullscreen = false;        // desktop-sized borderless fullscreen
    bool resizable = true;
    bool hidden = false;            // no visible window (screenshots, benches)
};

class Platform {
public:
    // Creates the window and the GL context and makes it current. Fails (and logs)
    // when no video driver or no GL 3.3 core context is available.
    static Status Init(const PlatformOptions& options);
    // Runs the context-loss hooks, then destroys context and window. Safe to call twice.
    static void Shutdown();
    static bool initialised();

    // Valid between Init and Shutdown; null otherwise (headless).
    static SDL_Window* window();
    static void* glContext(); // an SDL_GLContext

    // Raw events, before the engine's input sees them. Listeners run in the order
    // added; one that returns true consumes a keyboard, mouse or touch event (no
    // other listener and no gh::Input sees it). Window, focus and quit events
    // always reach the engine. Every AddEventListener has a RemoveEventListener.
    using EventListener = std::function<bool(const SDL_Event&)>;
    static int AddEventListener(EventListener listener);
    static void RemoveEventListener(int id);

    // Runs just before the GL context goes away (free GL objects there).
    static int AddContextLossHook(std::function<void()> hook);
    static void RemoveContextLossHook(int id);

    // Drains the OS event queue into gh::Input and the engine. Never blocks.
    static void PumpEvents(Engine& engine);
    // Applies QualitySettings::vSyncCount and presents the frame.
    static void SwapWindow();

    // Runs `frame` until it returns false. On the desktop a plain loop on this thread; in the
    // browser the page calls it once per animation frame (or as soon as it can, `unpaced`,
    // for runs that step a fixed time per frame), and this returns at once: the page's event
    // loop must run between frames. `done` runs after the last frame in either case.
    static void RunFrames(std::function<bool()> frame, bool unpaced, std::function<void()> done);
    // True where RunFrames returns before the frames have run (the browser).
    static bool framesDrivenByHost();

    // The drawable size in pixels (the window's, or the headless screen's).
    static int drawableWidth();
    static int drawableHeight();
    // The size cameras and screen coordinates use when there is no window (tests, headless).
    static void SetHeadlessScreenSize(int width, int height);

    static void SetFullscreen(bool fullscreen);
    static bool fullscreen();
    // The window's size in screen units, kept centred on its display; headless, the screen's
    // size. Sizes under 320x200 are refused with a warning.
    static void SetWindowSize(int width, int height);
    // Window sizes worth offering: the display's modes that fit on it, else common sizes up to
    // the desktop's; smallest first, no size twice. Headless: the common sizes.
    struct Size {
        int width = 0, height = 0;
        bool operator==(const Size&) const = default;
    };
    static std::vector<Size> WindowSizes();
    // Captured mouse: hidden, held in the window, motion still reported as "Mouse X"/"Mouse Y".
    static void SetRelativeMouseMode(bool captured);
    static bool relativeMouseMode();
    static bool focused();

    // CPU time the calling thread has used, in seconds: what a piece of work
    // cost this thread, leaving out time spent waiting on others (a software
    // rasteriser's threads, the display).
    static double threadCpuSeconds();

    static void SetClipboardText(const std::string& text);
    static std::string clipboardText();

    // The languages the player's system prefers, most wanted first, as "language[_REGION]"
    // ("pt_BR", "de", "en_US"): the desktop's locale settings, the browser's on the web.
    // Works before Init and headless; empty when the system says nothing.
    static std::vector<std::string> PreferredLocales();
    // Headless there is no SDL to turn SIGTERM and SIGINT into a quit: after this call they
    // set quitSignalled(), which the frame loop reads to end the game the ordinary way (with
    // the quit-time saves). A second signal of either kind ends the process at once.
    static void CatchQuitSignals();
    static bool quitSignalled();

    // The folder holding the running executable, with a trailing slash; empty
    // where the system cannot tell. Works before Init and headless.
    static std::string executableDir();

    // Mouse motion in pixels times this gives the "Mouse X"/"Mouse Y" axes of a frame.
    static inline float mouseAxisScale = 0.1f;
};

// Pumps events at the start of each frame (order -90, after the input system clears
// last frame's presses). Installed by InstallPlatform.
class PlatformSystem : public EngineSystem {
public:
    explicit PlatformSystem(Engine& engine) : m_engine(engine) {}
    void OnFrameBegin() override { Platform::PumpEvents(m_engine); }

private:
    Engine& m_engine;
};

// Opens the window (if not open yet) and installs the event pump into the engine.
// Idempotent per engine.
Status InstallPlatform(Engine& engine, const PlatformOptions& options);

// The axis source id under which the platform feeds the mouse look axes.
constexpr int kPlatformAxisSource = 10;

} // namespace gh
