// The screen UI's system: Dear ImGui's frame around the GUI pass, the canvases
// laid out and drawn after the components' OnGUI, pointer presses (mouse,
// fingers, tests) routed to the topmost control, and the touch controls fed
// with the fingers no control took. Headless it keeps a full ImGui context
// (fonts, layout, hit tests) and only skips the GL drawing.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/EngineSystem.h"
#include "engine/ui/UiElement.h"

struct ImFont;
struct ImGuiContext;

namespace gh {

class Canvas;
class Dropdown;
class Texture;
class TouchControls;
class WorldText;

// Pointer events from tests and tools, taken at the start of the next frame
// like a mouse button (pointer ids are separate from fingers and the mouse).
class UiInput {
public:
    static void PointerDown(float x, float y, int id = 0);
    static void PointerMove(float x, float y, int id = 0);
    static void PointerUp(float x, float y, int id = 0);
    static void Click(float x, float y, int id = 0); // down and up in one frame
};

// Texture names to textures. The default resolver reads only the file's size
// (assets/textures/<name>.png, ...) and has no GL texture; the renderer sets
// one that returns its GL texture names.
class UiTextures {
public:
    using Resolver = std::function<UiTexture(const std::string& name)>;
    static void SetResolver(Resolver r);
    static UiTexture Get(const std::string& name); // cached; a missing texture is logged once
    static void ClearCache();
    // A texture made while the game runs (a downloaded picture): uploaded at its first use, kept
    // until Release. Without a GL renderer the result has a size but is not drawable.
    static UiTexture Of(const Texture& texture);
    static void Release(const Texture& texture);
};

class UiSystem : public EngineSystem {
public:
    explicit UiSystem(bool headless);
    ~UiSystem() override;

    static constexpr int kOrder = 900;
    // The UI system of the current engine, or null.
    static UiSystem* Current();

    void OnFrameBegin() override; // pointer events and the touch controls
    void OnGUIBegin() override;   // ImGui::NewFrame
    void OnGUIEnd() override;     // world labels, canvases, ImGui::Render and the GL draw
    void OnFocus(bool focused) override; // losing focus lifts every finger and the mouse (no clicks)

    // Inside the GUI pass with an ImGui frame to draw into. Headless with nothing of the screen
    // UI in the scene (no canvas, list, touch controls or world label) there is no frame: the
    // components' OnGUI drawing draws nothing.
    bool inFrame() const { return m_inFrame; }
    bool inGuiPass() const { return m_inPass; }
    bool rendering() const { return m_gl; }
    // Frees the GL objects while the GL context still exists (before the window closes).
    void ReleaseGraphics();

    // A font by name ("" the default); unknown names fall back to the default, logged once.
    ImFont* Font(const std::string& name);
    // Whether the font has a glyph for every character of the UTF-8 text (no box, no question mark).
    bool CanDraw(const std::string& text, const std::string& font = "");
    // Where a world point shows on screen (pixels), from the active camera; set by the renderer.
    void SetWorldToScreen(std::function<std::optional<Vec2>(Vec3)> project) { m_project = std::move(project); }

    // Lays the canvases out now (tests read RectTransform::screenRect after it).
    void Layout() { layout(false, find()); }
    // The component that would take a press at p, or null; `blocked` tells whether anything stops it.
    Component* HandlerAt(Vec2 p, bool* blocked = nullptr);
    // Something drawn over every canvas (ads) may take presses first: a capture that returns true
    // for a press (screen pixels, origin top-left) keeps it, and its release, from the canvases and
    // the touch controls. Every Set has a Set(nullptr) before its owner goes.
    using PointerCapture = std::function<bool(Vec2 position)>;
    void SetPointerCapture(PointerCapture capture) { m_capture = std::move(capture); }
    // The control the keyboard and gamepad focus rests on, or null. Menus are walked with
    // the arrow keys, the pad's D-pad or left stick, and Tab / Shift+Tab (in reading order,
    // wrapping round); Return, Space or the pad's A presses the focused control.
    Component* focused() const { return m_focus.get(); }
    void SetFocus(Component* c) { m_focus = c; }

private:
    struct Hit {
        Rect rect;
        GameObject* object;
        UiElement* element;
    };
    struct ObjectInfo {
        Rect rect;
        bool interactable = true;
        Canvas* canvas = nullptr;
    };
    struct Pointer {
        bool touch = false;
        int id = 0;
        Ref<Component> handler;       // took the down
        Ref<TouchControls> controls;  // or the touch controls took it
        Vec2 position;
    };
    struct PendingEvent {
        enum Kind { Down, Move, Up } kind;
        bool touch;
        int id;
        Vec2 position;
    };
    friend class UiInput;
    friend UiSystem* InstallUi(Engine& engine, bool headless);
    static std::vector<PendingEvent>& injected();

    // The UI components of the live scene, gathered once per use.
    struct Found {
        std::vector<Canvas*> canvases; // roots only
        std::vector<Dropdown*> dropdowns;
        std::vector<TouchControls*> controls;
        std::vector<WorldText*> labels;
        bool empty() const { return canvases.empty() && dropdowns.empty() && controls.empty() && labels.empty(); }
    };
    // What the scene holds for the UI, kept until the engine's structure changes.
    const Found& find();
    Found m_found;
    uint64_t m_foundVersion = 0;
    void layout(bool draw, const Found& found);
    void visit(GameObject& go, Canvas* canvas, Rect parent, Vec2 scale, float alpha, bool interactable, bool blocks, bool draw);
    void dispatch(const PendingEvent& e, const Found& found);
    Rect rectOf(const Component& c) const;
    void loadFonts();
    // Keyboard and gamepad walking of the menus, after this frame's pointer events.
    void navigate(const Found& found);
    enum NavControl { NavUp, NavDown, NavLeft, NavRight, NavSubmit, NavTab, NavCount };

    ImGuiContext* m_context = nullptr;
    bool m_gl = false;
    bool m_inFrame = false;
    bool m_inPass = false;
    std::map<std::string, ImFont*> m_fonts;
    std::vector<std::string> m_missingFonts;
    std::vector<Hit> m_hits;
    std::map<const GameObject*, ObjectInfo> m_objects;
    std::map<int, Pointer> m_pointers; // by key: fingers >= 0, the mouse -1, injected <= -2
    bool m_mouseHeld = false;
    uint32_t m_mousePresses = 0; // the device's Mouse0 presses seen so far
    Vec2 m_mousePos;
    std::function<std::optional<Vec2>(Vec3)> m_project;
    PointerCapture m_capture;
    int m_contextHook = 0;
    Ref<Component> m_focus;
    bool m_navHeld[NavCount] = {};
    bool m_focusShown = false; // the highlight shows once the keys or the pad are used, until the pointer is
};

// Adds the UI system to the engine once (later calls return the same one).
// Windowed, a GL context must be current: the ImGui GL back end starts then.
UiSystem* InstallUi(Engine& engine, bool headless);

} // namespace gh
