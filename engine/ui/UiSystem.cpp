// The UI system: ImGui's frame, canvas layout and drawing, pointer routing.
#include "Ui.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <stb_image.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Gamepad.h"
#include "engine/input/Input.h"
#include "engine/input/InputBindings.h"
#include "engine/input/Touch.h"
#include "engine/platform/GlslVersion.h"
#include "engine/scene/Assets.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/GUI.h"
#include "engine/ui/Text.h"
#include "engine/ui/TouchControls.h"
#include "engine/ui/UiDraw.h"

namespace gh {

namespace ui {
void ConnectUiSystem(UiSystem& ui, int& contextHook);
void DisconnectUiSystem(int contextHook);
void SyncScreenSize();
void KeepFontTextureOneChannel(ImFontAtlas& atlas);
bool FontTextureCanKeepOneChannel();
} // namespace ui

namespace {
constexpr float kFontBakeSize = 48; // pixels; text at other sizes scales from this bake
const char* kFontDir = "/usr/share/fonts/truetype/dejavu/";
constexpr int kMouseKey = -1;
// Maps a caller's id below the mouse's key: 0 becomes -2 and 3 becomes -5. Dropping the sign keeps
// a negative id from landing on -1 or on a finger's key.
int InjectedKey(int id) { return -2 - std::abs(id); }

struct TextureCache {
    UiTextures::Resolver resolver;
    std::map<std::string, UiTexture> cache;
};
TextureCache& Textures() { return EngineState<TextureCache>(); }

// stbi_info reads the dimensions without decoding the pixels, and the handle keeps its default, so
// layout can use the size although nothing can be drawn from it.
UiTexture FileSizeOnly(const std::string& name)
{
    std::string path = Assets::FindFile("textures", name, {".png", ".jpg", ".jpeg", ".tga", ".bmp"});
    UiTexture t;
    int comp = 0;
    if (path.empty() || !stbi_info(path.c_str(), &t.width, &t.height, &comp)) {
        Log::Warning("UI texture \"" + name + "\" not found in textures/; drawn as nothing");
        return {};
    }
    return t;
}
} // namespace

// ---- textures --------------------------------------------------------------------

void UiTextures::SetResolver(Resolver r)
{
    Textures().resolver = std::move(r);
    // Entries from the previous resolver would go on answering, for instance sizes cached before a
    // renderer could supply handles.
    Textures().cache.clear();
}

UiTexture UiTextures::Get(const std::string& name)
{
    // An empty name means no texture: it is neither looked up, cached nor logged.
    if (name.empty()) return {};
    auto& t = Textures();
    auto it = t.cache.find(name);
    if (it != t.cache.end()) return it->second;
    UiTexture tex = t.resolver ? t.resolver(name) : FileSizeOnly(name);
    // A failed lookup is stored as well, so its warning is not repeated until the cache is
    // cleared.
    t.cache[name] = tex;
    return tex;
}

// Keeps the resolver. The glue calls this whenever it deletes its GL textures, because the cached
// handles would otherwise name textures that are gone.
void UiTextures::ClearCache() { Textures().cache.clear(); }

// ---- injected pointers -----------------------------------------------------------

std::vector<UiSystem::PendingEvent>& UiSystem::injected()
{
    struct Injected {
        std::vector<PendingEvent> events;
    };
    return EngineState<Injected>().events;
}

// Injected events only queue here and take effect in the next OnFrameBegin. They carry touch =
// false, so dispatch() never offers them to the touch controls.
void UiInput::PointerDown(float x, float y, int id) { UiSystem::injected().push_back({UiSystem::PendingEvent::Down, false, InjectedKey(id), {x, y}}); }
void UiInput::PointerMove(float x, float y, int id) { UiSystem::injected().push_back({UiSystem::PendingEvent::Move, false, InjectedKey(id), {x, y}}); }
void UiInput::PointerUp(float x, float y, int id) { UiSystem::injected().push_back({UiSystem::PendingEvent::Up, false, InjectedKey(id), {x, y}}); }
// The order matters: dispatch() ignores an up whose down it has not recorded.
void UiInput::Click(float x, float y, int id)
{
    PointerDown(x, y, id);
    PointerUp(x, y, id);
}

// ---- the system --------------------------------------------------------------------

UiSystem::UiSystem(bool headless)
{
    IMGUI_CHECKVERSION();
    ui::SyncScreenSize();
    m_context = ImGui::CreateContext();
    ImGui::SetCurrentContext(m_context);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.DisplaySize = ImVec2(float(Screen::width()), float(Screen::height()));
    loadFonts();
    if (!headless) {
        m_gl = ImGui_ImplOpenGL3_Init(kGlEs ? "#version 300 es" : "#version 330 core");
        if (!m_gl) Log::Warning("The UI's GL renderer did not start; the UI runs without drawing");
    }
    if (!m_gl) {
        // Without GL only the glyphs' places and sizes are used (layout, hit tests): the atlas
        // pixels go at once, as the GL path lets them go once they are in a texture, and so do
        // the font files it was built from (the atlas is never built again).
        io.Fonts->Build();
        io.Fonts->ClearTexData();
        io.Fonts->ClearInputData();
    }
    injected().clear();
}

UiSystem::~UiSystem()
{
    // Goes first: the context-loss hook captured a pointer to this object and must not fire once
    // it is going away. The back end then shuts down while its ImGui context still exists.
    ui::DisconnectUiSystem(m_contextHook);
    ImGui::SetCurrentContext(m_context);
    ReleaseGraphics();
    ImGui::DestroyContext(m_context);
    injected().clear();
    UiTextures::ClearCache();
}

// Runs both from the context-loss hook and from the destructor; clearing m_gl makes the second
// call do nothing. Afterwards rendering() is false and OnGUIEnd still lays out but skips the GL
// draw.
void UiSystem::ReleaseGraphics()
{
    if (!m_gl) return;
    ImGui::SetCurrentContext(m_context);
    ImGui_ImplOpenGL3_Shutdown();
    m_gl = false;
}

UiSystem* UiSystem::Current()
{
    Engine* e = Engine::Current();
    return e ? e->GetSystem<UiSystem>() : nullptr;
}

void UiSystem::loadFonts()
{
    ImGuiIO& io = ImGui::GetIO();
    ImFontConfig cfg;
    cfg.OversampleH = 2;
    // The languages of the tables: Latin-1 (the western European ones and Indonesian), Latin
    // Extended-A (Turkish ğ ş ı İ, and œ), Cyrillic (Russian), and the typographic punctuation
    // (dashes, „“ quotes, the ellipsis). The monospaced face shows codes and figures only, so it
    // keeps Latin-1 and the atlas stays small.
    static const ImWchar textRanges[] = {0x0020, 0x00FF, 0x0100, 0x017F, 0x0400, 0x045F, 0x2010, 0x2027, 0};
    static const ImWchar latinRanges[] = {0x0020, 0x00FF, 0x2010, 0x2027, 0};
    auto add = [&](const std::string& name, const std::string& path, const ImWchar* ranges) {
        if (m_fonts.count(name)) return;
        if (ImFont* f = io.Fonts->AddFontFromFileTTF(path.c_str(), kFontBakeSize, &cfg, ranges)) m_fonts[name] = f;
    };
    namespace fs = std::filesystem;
    std::error_code ec;
    add("DejaVuSans", std::string(kFontDir) + "DejaVuSans.ttf", textRanges);
    add("DejaVuSans-Bold", std::string(kFontDir) + "DejaVuSans-Bold.ttf", textRanges);
    add("DejaVuSansMono", std::string(kFontDir) + "DejaVuSansMono.ttf", latinRanges);
    for (const std::string& dir : Assets::searchPaths()) {
        fs::path fonts = fs::path(dir) / "fonts";
        if (!fs::is_directory(fonts, ec)) continue;
        for (auto& entry : fs::directory_iterator(fonts, ec)) {
            auto ext = entry.path().extension().string();
            if (ext == ".ttf" || ext == ".otf") add(entry.path().stem().string(), entry.path().string(), textRanges);
        }
    }
    if (!m_fonts.count("DejaVuSans")) {
        Log::Warning(std::string("UI font DejaVuSans.ttf not found in ") + kFontDir + " (package fonts-dejavu-core); using ImGui's built-in font");
        ImFontConfig def;
        def.SizePixels = 13;
        m_fonts["DejaVuSans"] = io.Fonts->AddFontDefault(&def);
    }
    io.FontDefault = m_fonts["DejaVuSans"];
}

ImFont* UiSystem::Font(const std::string& name)
{
    if (!name.empty()) {
        auto it = m_fonts.find(name);
        if (it != m_fonts.end()) return it->second;
        // m_missingFonts remembers the names already reported; text asks for its font again and
        // again, and without the list each request would log.
        if (std::find(m_missingFonts.begin(), m_missingFonts.end(), name) == m_missingFonts.end()) {
            m_missingFonts.push_back(name);
            Log::Warning("UI font \"" + name + "\" is not loaded; using DejaVuSans");
        }
    }
    return m_fonts["DejaVuSans"];
}

bool UiSystem::CanDraw(const std::string& text, const std::string& font)
{
    ImFont* f = Font(font);
    if (!f) return false;
    for (const char* p = text.c_str(); *p;) {
        unsigned int c = 0;
        int n = ImTextCharFromUtf8(&c, p, nullptr);
        if (n <= 0) return false;
        p += n;
        if (c >= 0x20 && !f->FindGlyphNoFallback(ImWchar(c))) return false;
    }
    return true;
}

// ---- layout ------------------------------------------------------------------------

float Canvas::ScaleFor(float w, float h) const
{
    // A factor of zero or below would collapse or mirror the layout, so it counts as 1.
    if (scaleMode == CanvasScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1.0f;
    // Keeps the division and the logarithms below away from zero and negative sizes.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || w <= 0 || h <= 0) return 1;
    // Blend in log space so that halving one dimension and doubling the other cancel out.
    float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // At match 0 only the width counts, at 1 only the height. With twice the reference width and
    // half its height, lw is 1 and lh is -1; a match of 0.5 gives exponent 0 and scale 1, where a
    // plain average of the ratios would give 1.25.
    float lw = std::log2(w / referenceResolution.x), lh = std::log2(h / referenceResolution.y);
    return std::exp2(lw + (lh - lw) * m);
}

// The parent rect is already in pixels, so only sizeDelta and anchoredPosition are scaled. In an
// 800x600 parent at scale 1, both anchors and the pivot at 0.5 with sizeDelta 200x50 give x 300, y
// 275. With anchors spread from 0 to 1 across, sizeDelta is added to the parent's width: -40 gives
// 760.
Rect RectTransform::Compute(const Rect& p, Vec2 scale) const
{
    float ax0 = p.x + anchorMin.x * p.width, ay0 = p.y + anchorMin.y * p.height;
    float ax1 = p.x + anchorMax.x * p.width, ay1 = p.y + anchorMax.y * p.height;
    float w = (ax1 - ax0) + sizeDelta.x * scale.x, h = (ay1 - ay0) + sizeDelta.y * scale.y;
    float px = ax0 + (ax1 - ax0) * pivot.x + anchoredPosition.x * scale.x;
    float py = ay0 + (ay1 - ay0) * pivot.y + anchoredPosition.y * scale.y;
    return {px - pivot.x * w, py - pivot.y * h, w, h};
}

// Walks the scene only when the structure version has moved. The reference returned is to m_found,
// which a later call refills in place, so it should not be kept beyond the current pass.
const UiSystem::Found& UiSystem::find()
{
    Engine* e = Engine::Current();
    if (!e) {
        m_found = {};
        return m_found;
    }
    // New, destroyed, reparented or switched objects and components move the version.
    if (m_foundVersion == e->structureVersion()) return m_found;
    m_foundVersion = e->structureVersion();
    Found& f = m_found;
    f = {};
    for (GameObject* go : e->objects()) {
        if (go->destroyRequested() || !go->activeInHierarchy()) continue;
        for (auto& c : go->components()) {
            if (c->destroyRequested() || !c->enabled()) continue;
            // Compares exact types, which makes the static_casts valid; a class derived from one
            // of these four is not gathered.
            const std::type_info& t = typeid(*c);
            if (t == typeid(Canvas)) {
                // A canvas with another canvas above it is left out, because visit() reaches it
                // through its root. It is then laid out like any other child, with the root's
                // scale and place in the order.
                Transform* parent = go->transform().parent();
                if (!parent || !parent->gameObject().GetComponentInParent<Canvas>()) f.canvases.push_back(static_cast<Canvas*>(c.get()));
            } else if (t == typeid(Dropdown)) {
                f.dropdowns.push_back(static_cast<Dropdown*>(c.get()));
            } else if (t == typeid(TouchControls)) {
                f.controls.push_back(static_cast<TouchControls*>(c.get()));
            } else if (t == typeid(WorldText)) {
                f.labels.push_back(static_cast<WorldText*>(c.get()));
            }
        }
    }
    return f;
}

// Rebuilds m_hits and m_objects from scratch. Hits are appended in drawing order, so the last one
// is topmost, which HandlerAt relies on. With draw set an ImGui frame must be open; without it no
// draw list is touched.
void UiSystem::layout(bool draw, const Found& found)
{
    m_hits.clear();
    m_objects.clear();
    float w = float(Screen::width()), h = float(Screen::height());
    // A copy, so that sorting does not reorder the cached list. The sort is stable: canvases with
    // equal sortingOrder keep their scene order, the later one on top.
    std::vector<Canvas*> canvases = found.canvases; // nested canvases are drawn with their root
    std::stable_sort(canvases.begin(), canvases.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    for (Canvas* c : canvases) {
        // Groups above the canvas object still count (a canvas under a faded parent).
        float alpha = 1;
        bool interact = true, blocks = true;
        // Walks upwards multiplying: two groups at 0.5 leave 0.25. A group that ignores its
        // parents still counts itself, then ends the walk.
        for (Transform* t = c->transform().parent(); t; t = t->parent())
            if (auto* g = t->gameObject().GetComponent<CanvasGroup>(); g && g->enabled()) {
                alpha *= std::clamp(g->alpha, 0.0f, 1.0f);
                interact = interact && g->interactable;
                blocks = blocks && g->blocksRaycasts;
                if (g->ignoreParentGroups) break;
            }
        float s = c->ScaleFor(w, h);
        visit(c->gameObject(), c, Rect{0, 0, w, h}, Vec2{s, s}, alpha, interact, blocks, draw);
    }
    if (!draw) return;
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    // Open lists are drawn after every canvas and so lie above them; dispatch() matches this by
    // offering them a press before it tests any control.
    for (Dropdown* d : found.dropdowns)
        if (d->expanded()) d->DrawList(list);
    for (TouchControls* t : found.controls) t->DrawOverlay(list);
    if (Component* f = m_focus.get(); f && m_focusShown && f->gameObject().activeInHierarchy()) {
        auto it = m_objects.find(&f->gameObject());
        // Not over a control that now lies under another screen.
        if (it != m_objects.end() && HandlerAt(it->second.rect.center()) == f) {
            const Rect& r = it->second.rect;
            float pad = 4;
            list->AddRect(ImVec2(r.x - pad, r.y - pad), ImVec2(r.xMax() + pad, r.yMax() + pad), IM_COL32(235, 190, 90, 255), 4, 0, 3);
        }
    }
}

// Depth first: an object's own elements come before its children, so children draw over it and are
// hit first. The rect comes in as the parent's and leaves as this object's; the other values are
// passed by copy, so siblings do not affect each other. An early return leaves the whole subtree
// out of m_hits and m_objects, so it can neither be seen nor pressed.
void UiSystem::visit(GameObject& go, Canvas* canvas, Rect r, Vec2 scale, float alpha, bool interact, bool blocks, bool draw)
{
    if (!go.activeSelf()) return;
    // The touch controls show only where the screen can be touched (see Touch::available).
    if (!Touch::available())
        if (auto* tc = go.GetComponent<TouchControls>(); tc && tc->enabled()) return;
    if (auto* rt = go.GetComponent<RectTransform>(); rt && rt->enabled()) {
        r = rt->Compute(r, scale);
        // Scales the rect about its pivot. With x 100, width 200, pivot 0.5 and scale 2, the pivot
        // stays at 200 while x becomes 0 and the width 400. The scale handed on grows too, so the
        // children's sizes and offsets follow.
        Vec3 ls = go.transform().localScale();
        if (ls.x != 1 || ls.y != 1) {
            float px = r.x + rt->pivot.x * r.width, py = r.y + rt->pivot.y * r.height;
            r = {px - (px - r.x) * ls.x, py - (py - r.y) * ls.y, r.width * ls.x, r.height * ls.y};
            scale = {scale.x * ls.x, scale.y * ls.y};
        }
        rt->m_screenRect = r;
    }
    if (auto* g = go.GetComponent<CanvasGroup>(); g && g->enabled()) {
        float a = std::clamp(g->alpha, 0.0f, 1.0f);
        // Such a group replaces the inherited values instead of combining with them, so it can be
        // visible under a fully faded parent. That is why alpha 0 does not end the walk.
        if (g->ignoreParentGroups) {
            alpha = a;
            interact = g->interactable;
            blocks = g->blocksRaycasts;
        } else {
            alpha *= a;
            interact = interact && g->interactable;
            blocks = blocks && g->blocksRaycasts;
        }
    }
    // Recorded for every visited object, also one that stops no pointer: HandlerAt climbs through
    // these entries to find a handler above the element that was hit.
    m_objects[&go] = {r, interact, canvas};
    // A fully faded element gets a null list, so it computes but draws nothing. It still goes into
    // m_hits if it blocks, since alpha plays no part there.
    UiDrawContext ctx{draw && alpha > 0 ? ImGui::GetBackgroundDrawList() : nullptr, r, alpha, std::min(scale.x, scale.y), interact};
    for (auto& c : go.components()) {
        if (!c->enabled() || c->destroyRequested()) continue;
        auto* el = dynamic_cast<UiElement*>(c.get());
        if (!el) continue;
        el->DrawUi(ctx);
        if (blocks && el->BlocksPointer()) m_hits.push_back({r, &go, el});
    }
    for (Transform* child : go.transform().children()) visit(child->gameObject(), canvas, r, scale, alpha, interact, blocks, draw);
}

// Works on the hits of the latest layout, which both passes clear when they finish; outside them,
// call Layout() first. The topmost rect containing p decides alone: if no handler there can take
// the press the result is null with blocked set, and nothing beneath is tried.
Component* UiSystem::HandlerAt(Vec2 p, bool* blocked)
{
    if (blocked) *blocked = false;
    for (auto it = m_hits.rbegin(); it != m_hits.rend(); ++it) {
        if (!it->rect.Contains(p)) continue;
        if (blocked) *blocked = true;
        // The press goes to the nearest handler at or above the element, within its canvas.
        for (GameObject* go = it->object; go; go = go->transform().parent() ? &go->transform().parent()->gameObject() : nullptr) {
            // Objects above the root canvas were never visited, so the climb ends there.
            auto info = m_objects.find(go);
            if (info == m_objects.end()) break;
            for (auto& c : go->components()) {
                auto* h = dynamic_cast<PointerHandler*>(c.get());
                if (!h || !c->enabled() || c->destroyRequested()) continue;
                // The first enabled handler met is final. When it is not interactable the press is
                // lost rather than passed to a handler further up.
                return info->second.interactable && h->IsInteractable() ? c.get() : nullptr;
            }
        }
        return nullptr;
    }
    return nullptr;
}

// Uses m_objects, which stays filled after m_hits is cleared; an object absent from the latest
// layout gives an empty rect.
Rect UiSystem::rectOf(const Component& c) const
{
    auto it = m_objects.find(&c.gameObject());
    return it == m_objects.end() ? Rect{} : it->second.rect;
}

// ---- pointers ----------------------------------------------------------------------

void UiSystem::OnFrameBegin()
{
    ImGui::SetCurrentContext(m_context);
    ui::SyncScreenSize();
    std::vector<PendingEvent> events;
    // Swapping empties the queue first, so events injected by a handler during this frame wait for
    // the next one.
    events.swap(injected());
    // Any phase other than Began and Moved ends the press, so a finger that is cancelled also gets
    // its up.
    for (const TouchEvent& t : Touch::TakeEvents())
        events.push_back({t.phase == TouchEvent::Began ? PendingEvent::Down : t.phase == TouchEvent::Moved ? PendingEvent::Move : PendingEvent::Up,
                          true, t.id, t.position});
    // The device's own mouse button, or a scripted one (not the on-screen fire button that emulates it),
    // also when the player has bound the left button to something else or another button to shooting.
    bool held = Input::IsDeviceKeyHeld(KeyCode::Mouse0, InputSource::Device) ||
                Input::IsDeviceKeyHeld(KeyCode::Mouse0, InputSource::Script) ||
                Input::IsKeyHeldBy(KeyCode::Mouse0, InputSource::Device) ||
                Input::IsKeyHeldBy(KeyCode::Mouse0, InputSource::Script);
    Vec2 mouse = Input::mousePosition();
    mouse.y = float(Screen::height()) - mouse.y; // Input counts from the bottom, the UI from the top
    // A quick click goes down and up between two frames: the press count still shows it.
    uint32_t presses = Input::KeyPressesBy(KeyCode::Mouse0, InputSource::Device);
    bool pressed = presses > m_mousePresses;
    m_mousePresses = presses;
    // A new press counts even if the button already looked held. If it was held last frame and is
    // up now, the queue gets Up, Down, Up: the old press ends, and the quick click is complete.
    if (pressed) {
        if (m_mouseHeld) events.push_back({PendingEvent::Up, false, kMouseKey, mouse});
        events.push_back({PendingEvent::Down, false, kMouseKey, mouse});
        if (!held) events.push_back({PendingEvent::Up, false, kMouseKey, mouse});
    } else if (held && !m_mouseHeld) events.push_back({PendingEvent::Down, false, kMouseKey, mouse});
    else if (held && !(mouse == m_mousePos)) events.push_back({PendingEvent::Move, false, kMouseKey, mouse});
    else if (!held && m_mouseHeld) events.push_back({PendingEvent::Up, false, kMouseKey, mouse});
    m_mouseHeld = held;
    m_mousePos = mouse;

    const Found& found = find();
    if (!events.empty()) {
        // All of this frame's events are tested against this one layout, even if an earlier one
        // changes the scene.
        layout(false, found);
        for (const PendingEvent& ev : events) {
            if (ev.kind == PendingEvent::Down && m_capture && m_capture(ev.position)) {
                // An earlier press still recorded under this id is ended first; overwriting its
                // entry would leave its handler without the up it is promised.
                if (m_pointers.count(ev.id)) dispatch({PendingEvent::Up, ev.touch, ev.id, m_pointers[ev.id].position}, found);
                Pointer p;
                p.touch = ev.touch;
                p.id = ev.id;
                p.position = ev.position;
                m_pointers[ev.id] = p; // taken: its moves and release go nowhere
                continue;
            }
            dispatch(ev, found);
        }
        // Only the highlight goes; m_focus stays, and the next key press carries on from that
        // control if it is still reachable.
        m_focusShown = false;
    }
    navigate(found);
    // After the events, so that the look axes get all of this frame's finger travel, and on frames
    // without events too.
    for (TouchControls* t : found.controls) t->FrameTick();
    // The hits hold raw pointers to objects and elements that may be destroyed before the next
    // layout.
    m_hits.clear();
}

void UiSystem::navigate(const Found& found)
{
    const InputBindings& b = Input::bindings();
    auto key = [&](KeyCode k) { return b.IsNavigationKeyHeld(k); };
    auto pad = [&](GamepadButton p) { return b.IsNavigationPadHeld(p); };
    // The left stick walks like the D-pad once it is pushed well over to one side.
    constexpr float kStickPush = 0.5f;
    Vec2 stick = Gamepad::leftStick();
    bool now[NavCount] = {
        key(KeyCode::UpArrow) || pad(GamepadButton::DPadUp) || stick.y < -kStickPush,
        key(KeyCode::DownArrow) || pad(GamepadButton::DPadDown) || stick.y > kStickPush,
        key(KeyCode::LeftArrow) || pad(GamepadButton::DPadLeft) || stick.x < -kStickPush,
        key(KeyCode::RightArrow) || pad(GamepadButton::DPadRight) || stick.x > kStickPush,
        key(KeyCode::Return) || key(KeyCode::Space) || pad(GamepadButton::A),
        key(KeyCode::Tab),
    };
    bool pressed[NavCount];
    bool any = false;
    for (int i = 0; i < NavCount; ++i) {
        pressed[i] = now[i] && !m_navHeld[i];
        m_navHeld[i] = now[i];
        any = any || pressed[i];
    }
    if (!any || b.capturing()) return;

    // What the focus can rest on: selectable controls that a press at their centre would reach.
    layout(false, found);
    struct Candidate {
        Component* c;
        Rect r;
    };
    std::vector<Candidate> cands;
    for (const Hit& h : m_hits) {
        Component* c = HandlerAt(h.rect.center());
        auto* ph = dynamic_cast<PointerHandler*>(c);
        if (!ph || !ph->IsSelectable() || &c->gameObject() != h.object) continue;
        if (std::none_of(cands.begin(), cands.end(), [c](const Candidate& x) { return x.c == c; })) cands.push_back({c, h.rect});
    }
    if (cands.empty()) return;
    // Reading order: top to bottom, left to right; Tab walks it and wraps round.
    std::stable_sort(cands.begin(), cands.end(), [](const Candidate& a, const Candidate& b) {
        return a.r.y != b.r.y ? a.r.y < b.r.y : a.r.x < b.r.x;
    });
    bool back = pressed[NavTab] && (key(KeyCode::LeftShift) || key(KeyCode::RightShift));
    auto current = std::find_if(cands.begin(), cands.end(), [this](const Candidate& x) { return x.c == m_focus.get(); });
    m_focusShown = true;
    if (current == cands.end()) {
        // The first control takes the focus (Shift+Tab: the last); this press only shows it.
        m_focus = back ? cands.back().c : cands.front().c;
        return;
    }
    if (pressed[NavTab]) {
        size_t i = size_t(current - cands.begin()), n = cands.size();
        m_focus = cands[back ? (i + n - 1) % n : (i + 1) % n].c;
        return;
    }
    auto* handler = dynamic_cast<PointerHandler*>(current->c);
    if (pressed[NavSubmit]) {
        handler->OnSubmit();
        return;
    }
    int side = pressed[NavRight] ? 1 : pressed[NavLeft] ? -1 : 0;
    if (side != 0 && handler->OnNavigateSideways(side)) return;
    int vertical = pressed[NavDown] ? 1 : pressed[NavUp] ? -1 : 0;
    if (vertical != 0 && handler->OnNavigateVertically(vertical)) return;
    Vec2 dir = pressed[NavUp] ? Vec2{0, -1} : pressed[NavDown] ? Vec2{0, 1} : Vec2{float(side), 0};
    if (dir == Vec2{}) return;
    // The nearest control that way in the same column (or row), else the nearest off to the side.
    Vec2 from = current->r.center();
    const Rect& cr = current->r;
    const Candidate* best = nullptr;
    float bestScore = 0;
    for (const Candidate& x : cands) {
        if (x.c == current->c) continue;
        Vec2 d = x.r.center() - from;
        float along = d.x * dir.x + d.y * dir.y;
        if (along <= 1) continue;
        float across = std::fabs(d.x * dir.y - d.y * dir.x);
        bool vertical = dir.x == 0;
        bool inLine = vertical ? std::max(cr.x, x.r.x) < std::min(cr.xMax(), x.r.xMax())
                               : std::max(cr.y, x.r.y) < std::min(cr.yMax(), x.r.yMax());
        float score = inLine ? along : 1e6f + along + 2.5f * across;
        if (!best || score < bestScore) {
            best = &x;
            bestScore = score;
        }
    }
    if (best) m_focus = best->c;
}

// Routes one event. A down picks its owner, a handler or the touch controls, and records it in
// m_pointers; moves and the up then go to that owner wherever the pointer is. It needs the hits of
// a current layout.
void UiSystem::dispatch(const PendingEvent& ev, const Found& found)
{
    int key = ev.id;
    if (ev.kind == PendingEvent::Down) {
        // A second down without an up between them: the old press is closed at its last known
        // position first.
        if (m_pointers.count(key)) dispatch({PendingEvent::Up, ev.touch, ev.id, m_pointers[key].position}, found);
        Pointer p;
        p.touch = ev.touch;
        p.id = ev.id;
        p.position = ev.position;
        // An open list takes the next press wherever it lands: on an option it chooses, elsewhere it closes.
        for (Dropdown* d : found.dropdowns) {
                if (!d->expanded()) continue;
                // Asked while the list is still open; SetValue then runs with the list already
                // hidden.
                int option = d->OptionAt(ev.position);
                d->Hide();
                if (option >= 0) d->SetValue(option);
                m_pointers[key] = p; // swallowed: the up goes nowhere
                return;
            }
        bool blocked = false;
        // The blocked flag tells bare screen from a panel that has no handler, so a finger on such
        // a panel does not start the stick or the look.
        Component* h = HandlerAt(ev.position, &blocked);
        if (h) {
            p.handler = h;
            dynamic_cast<PointerHandler*>(h)->OnPointerDown({ev.id, ev.touch, ev.position, rectOf(*h)});
        } else if (!blocked && ev.touch) {
            for (TouchControls* t : found.controls)
                if (t->TakePointer(ev.id, ev.position)) {
                    p.controls = t;
                    break;
                }
        }
        m_pointers[key] = p;
        return;
    }
    auto it = m_pointers.find(key);
    // No recorded down, for example when losing focus already ended the press.
    if (it == m_pointers.end()) return;
    Pointer& p = it->second;
    p.position = ev.position;
    Component* h = p.handler.get();
    // A handler destroyed or disabled since the down gets no further calls, but the entry is still
    // erased on the up.
    auto* handler = h && h->enabled() ? dynamic_cast<PointerHandler*>(h) : nullptr;
    TouchControls* controls = p.controls.get();
    PointerEventData data{ev.id, ev.touch, ev.position, h ? rectOf(*h) : Rect{}};
    if (ev.kind == PendingEvent::Move) {
        if (handler) handler->OnPointerDrag(data);
        if (controls) controls->MovePointer(ev.id, ev.position);
        return;
    }
    if (handler) {
        handler->OnPointerUp(data);
        // The click follows the up and needs the same handler under the pointer, still
        // interactable. Enabled is asked again because OnPointerUp may have switched the component
        // off.
        if (HandlerAt(ev.position) == h && h->enabled()) handler->OnPointerClick(data);
    }
    if (controls) controls->ReleasePointer(ev.id);
    m_pointers.erase(key);
}

void UiSystem::OnFocus(bool focused)
{
    if (focused) return;
    // The fingers' ends may never arrive: every press ends here, and nothing is clicked.
    for (auto& [_, p] : m_pointers) {
        Component* h = p.handler.get();
        if (auto* handler = h && h->enabled() ? dynamic_cast<PointerHandler*>(h) : nullptr)
            handler->OnPointerUp({p.id, p.touch, p.position, Rect{}});
        if (TouchControls* c = p.controls.get()) c->ReleasePointer(p.id);
    }
    m_pointers.clear();
    m_mouseHeld = false;
    Touch::Reset();
    injected().clear();
}

// ---- the GUI pass ------------------------------------------------------------------

void UiSystem::OnGUIBegin()
{
    ImGui::SetCurrentContext(m_context);
    GUI::color = Color::white();
    m_inPass = true;
    // Headless, an ImGui frame is built only for screen UI to lay out and draw (the elements'
    // draw pass is where they take their alpha and lists their places); otherwise none at all.
    if (!m_gl && find().empty()) return;
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(float(Screen::width()), float(Screen::height()));
    float dt = Engine::Current() ? Engine::Current()->time().unscaledDeltaTime : 0.0f;
    io.DeltaTime = dt > 0 ? dt : 1.0f / 60.0f;
    if (m_gl) {
        // The GL back end makes its font texture in RGBA from an RGBA copy of the atlas (8 MB
        // for a moment, on the first frame): it makes its objects with a small stand-in atlas
        // instead, and the real one goes into that texture below, as its one channel. Where a
        // texture cannot be read as white and alpha (WebGL), the back end's own RGBA stands.
        if (ui::FontTextureCanKeepOneChannel() && !io.Fonts->TexID && !io.Fonts->TexPixelsRGBA32) {
            ImFontAtlas* atlas = io.Fonts;
            ImFontAtlas standIn;
            standIn.AddFontDefault();
            io.Fonts = &standIn;
            const bool made = ImGui_ImplOpenGL3_CreateDeviceObjects();
            const ImTextureID texture = standIn.TexID;
            io.Fonts = atlas;
            unsigned char* pixels = nullptr;
            int w = 0, h = 0;
            atlas->GetTexDataAsAlpha8(&pixels, &w, &h);
            if (made) atlas->SetTexID(texture);
        }
        ImGui_ImplOpenGL3_NewFrame();
        // The font atlas is in a GL texture from the first frame on: the texture keeps one channel
        // (a quarter of the back end's RGBA), and the pixels (5 MB) and the font files (2 MB) go.
        if (io.Fonts->TexPixelsRGBA32 || io.Fonts->TexPixelsAlpha8) {
            ui::KeepFontTextureOneChannel(*io.Fonts);
            io.Fonts->ClearTexData();
            io.Fonts->ClearInputData();
        }
    }
    ImGui::NewFrame();
    m_inFrame = true;
}

void UiSystem::OnGUIEnd()
{
    if (!m_inPass) return;
    m_inPass = false;
    ImGui::SetCurrentContext(m_context);
    const Found& found = find();
    if (!m_inFrame) {
        // Nothing to lay out: the lists a drawn frame leaves, without the frame.
        layout(false, found);
        m_hits.clear();
        return;
    }
    // World labels sit under the screen UI.
    if (m_project) {
        ImDrawList* list = ImGui::GetBackgroundDrawList();
        float scale = float(Screen::height()) / 1080.0f;
        for (WorldText* t : found.labels) {
            t->Localize();
            if (t->text.empty()) continue;
            std::optional<Vec2> p = m_project(t->transform().position() + t->offset);
            if (!p) continue;
            float size = t->fontSize * scale;
            ImFont* font = Font(t->font);
            Vec2 sz = ui::MeasureText(font, size, t->text, 0);
            int col = int(t->alignment) % 3, row = int(t->alignment) / 3;
            Rect r{p->x - sz.x * 0.5f * float(col), p->y - sz.y * 0.5f * float(row), sz.x, sz.y};
            ui::DrawText(list, font, size, r, t->alignment, false, ui::ToImColor(t->color), t->text);
        }
    }
    layout(true, found);
    m_hits.clear();
    ImGui::Render();
    m_inFrame = false;
    if (m_gl) ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

// The headless flag counts only on the first call. Register the texture loader before it, because
// ConnectUiSystem installs the renderer's resolver only if that loader already exists.
UiSystem* InstallUi(Engine& engine, bool headless)
{
    if (UiSystem* s = engine.GetSystem<UiSystem>()) return s;
    UiSystem* s = engine.AddSystem(std::make_unique<UiSystem>(headless), UiSystem::kOrder);
    ui::ConnectUiSystem(*s, s->m_contextHook);
    return s;
}

} // namespace gh
