// SDL window, GL context and event pump.
#include "Platform.h"

#include "engine/input/Screen.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <vector>

#include <SDL.h>
#include "engine/platform/Gl.h"

#include "engine/platform/WebPage.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "Application.h"
#include "QualitySettings.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/Touch.h"

namespace gh {

namespace {

// One set of values for the process, reached through S(). A non-null window is what counts as
// initialised, while context, window and sdlStarted are tracked apart so that Shutdown can undo an
// Init that stopped halfway. Shutdown leaves listeners and contextHooks registered, so they carry
// over to a later Init.
struct State {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool sdlStarted = false;
    bool fullscreen = false;
    bool focused = true;
    int appliedSwapInterval = -2;  // none applied yet
    bool swapIntervalWarned = false;
    bool offscreen = false;        // SDL's offscreen video driver: no display behind the window
    int headlessWidth = 1280, headlessHeight = 720;
    // One counter serves both listeners and contextHooks, so an id is never shared between the two
    // lists.
    int nextId = 1;
    std::vector<std::pair<int, Platform::EventListener>> listeners;
    std::map<int, std::function<void()>> contextHooks;
};

// The static is built on the first call, so a listener or hook can be registered before Init, even
// from another file's static initialiser.
State& S()
{
    static State s;
    return s;
}

// A signal handler may interrupt the program anywhere, even inside an allocation, so it does
// nothing but store the signal number in a type that is written in one piece. quitSignalled reads
// it from ordinary code, and nothing sets it back to 0.
volatile std::sig_atomic_t g_quitSignal = 0;
extern "C" void OnQuitSignal(int signal) { g_quitSignal = signal; }

// Letters, digits and F1 to F12 are mapped by offset, which relies on KeyCode listing each of
// these runs without gaps and in SDL's order. SDLK_c, for example, lies 2 after SDLK_a and becomes
// KeyCode::A + 2. Keys without an entry become None.
KeyCode FromSdl(SDL_Keycode k)
{
    if (k >= SDLK_a && k <= SDLK_z) return KeyCode(int(KeyCode::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return KeyCode(int(KeyCode::Alpha0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return KeyCode(int(KeyCode::F1) + (k - SDLK_F1));
    switch (k) {
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_RETURN: case SDLK_KP_ENTER: return KeyCode::Return;
    case SDLK_ESCAPE: case SDLK_AC_BACK: return KeyCode::Escape; // Android's back key acts as Escape
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_LSHIFT: return KeyCode::LeftShift;
    case SDLK_RSHIFT: return KeyCode::RightShift;
    case SDLK_LCTRL: return KeyCode::LeftControl;
    case SDLK_RCTRL: return KeyCode::RightControl;
    case SDLK_LALT: return KeyCode::LeftAlt;
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    default: return KeyCode::None;
    }
}

KeyCode FromSdlButton(uint8_t b)
{
    switch (b) {
    case SDL_BUTTON_LEFT: return KeyCode::Mouse0;
    case SDL_BUTTON_RIGHT: return KeyCode::Mouse1;
    case SDL_BUTTON_MIDDLE: return KeyCode::Mouse2;
    default: return KeyCode::None;
    }
}

// SDL groups event types in numeric blocks, so one half-open range covers the input devices. Quit,
// app and window events lie below it and clipboard updates start right after it; PumpEvents offers
// those to every listener, and none can consume them.
bool IsInputEvent(uint32_t type)
{
    // Keyboard, text, mouse, joystick, controller, touch and gesture events.
    return type >= SDL_KEYDOWN && type < SDL_CLIPBOARDUPDATE;
}

} // namespace

Status Platform::Init(const PlatformOptions& o)
{
    State& s = S();
    // A second call keeps the existing window and ignores its options, the version included.
    if (s.window) return Ok{};
    if (!o.version.empty()) Application::SetVersion(o.version);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0)
        return Status::Fail(std::string("the video system did not start: ") + SDL_GetError());
    // Set before anything else can fail, so that the Shutdown calls below also stop SDL.
    s.sdlStarted = true;
    // SDL reads these attributes when it creates the window and the context, so they have to be
    // set before SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, kGlEs ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, kGlEs ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    uint32_t flags = SDL_WINDOW_OPENGL;
    // In the browser the page sizes the canvas (FitCanvas), not SDL.
    if (!Web::kPage) {
        flags |= SDL_WINDOW_ALLOW_HIGHDPI;
        if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
        if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    flags |= o.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    s.window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
    if (!s.window) {
        // The message is copied before Shutdown, whose own SDL calls may replace the text that
        // SDL_GetError returns.
        std::string err = std::string("the window could not be created: ") + SDL_GetError();
        Shutdown();
        return Status::Fail(err);
    }
    s.context = SDL_GL_CreateContext(s.window);
    if (!s.context) {
        std::string err = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        Shutdown();
        return Status::Fail(err);
    }
    SDL_GL_MakeCurrent(s.window, s.context);
    // Phones and tablets have a touch screen; a desktop's touch controls wait for a first touch.
    Touch::SetTouchScreen(Web::kPage ? Web::TouchScreen() : SDL_GetNumTouchDevices() > 0);
    if (Web::kPage) Web::FitCanvas(s.window);
    s.fullscreen = o.fullscreen;
    s.focused = true;
    // The swap interval belongs to the context, so a new one must have it set again. SwapWindow
    // wants 0 or 1, which never equals -2, so its first call applies the setting.
    s.appliedSwapInterval = -2;
    const char* driver = SDL_GetCurrentVideoDriver();
    s.offscreen = driver && std::strcmp(driver, "offscreen") == 0;
    Log::Info(Str("Window ", o.width, "x", o.height, " with OpenGL ", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                  " on ", reinterpret_cast<const char*>(glGetString(GL_RENDERER)), " (video driver ",
                  SDL_GetCurrentVideoDriver(), ")"));
    return Ok{};
}

// Undoes Init in reverse order, each step behind its own check, so it works after a partial Init
// and a second call does nothing.
void Platform::Shutdown()
{
    State& s = S();
    if (s.context) {
        // The hooks run while the context still exists, so they can still delete their GL objects.
        // The map is sorted by id and ids only grow, so they run in the order they were added.
        auto hooks = s.contextHooks; // a hook may remove itself
        for (auto& [_, h] : hooks) h();
        SDL_GL_DeleteContext(s.context);
        s.context = nullptr;
    }
    if (s.window) {
        SDL_DestroyWindow(s.window);
        s.window = nullptr;
    }
    if (s.sdlStarted) {
        SDL_Quit();
        s.sdlStarted = false;
    }
}

bool Platform::initialised() { return S().window != nullptr; }
SDL_Window* Platform::window() { return S().window; }
void* Platform::glContext() { return S().context; }

int Platform::AddEventListener(EventListener listener)
{
    int id = S().nextId++;
    S().listeners.emplace_back(id, std::move(listener));
    return id;
}

// An unknown id is ignored. A listener removed while an event is being handed out may still get
// that event, because PumpEvents walks a copy of the list.
void Platform::RemoveEventListener(int id)
{
    auto& l = S().listeners;
    std::erase_if(l, [id](auto& p) { return p.first == id; });
}

int Platform::AddContextLossHook(std::function<void()> hook)
{
    int id = S().nextId++;
    S().contextHooks[id] = std::move(hook);
    return id;
}

void Platform::RemoveContextLossHook(int id) { S().contextHooks.erase(id); }

// Empties SDL's queue once a frame. Listeners see an event first, in the order they were added;
// the first to return true for an input event keeps it from later listeners and from the device
// input below. Mouse motion is summed over the whole queue and set as axes once at the end.
void Platform::PumpEvents(Engine& engine)
{
    State& s = S();
    if (!s.sdlStarted) return;
    if (Web::kPage && s.window) Web::FitCanvas(s.window);
    float dx = 0, dy = 0;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        bool consumed = false;
        if (IsInputEvent(e.type)) {
            auto listeners = s.listeners; // a listener may add or remove listeners
            for (auto& [_, l] : listeners)
                if (l(e)) { consumed = true; break; }
        } else {
            auto listeners = s.listeners;
            for (auto& [_, l] : listeners) l(e);
        }
        switch (e.type) {
        case SDL_QUIT: engine.Quit(); break;
        case SDL_WINDOWEVENT:
            // The focused flag lets only real changes through. On a phone, losing the window's
            // focus and going to the background can both arrive for one switch, and the engine is
            // told once.
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) engine.Quit();
            else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && !s.focused) { s.focused = true; engine.SetFocus(true); }
            else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && s.focused) { s.focused = false; engine.SetFocus(false); }
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            if (s.focused) { s.focused = false; engine.SetFocus(false); }
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            if (!s.focused) { s.focused = true; engine.SetFocus(true); }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Holding a key makes the system send repeated key-down events; dropping them leaves
            // one press and one release.
            if (!consumed && !e.key.repeat) Input::SetDeviceKey(FromSdl(e.key.keysym.sym), e.type == SDL_KEYDOWN);
            break;
        case SDL_MOUSEMOTION:
            if (!consumed) {
                dx += float(e.motion.xrel);
                dy += float(e.motion.yrel);
                // A real move of the mouse (not a pixel of jitter) makes it the player's device again.
                if (std::abs(e.motion.xrel) + std::abs(e.motion.yrel) > 2) Input::NoteDevice(InputDevice::KeyboardMouse);
                // Screen positions count from the bottom left, in drawable pixels.
                int w = 0, h = 0;
                SDL_GetWindowSize(s.window, &w, &h);
                int pw = drawableWidth(), ph = drawableHeight();
                // SDL gives the mouse in window units, which differ from pixels on a high-density
                // display. With a 1280x720 window drawn at 2560x1440 both scales are 2, so an
                // event at (100, 50) becomes (200, 1440 - 100) = (200, 1340). A zero window size
                // falls back to a scale of 1 instead of dividing by zero.
                float sx = w > 0 ? float(pw) / float(w) : 1.0f, sy = h > 0 ? float(ph) / float(h) : 1.0f;
                Input::SetMousePosition({float(e.motion.x) * sx, float(ph) - float(e.motion.y) * sy});
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (!consumed) Input::SetDeviceKey(FromSdlButton(e.button.button), e.type == SDL_MOUSEBUTTONDOWN);
            break;
        default: break;
        }
    }
    // Look axes are this frame's motion only: zero when the mouse did not move.
    Input::SetAxis("Mouse X", dx * mouseAxisScale, kPlatformAxisSource);
    // SDL's y grows downwards, so the sign is turned: moving the mouse up by 5 gives +5 times the
    // scale.
    Input::SetAxis("Mouse Y", -dy * mouseAxisScale, kPlatformAxisSource);
}

void Platform::SwapWindow()
{
    State& s = S();
    if (!s.window) return;
    // Any positive vSyncCount waits for one refresh; 2 does not halve the rate here.
    int want = QualitySettings::vSyncCount > 0 ? 1 : 0;
    if (want != s.appliedSwapInterval) {
        if (SDL_GL_SetSwapInterval(want) != 0 && !s.swapIntervalWarned) {
            s.swapIntervalWarned = true;
            Log::Warning(std::string("The display does not take a vertical-sync setting: ") + SDL_GetError());
        }
        // Recorded even when the display refused, so the call is not repeated every frame but only
        // when the setting changes.
        s.appliedSwapInterval = want;
    }
    SDL_GL_SwapWindow(s.window);
    // A display's swap waits for the frame's pixels; the offscreen driver's swap presents
    // nothing and waits for nothing, so a software rasteriser would queue frame after
    // frame undrawn, its memory growing by the frame. Each frame is finished here instead.
    if (s.offscreen) glFinish();
}

#ifdef __EMSCRIPTEN__

namespace {
// Lives on the heap because the page calls HostFrame long after RunFrames was entered. HostFrame
// deletes it after the last frame.
struct HostLoop {
    std::function<bool()> frame;
    bool unpaced = false;
    std::function<void()> done;
    uint64_t frames = 0;
};

void HostFrame(void* arg)
{
    auto* loop = static_cast<HostLoop*>(arg);
    // Runs stepped a fixed time a frame go as fast as the page can, as they do on the desktop.
    if (loop->frames == 0 && loop->unpaced) emscripten_set_main_loop_timing(EM_TIMING_SETIMMEDIATE, 0);
    if (!loop->frame()) {
        // The loop is cancelled first so the page does not call again with this pointer, and the
        // delete comes last because done is stored in the same object.
        emscripten_cancel_main_loop();
        if (loop->done) loop->done();
        EM_ASM({ if (Module["onGameEnded"]) Module["onGameEnded"](); });
        delete loop;
        return;
    }
    // The page counts the frames (its tests check that a game goes on).
    EM_ASM({ Module["frames"] = $0; }, double(++loop->frames));
    // Frames are counted after they succeed, so a game that ends in its very first frame reports
    // onGameEnded but not onFirstFrame.
    if (loop->frames == 1) EM_ASM({ if (Module["onFirstFrame"]) Module["onFirstFrame"](); });
}
} // namespace

// Code after a call to this does not run in the browser, so whatever must follow the last frame
// belongs in done.
void Platform::RunFrames(std::function<bool()> frame, bool unpaced, std::function<void()> done)
{
    // The page calls HostFrame from now on; the caller's stack stays as it is (this does not return).
    emscripten_set_main_loop_arg(HostFrame, new HostLoop{std::move(frame), unpaced, std::move(done)}, 0, 1);
}

bool Platform::framesDrivenByHost() { return true; }

#else

// Blocks until frame returns false, then calls done if there is one. The unpaced flag has no
// effect here, since this loop adds no waiting of its own.
void Platform::RunFrames(std::function<bool()> frame, bool, std::function<void()> done)
{
    while (frame()) {}
    if (done) done();
}

bool Platform::framesDrivenByHost() { return false; }

#endif

int Platform::drawableWidth()
{
    // Without a window the headless size stands in, 1280x720 unless SetHeadlessScreenSize changed
    // it.
    if (!S().window) return S().headlessWidth;
    int w = 0, h = 0;
    if (Web::kPage) Web::CanvasPixels(w, h);
    else SDL_GL_GetDrawableSize(S().window, &w, &h);
    return w;
}

int Platform::drawableHeight()
{
    if (!S().window) return S().headlessHeight;
    int w = 0, h = 0;
    if (Web::kPage) Web::CanvasPixels(w, h);
    else SDL_GL_GetDrawableSize(S().window, &w, &h);
    return h;
}

void Platform::SetHeadlessScreenSize(int width, int height)
{
    // Zero and negative sizes become 1, so an aspect ratio can be computed from the result.
    S().headlessWidth = width > 0 ? width : 1;
    S().headlessHeight = height > 0 ? height : 1;
    Screen::SetSize(S().headlessWidth, S().headlessHeight); // cameras and the UI agree on the size
}

void Platform::SetFullscreen(bool fullscreen)
{
    State& s = S();
    s.fullscreen = fullscreen;
    if (s.window && SDL_SetWindowFullscreen(s.window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        Log::Warning(std::string("Fullscreen could not be switched: ") + SDL_GetError());
}

bool Platform::fullscreen() { return S().fullscreen; }

void Platform::SetWindowSize(int width, int height)
{
    if (width < 320 || height < 200) {
        Log::Warning(Str("A window of ", width, "x", height, " is too small; the size is kept"));
        return;
    }
    State& s = S();
    if (!s.window) {
        SetHeadlessScreenSize(width, height);
        return;
    }
    SDL_SetWindowSize(s.window, width, height);
    // Centres the window again on the display it is on, since a resize alone does not keep it in
    // the middle.
    SDL_SetWindowPosition(s.window, SDL_WINDOWPOS_CENTERED_DISPLAY(SDL_GetWindowDisplayIndex(s.window)),
                          SDL_WINDOWPOS_CENTERED_DISPLAY(SDL_GetWindowDisplayIndex(s.window)));
}

std::vector<Platform::Size> Platform::WindowSizes()
{
    static const Size kCommon[] = {{1024, 576}, {1280, 720}, {1366, 768}, {1600, 900}, {1920, 1080}, {2560, 1440}, {3840, 2160}};
    std::vector<Size> sizes;
    // Without a window, or when the desktop mode cannot be read, this huge size acts as no upper
    // limit.
    Size desktop{1 << 30, 1 << 30};
    if (S().window) {
        int display = SDL_GetWindowDisplayIndex(S().window);
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(display, &mode) == 0) desktop = {mode.w, mode.h};
        for (int i = 0, n = SDL_GetNumDisplayModes(display); i < n; ++i)
            if (SDL_GetDisplayMode(display, i, &mode) == 0 && mode.w >= 640 && mode.h >= 360 && mode.w <= desktop.width &&
                mode.h <= desktop.height)
                sizes.push_back({mode.w, mode.h});
    }
    // Some drivers list only the desktop's own mode, which gives no choice. The common sizes that
    // fit are offered instead: a 1600x900 desktop gets 1024x576, 1280x720, 1366x768 and 1600x900.
    if (sizes.size() < 2) {
        sizes.clear();
        for (const Size& c : kCommon)
            if (c.width <= desktop.width && c.height <= desktop.height) sizes.push_back(c);
    }
    std::sort(sizes.begin(), sizes.end(), [](const Size& a, const Size& b) {
        return a.width != b.width ? a.width < b.width : a.height < b.height;
    });
    // SDL lists one size once per refresh rate, so duplicates are normal. unique drops only
    // neighbours, which is why the sort has to come first.
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    return sizes;
}

void Platform::SetRelativeMouseMode(bool captured)
{
    if (!S().sdlStarted) return;
    if (SDL_SetRelativeMouseMode(captured ? SDL_TRUE : SDL_FALSE) != 0)
        Log::Warning(std::string("The mouse could not be captured: ") + SDL_GetError());
}

bool Platform::relativeMouseMode() { return S().sdlStarted && SDL_GetRelativeMouseMode() == SDL_TRUE; }
bool Platform::focused() { return S().focused; }

// Counts the processor time of the calling thread only, so sleeping and waiting add nothing.
// Compare two readings taken on the same thread.
double Platform::threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void Platform::SetClipboardText(const std::string& text)
{
    if (!S().sdlStarted || SDL_SetClipboardText(text.c_str()) != 0)
        Log::Warning("The clipboard is not available; text not copied");
}

std::string Platform::clipboardText()
{
    if (!S().sdlStarted || !SDL_HasClipboardText()) return {};
    char* t = SDL_GetClipboardText();
    std::string out = t ? t : "";
    // SDL allocated the text, so it must go back through SDL_free, after the copy is made.
    SDL_free(t);
    return out;
}

std::vector<std::string> Platform::PreferredLocales()
{
    std::vector<std::string> out;
    // SDL reads LANGUAGE, LC_ALL, LC_MESSAGES and LANG on Linux, navigator.languages on the web.
    SDL_Locale* list = SDL_GetPreferredLocales();
    if (!list) return out;
    // The list ends at an entry whose language is null. A language "de" with country "AT" becomes
    // "de_AT", and without a country just "de". The order, most preferred first, is kept.
    for (const SDL_Locale* l = list; l->language; ++l)
        out.push_back(std::string(l->language) + (l->country ? std::string("_") + l->country : std::string()));
    SDL_free(list);
    return out;
}

std::string Platform::executableDir()
{
    // SDL_GetBasePath needs no SDL_Init; it resolves the executable's real location.
    char* p = SDL_GetBasePath();
    std::string out = p ? p : "";
    SDL_free(p);
    return out;
}

// Calling it again on the same engine changes nothing. The system is added only after Init
// succeeds, so a failure leaves the engine without one and returns Init's message.
Status InstallPlatform(Engine& engine, const PlatformOptions& options)
{
    if (engine.GetSystem<PlatformSystem>()) return Ok{};
    Status s = Platform::Init(options);
    if (!s) return s;
    engine.AddSystem(std::make_unique<PlatformSystem>(engine), -90);
    return Ok{};
}

void Platform::CatchQuitSignals()
{
    struct sigaction a {};
    a.sa_handler = OnQuitSignal;
    sigemptyset(&a.sa_mask);
    // The reset applies to each signal separately: after a first SIGTERM, a first SIGINT is still
    // caught by OnQuitSignal.
    a.sa_flags = SA_RESETHAND; // the second one is the system's again: it ends the process
    sigaction(SIGTERM, &a, nullptr);
    sigaction(SIGINT, &a, nullptr);
}

bool Platform::quitSignalled() { return g_quitSignal != 0; }

} // namespace gh
