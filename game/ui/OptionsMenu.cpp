// The options screen: its controls, built in code, and what they change.
#include "OptionsMenu.h"

#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/platform/Platform.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Strings.h"
#include "engine/ui/Ui.h"
#include "game/core/InputManager.h"
#include "game/core/OptionsManager.h"
#include "game/ui/ControlHints.h"

namespace game {

namespace {
const gh::Color kInk{0.9f, 0.86f, 0.8f, 1};
const gh::Color kDim{0.62f, 0.58f, 0.54f, 1};
// Marks what needs the player's eye: a warning in the status line, an action with no control left,
// and the row that just lost a control to another.
const gh::Color kWarn{1.0f, 0.45f, 0.3f, 1};
// Also the colour of a closed tab, which ShowPage puts back when another page opens.
const gh::Color kButton{0.14f, 0.11f, 0.1f, 0.95f};
const gh::Color kTitle{0.75f, 0.1f, 0.08f, 1};
const gh::Color kTabOpen{0.42f, 0.07f, 0.05f, 0.98f}; // the open page's tab
const gh::Color kPromptBox{0.08f, 0.05f, 0.05f, 0.98f}; // the box of a question or prompt over the screen
// Sliders and switches in the house's colours: a dark well, the dried-blood red of the title as
// the filled part and the tick, the text's ink as the handle.
const gh::Color kWell{0.2f, 0.16f, 0.14f, 0.95f};
const gh::Color kFill{0.55f, 0.08f, 0.06f, 1};
// The calibration symbol is this dark before brightness: at the default it is barely there.
constexpr float kCalibrationGrey = 0.035f;
// The bright sample before brightness. refresh passes it through RenderSettings::Apply, as it does
// the dark symbol, so both move with the slider.
constexpr float kCalibrationBright = 0.8f;
// The house's MouseLook sensitivity: what "100%" means, and where the slider stands until the player moves it.
constexpr float kSceneMouseSensitivity = 2;

// The base of the objects this screen creates. Anchors {0, 0} to {1, 1} with zero position and
// size make the object fill its parent, as the pages do; equal anchors place it at a point with a
// size of its own.
gh::GameObject* Make(gh::Transform& parent, const std::string& name, gh::Vec2 anchorMin, gh::Vec2 anchorMax,
                     gh::Vec2 pos, gh::Vec2 size, gh::Vec2 pivot = {0.5f, 0.5f})
{
    gh::GameObject* go = gh::Engine::Get().CreateGameObject(name);
    go->transform().SetParent(&parent, false);
    // The layer is copied at creation, so a parent must have its layer before its children are
    // made.
    go->layer = parent.gameObject().layer;
    auto* r = go->AddComponent<gh::RectTransform>();
    r->anchorMin = anchorMin;
    r->anchorMax = anchorMax;
    r->anchoredPosition = pos;
    r->sizeDelta = size;
    r->pivot = pivot;
    return go;
}

// Placed about the centre of the parent, canvas units, y down.
gh::GameObject* At(gh::Transform& parent, const std::string& name, gh::Vec2 pos, gh::Vec2 size)
{
    return Make(parent, name, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
}

// A label showing a key's text of the language tables (none: the code fills it).
gh::Text* Label(gh::GameObject* go, const std::string& key, float size, gh::TextAnchor align, gh::Color color = kInk)
{
    auto* t = go->AddComponent<gh::Text>();
    // A keyed label follows a change of language by itself. With an empty key the words come from
    // refresh, setStatus or Rebind, which must write them again after such a change.
    if (!key.empty()) t->SetKey(key);
    t->fontSize = size;
    t->alignment = align;
    t->color = color;
    t->wordWrap = true;
    return t;
}

// Builds a call that finds its handler by name. The compiler does not check these strings, so
// renaming this component or one of its handlers means changing them here and in build and
// buildSound as well.
gh::MethodCall Call(gh::GameObject& target, const std::string& method, gh::MethodArg arg = {})
{
    gh::MethodCall c;
    c.target = &target;
    c.component = "OptionsMenu";
    c.method = method;
    c.arg = std::move(arg);
    return c;
}

// `name` names the objects ("Back Button"), `key` the words on it.
gh::Text* MakeButton(gh::Transform& parent, gh::GameObject& self, const std::string& name, const std::string& key, gh::Vec2 pos,
                     gh::Vec2 size, const std::string& method, gh::MethodArg arg = {}, float fontSize = 32)
{
    gh::GameObject* go = At(parent, name + " Button", pos, size);
    go->AddComponent<gh::Image>()->color = kButton;
    go->AddComponent<gh::Button>()->onClick.push_back(Call(self, method, std::move(arg)));
    gh::GameObject* label = Make(go->transform(), name + " Label", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    // The label is returned, not the button, because callers rewrite its words. Code that needs
    // the button or its image goes through the label's parent, as build does for the tabs and
    // ShowPage for the focus.
    return Label(label, key, fontSize, gh::TextAnchor::MiddleCenter);
}

// The range is set here, before refresh gives the slider its value. The object is named after its
// handler, so both brightness sliders have the same name, under different pages.
gh::Slider* MakeSlider(gh::Transform& parent, gh::GameObject& self, gh::Vec2 pos, float lo, float hi, const std::string& method)
{
    gh::GameObject* go = At(parent, method + " Slider", pos, {460, 40});
    auto* s = go->AddComponent<gh::Slider>();
    s->minValue = lo;
    s->maxValue = hi;
    s->backgroundColor = kWell;
    s->fillColor = kFill;
    s->handleColor = kInk;
    // No argument is bound, unlike a button's call with a page or slot number: the handler works
    // on the slider's new value.
    s->onValueChanged.push_back(Call(self, method));
    return s;
}

gh::Toggle* MakeToggle(gh::Transform& parent, gh::GameObject& self, gh::Vec2 pos, const std::string& method)
{
    gh::GameObject* go = At(parent, method + " Toggle", pos, {56, 56});
    auto* t = go->AddComponent<gh::Toggle>();
    t->boxColor = kWell;
    t->checkColor = kTitle;
    t->onValueChanged.push_back(Call(self, method));
    return t;
}

// Labels are right-aligned and end at x = -240 (-520 plus half of 560), just short of the sliders,
// which start at -190, and the toggles, which start at -178.
void RowLabel(gh::Transform& parent, const std::string& name, const std::string& key, float y)
{
    Label(At(parent, name + " Label", {-520, y}, {560, 60}), key, 34, gh::TextAnchor::MiddleRight);
}

// An action's name in the player's language; an action the tables do not know yet keeps its own.
std::string ActionLabel(const gh::InputBindings& b, size_t action)
{
    const gh::InputAction& a = b.actions()[action];
    // An action named "Fire" is looked up as "action.Fire", so a new action gets its translation
    // by adding that key to the tables.
    std::string key = "action." + a.name;
    return gh::Strings::Has(key) ? gh::Strings::Get(key) : a.label;
}
} // namespace

// ---- names on the buttons -------------------------------------------------------------

std::string OptionsMenu::KeyLabel(gh::KeyCode k) { return ControlHints::KeyName(k); }

std::string OptionsMenu::PadLabel(gh::GamepadButton b) { return ControlHints::PadName(b); }

// A slot is one cell of the controls table: the keys first, then the pad button. An action outside
// the bindings gives an empty text instead of reading past the list.
std::string OptionsMenu::SlotLabel(size_t action, int slot) const
{
    const gh::InputBindings& b = gh::Input::bindings();
    if (action >= b.actions().size()) return "";
    // m_waiting holds action * kSlots + slot, or -1 when nothing waits. With three slots, action 2
    // and slot 1 make 7, and just that cell shows the waiting words.
    if (m_waiting == int(action) * kSlots + slot) return gh::Strings::Get("options.press_wait");
    const gh::ActionBinding& bind = b.binding(action);
    if (slot < gh::kKeysPerAction) return KeyLabel(bind.keys[size_t(slot)]);
    return PadLabel(bind.pad);
}

// The grey the symbol has on screen at a given brightness, so refresh can show the effect of the
// slider on the calibration page itself.
float OptionsMenu::CalibrationSymbolValue(float brightness) { return gh::RenderSettings::Apply(kCalibrationGrey, brightness); }

// ---- building ---------------------------------------------------------------------------

void OptionsMenu::Awake() { build(); }

// Creates the whole screen once and keeps references to the controls that refresh fills in later.
// The controls get no values here; the closing ShowPage call brings them in from the player's
// options.
void OptionsMenu::build()
{
    if (m_built) return;
    m_built = true;
    gh::GameObject& self = gameObject();
    gh::Transform& root = transform();
    // A rect or background image already on the object is kept; the ones added here fill the
    // parent with an opaque near-black.
    if (!GetComponent<gh::RectTransform>()) {
        auto* r = self.AddComponent<gh::RectTransform>();
        r->anchorMin = {0, 0};
        r->anchorMax = {1, 1};
        r->sizeDelta = {0, 0};
    }
    if (!GetComponent<gh::Image>()) self.AddComponent<gh::Image>()->color = {0.02f, 0.015f, 0.015f, 1};

    Label(At(root, "Options Title", {0, -450}, {900, 90}), "options.title", 64, gh::TextAnchor::MiddleCenter, kTitle);
    const char* tabKeys[] = {"options.general", "options.controls", "options.sound", "options.display"};
    const char* tabNames[] = {"General", "Controls", "Sound", "Display"};
    const int tabPages[] = {General, Controls, Sound, Display};
    // Tab centres are at -555, -185, 185 and 555, symmetric about the middle, and a width of 340
    // leaves 30 units between them. The three arrays above must stay in the same order.
    for (int t = 0; t < 4; ++t) {
        gh::Text* tab = MakeButton(root, self, tabNames[t], tabKeys[t], {-555.0f + 370.0f * float(t), -360}, {340, 64}, "ShowPage",
                                   tabPages[t]);
        // Tabs are stored by page number, not by position in the row. The calibration page has no
        // tab, so its entry stays empty and ShowPage skips it.
        if (gh::Transform* b = tab->transform().parent()) m_tabs[tabPages[t]] = b->gameObject().GetComponent<gh::Image>();
    }
    MakeButton(root, self, "Restore defaults", "options.restore_defaults", {-230, 440}, {420, 72}, "RestoreDefaults");
    MakeButton(root, self, "Back", "options.back", {230, 440}, {420, 72}, "Close");
    m_status = Label(At(root, "Options Status", {0, 385}, {1500, 44}), "", 28, gh::TextAnchor::MiddleCenter, kDim);

    // General: the look of the game, what it tells the player, and how the view turns.
    gh::GameObject* general = Make(root, "General Page", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    m_pages[General] = general;
    gh::Transform& g = general->transform();
    // Eleven rows run from -290 to 320. A twelfth would be centred at 381 and run into the status
    // line at 385, so another option needs tighter rows or another page.
    auto row = [](int i) { return -290.0f + 61.0f * float(i); };
    RowLabel(g, "Brightness", "options.brightness", row(0));
    m_brightness = MakeSlider(g, self, {40, row(0)}, gh::RenderSettings::kMinBrightness, gh::RenderSettings::kMaxBrightness, "SetBrightness");
    m_brightnessValue = Label(At(g, "Brightness Value", {340, row(0)}, {120, 50}), "", 30, gh::TextAnchor::MiddleLeft, kDim);
    MakeButton(g, self, "Calibrate brightness", "options.calibrate", {40, row(1)}, {460, 52}, "ShowPage", int(Calibration), 30);
    RowLabel(g, "Field of view", "options.field_of_view", row(2));
    m_fov = MakeSlider(g, self, {40, row(2)}, PlayerOptions::kMinFieldOfView, PlayerOptions::kMaxFieldOfView, "SetFieldOfView");
    // The slider moves in whole degrees; SetFieldOfView rounds too, so the stored value does not
    // depend on this setting.
    m_fov->wholeNumbers = true;
    m_fovValue = Label(At(g, "Field of View Value", {400, row(2)}, {250, 50}), "", 30, gh::TextAnchor::MiddleLeft, kDim);
    RowLabel(g, "Invert vertical look", "options.invert_look", row(3));
    m_invert = MakeToggle(g, self, {-150, row(3)}, "SetInvertLook");
    RowLabel(g, "Captions for sounds", "options.captions", row(4));
    m_captions = MakeToggle(g, self, {-150, row(4)}, "SetCaptions");
    RowLabel(g, "Subtitles", "options.subtitles", row(5));
    m_subtitles = MakeToggle(g, self, {-150, row(5)}, "SetSubtitles");
    RowLabel(g, "Shapes on the coloured keys", "options.key_shapes", row(6));
    m_symbols = MakeToggle(g, self, {-150, row(6)}, "SetColourSymbols");
    Label(At(g, "Symbols Hint", {270, row(6)}, {720, 50}), "options.key_shapes_hint", 26, gh::TextAnchor::MiddleLeft, kDim);
    RowLabel(g, "Language", "options.language", row(7));
    // The empty key leaves the label to refresh, which writes the current language's name. The
    // buttons for window size and frame cap work the same way.
    m_language = MakeButton(g, self, "Language Choice", "", {40, row(7)}, {460, 52}, "NextLanguage", {}, 30);
    RowLabel(g, "Mouse sensitivity", "options.mouse_sensitivity", row(8));
    m_mouse = MakeSlider(g, self, {40, row(8)}, PlayerOptions::kMinMouseSensitivity, PlayerOptions::kMaxMouseSensitivity,
                         "SetMouseSensitivity");
    m_mouseValue = Label(At(g, "Mouse Sensitivity Value", {340, row(8)}, {120, 50}), "", 30, gh::TextAnchor::MiddleLeft, kDim);
    RowLabel(g, "Stick sensitivity", "options.stick_sensitivity", row(9));
    m_stick = MakeSlider(g, self, {40, row(9)}, PlayerOptions::kMinStickSensitivity, PlayerOptions::kMaxStickSensitivity,
                         "SetStickSensitivity");
    m_stickValue = Label(At(g, "Stick Sensitivity Value", {340, row(9)}, {120, 50}), "", 30, gh::TextAnchor::MiddleLeft, kDim);
    RowLabel(g, "Ask before leaving a game", "options.confirm_leave", row(10));
    m_confirmLeave = MakeToggle(g, self, {-150, row(10)}, "SetConfirmLeave");

    // Display: the window and the caption box.
    gh::GameObject* display = Make(root, "Display Page", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    m_pages[Display] = display;
    gh::Transform& d = display->transform();
    auto drow = [](int i) { return -250.0f + 80.0f * float(i); };
    RowLabel(d, "Full screen", "options.fullscreen", drow(0));
    m_fullscreen = MakeToggle(d, self, {-150, drow(0)}, "SetFullscreen");
    RowLabel(d, "Window size", "options.window_size", drow(1));
    m_windowSize = MakeButton(d, self, "Window Size Choice", "", {40, drow(1)}, {460, 56}, "NextWindowSize", {}, 30);
    RowLabel(d, "Vertical sync", "options.vsync", drow(2));
    m_vSync = MakeToggle(d, self, {-150, drow(2)}, "SetVSync");
    RowLabel(d, "Frame cap", "options.frame_cap", drow(3));
    m_frameCap = MakeButton(d, self, "Frame Cap Choice", "", {40, drow(3)}, {460, 56}, "NextFrameCap", {}, 30);
    RowLabel(d, "Caption size", "options.caption_size", drow(4));
    m_captionSize = MakeSlider(d, self, {40, drow(4)}, PlayerOptions::kMinCaptionSize, PlayerOptions::kMaxCaptionSize, "SetCaptionSize");
    m_captionSizeValue = Label(At(d, "Caption Size Value", {340, drow(4)}, {120, 50}), "", 30, gh::TextAnchor::MiddleLeft, kDim);
    RowLabel(d, "Caption background", "options.caption_background", drow(5));
    m_captionBack = MakeSlider(d, self, {40, drow(5)}, 0, 1, "SetCaptionBackground");
    m_captionBackValue = Label(At(d, "Caption Background Value", {340, drow(5)}, {120, 50}), "", 30, gh::TextAnchor::MiddleLeft, kDim);

    // Controls: every action with its two keys and its pad button.
    gh::GameObject* controls = Make(root, "Controls Page", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    m_pages[Controls] = controls;
    gh::Transform& c = controls->transform();
    // The column centres line up with heads and headKeys below: two key columns, then the pad.
    // This order is also the slot number that Rebind and finishWait decode, so the columns cannot
    // be moved without changing those.
    const float cols[kSlots] = {40, 330, 620};
    Label(At(c, "Action Header", {-420, -285}, {560, 44}), "options.head_action", 28, gh::TextAnchor::MiddleRight, kDim);
    const char* heads[kSlots] = {"Key", "Other key", "Gamepad"};
    const char* headKeys[kSlots] = {"options.head_key", "options.head_other_key", "options.head_gamepad"};
    for (int s = 0; s < kSlots; ++s)
        Label(At(c, std::string(heads[s]) + " Header", {cols[s], -285}, {270, 44}), headKeys[s], 28, gh::TextAnchor::MiddleCenter, kDim);
    const auto& actions = gh::Input::bindings().actions();
    m_rows.clear();
    // One row for each action known when the screen is built, 42 units apart: action 0 at -240,
    // action 10 at 180. Row index and action index are the same, which refreshBindings and
    // m_flashRow rely on.
    for (size_t a = 0; a < actions.size(); ++a) {
        float y = -240 + 42.0f * float(a);
        Row row;
        row.label = Label(At(c, actions[a].name + " Action", {-420, y}, {560, 40}), "", 28, gh::TextAnchor::MiddleRight);
        // Each button passes its action and slot as one number, action * kSlots + slot, because a
        // call carries a single argument. Rebind splits it again by division and remainder.
        for (int s = 0; s < kSlots; ++s)
            row.slots[s] = MakeButton(c, self, actions[a].name + " " + heads[s], "", {cols[s], y}, {270, 38}, "Rebind",
                                      int(a) * kSlots + s, 26);
        m_rows.push_back(row);
    }

    buildSound(root, self);

    // Calibration: a symbol that should be just visible on black, and a bright one that should not glare.
    gh::GameObject* cal = Make(root, "Calibration Page", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    m_pages[Calibration] = cal;
    gh::Transform& k = cal->transform();
    Label(At(k, "Calibration Hint", {0, -270}, {1400, 70}), "options.calibration_hint", 40, gh::TextAnchor::MiddleCenter);
    gh::GameObject* field = At(k, "Calibration Field", {-170, -20}, {520, 360});
    field->AddComponent<gh::Image>()->color = gh::Color::black();
    // A cross of two bars, the shape the white key carries.
    gh::GameObject* bar1 = At(field->transform(), "Calibration Symbol Bar", {0, 0}, {190, 50});
    gh::GameObject* bar2 = At(field->transform(), "Calibration Symbol Post", {0, 0}, {50, 190});
    m_calibrationSymbol[0] = bar1->AddComponent<gh::Image>();
    m_calibrationSymbol[1] = bar2->AddComponent<gh::Image>();
    gh::GameObject* bright = At(k, "Calibration Bright", {300, -20}, {260, 360});
    m_calibrationBright = bright->AddComponent<gh::Image>();
    Label(At(k, "Calibration Bright Hint", {300, 200}, {420, 50}), "options.calibration_bright", 26, gh::TextAnchor::MiddleCenter, kDim);
    // A second slider for the same option, with the same handler as the one on General. refresh
    // sets both, so moving one moves the other.
    m_calibrationSlider = MakeSlider(k, self, {0, 270}, gh::RenderSettings::kMinBrightness, gh::RenderSettings::kMaxBrightness, "SetBrightness");
    MakeButton(k, self, "Done", "options.done", {0, 170 + 180}, {300, 64}, "ShowPage", int(General));

    // While a binding waits for its control the screen takes no clicks.
    m_waitOverlay = Make(root, "Waiting For Control", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    m_waitOverlay->AddComponent<gh::Image>()->color = {0, 0, 0, 0.55f};
    // The prompt sits in a box of its own, as the menus' questions do, framed in the title's red.
    gh::GameObject* frame = Make(m_waitOverlay->transform(), "Waiting Frame", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1386, 266});
    frame->AddComponent<gh::Image>()->color = kTabOpen;
    // Three units smaller than the frame on each side (1380 by 260 inside 1386 by 266), which
    // leaves the frame visible as a thin border.
    gh::GameObject* box = Make(frame->transform(), "Waiting Box", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1380, 260});
    box->AddComponent<gh::Image>()->color = kPromptBox;
    m_waitText = Label(Make(box->transform(), "Waiting Text", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1300, 200}), "", 40,
                       gh::TextAnchor::MiddleCenter);
    m_waitOverlay->SetActive(false);

    // Comes last because it fills in values, picks the visible page and sets the focus, all
    // through the references stored above.
    ShowPage(General);
}

// ---- showing ------------------------------------------------------------------------------

void OptionsMenu::Open()
{
    gameObject().SetActive(true);
    // The screen opens on General whatever page it was closed on.
    ShowPage(General);
}

void OptionsMenu::Close()
{
    // A capture left running would go on waiting for a control after the screen is gone, so it
    // ends before the object is switched off.
    if (m_waiting >= 0) gh::Input::bindings().CancelCapture();
    m_waiting = -1;
    gameObject().SetActive(false);
}

bool OptionsMenu::isOpen() const { return gameObject().activeInHierarchy(); }

// Undoes one step at a time: a waiting binding first, then the calibration page, then the screen
// itself. True means the press was used up here; false means the screen was not open and the
// caller may act on it.
bool OptionsMenu::Back()
{
    if (!isOpen()) return false;
    if (m_waiting >= 0) {
        gh::Input::bindings().CancelCapture();
        m_waiting = -1;
        setStatus("", false);
        refresh();
    } else if (m_page == Calibration) {
        ShowPage(General);
    } else {
        Close();
    }
    return true;
}

// Options may have changed while the screen was hidden, so the controls are read again, and the
// last visit's message is cleared.
void OptionsMenu::OnEnable()
{
    setStatus("", false);
    refresh();
}

void OptionsMenu::OnDisable()
{
    // Covers the screen being switched off by something other than Close. After Close, m_waiting
    // is already -1 and nothing is cancelled twice.
    if (m_waiting >= 0) gh::Input::bindings().CancelCapture();
    m_waiting = -1;
}

// Buttons pass the page as a plain number; one out of range opens General. Changing page also
// drops a waiting binding, whose slot may no longer be visible.
void OptionsMenu::ShowPage(int page)
{
    if (page < 0 || page >= kPages) page = General;
    if (m_waiting >= 0) gh::Input::bindings().CancelCapture();
    m_waiting = -1;
    m_page = page;
    for (int p = 0; p < kPages; ++p)
        if (gh::GameObject* go = m_pages[p].get()) go->SetActive(p == page);
    // The open page's tab is lit in the title's red; the calibration belongs to General.
    int lit = page == Calibration ? General : page;
    for (int p = 0; p < kPages; ++p)
        if (gh::Image* tab = m_tabs[p].get()) tab->color = p == lit ? kTabOpen : kButton;
    // Runs after m_waiting is reset, so that the waiting overlay is hidden along with the page
    // change.
    refresh();
    // The keys and the pad start on the page's first control.
    gh::Component* first = page == General ? static_cast<gh::Component*>(m_brightness.get())
                         : page == Calibration ? static_cast<gh::Component*>(m_calibrationSlider.get())
                         : page == Sound ? static_cast<gh::Component*>(m_volumes[0].get())
                         : page == Display ? static_cast<gh::Component*>(m_fullscreen.get())
                         : nullptr;
    // The controls table has no stored button, so the focus goes through the first slot's label to
    // its parent. With no actions there is no first control and the focus is left alone.
    if (page == Controls && !m_rows.empty())
        if (gh::Text* t = m_rows[0].slots[0].get())
            if (gh::Transform* p = t->transform().parent()) first = p->gameObject().GetComponent<gh::Button>();
    if (gh::UiSystem* ui = gh::UiSystem::Current(); ui && first) ui->SetFocus(first);
}

// Copies the options into the controls, one way. The setters without notification are essential: a
// normal set would call the handler, which calls changed and so refresh again.
void OptionsMenu::refresh()
{
    const PlayerOptions& o = OptionsManager::Current();
    if (gh::Slider* s = m_brightness.get()) s->SetValueWithoutNotify(o.brightness);
    if (gh::Slider* s = m_calibrationSlider.get()) s->SetValueWithoutNotify(o.brightness);
    if (gh::Text* t = m_brightnessValue.get())
        t->text = gh::Strings::Format("options.percent", {{"n", gh::Strings::Number(std::lround(o.brightness * 100))}});
    // A field of view of 0 or less means the player has not chosen one. The label then shows the
    // default wording and the slider rests at 62, without storing that number.
    float fov = o.fieldOfView;
    if (gh::Text* t = m_fovValue.get())
        t->text = fov > 0 ? gh::Strings::Plural("options.degrees", std::lround(fov)) : gh::Strings::Get("options.fov_default");
    if (gh::Text* t = m_language.get()) t->text = LanguageName(OptionsManager::LanguageFor(o));
    // Remembers the language these texts were written in, so Update does not write them again
    // until it changes.
    m_languageVersion = gh::Strings::version();
    if (gh::Slider* s = m_fov.get()) s->SetValueWithoutNotify(fov > 0 ? fov : 62.0f);
    if (gh::Toggle* t = m_invert.get()) t->SetIsOnWithoutNotify(o.invertLook);
    if (gh::Toggle* t = m_captions.get()) t->SetIsOnWithoutNotify(o.captions);
    if (gh::Toggle* t = m_subtitles.get()) t->SetIsOnWithoutNotify(o.subtitles);
    if (gh::Toggle* t = m_symbols.get()) t->SetIsOnWithoutNotify(o.colourSymbols);
    // Turns a factor into a rounded percentage: 1.25 becomes 125.
    auto percent = [](float v) { return gh::Strings::Format("options.percent", {{"n", gh::Strings::Number(std::lround(v * 100))}}); };
    // Unset (0 or less) shows as the house's own value. The slider holds the raw sensitivity and
    // the label its share of that value, so 3 reads as 150%.
    float mouse = o.mouseSensitivity > 0 ? o.mouseSensitivity : kSceneMouseSensitivity;
    if (gh::Slider* s = m_mouse.get()) s->SetValueWithoutNotify(mouse);
    if (gh::Text* t = m_mouseValue.get()) t->text = percent(mouse / kSceneMouseSensitivity);
    if (gh::Slider* s = m_stick.get()) s->SetValueWithoutNotify(o.stickSensitivity);
    if (gh::Text* t = m_stickValue.get()) t->text = percent(o.stickSensitivity);
    if (gh::Toggle* t = m_confirmLeave.get()) t->SetIsOnWithoutNotify(o.confirmLeave);
    if (gh::Toggle* t = m_fullscreen.get()) t->SetIsOnWithoutNotify(o.fullscreen);
    if (gh::Text* t = m_windowSize.get()) t->text = WindowSizeLabel(o);
    if (gh::Toggle* t = m_vSync.get()) t->SetIsOnWithoutNotify(o.vSync);
    if (gh::Text* t = m_frameCap.get()) t->text = FrameCapLabel(o.frameCap);
    if (gh::Slider* s = m_captionSize.get()) s->SetValueWithoutNotify(o.captionSize);
    if (gh::Text* t = m_captionSizeValue.get()) t->text = percent(o.captionSize);
    if (gh::Slider* s = m_captionBack.get()) s->SetValueWithoutNotify(o.captionBackground);
    if (gh::Text* t = m_captionBackValue.get()) t->text = percent(o.captionBackground);
    float grey = CalibrationSymbolValue(o.brightness);
    for (auto& img : m_calibrationSymbol)
        if (gh::Image* i = img.get()) i->color = {grey, grey, grey, 1};
    float bright = gh::RenderSettings::Apply(kCalibrationBright, o.brightness);
    // Slightly less green and blue give the bright sample a warm tint at each brightness.
    if (gh::Image* i = m_calibrationBright.get()) i->color = {bright, bright * 0.97f, bright * 0.93f, 1};
    refreshSound();
    refreshBindings();
}

// Rewrites the controls table and shows or hides the waiting overlay. It stands apart from refresh
// so that Update can call it alone when just the bindings have changed.
void OptionsMenu::refreshBindings()
{
    const gh::InputBindings& b = gh::Input::bindings();
    // Stored before the rows are written; Update compares it to notice bindings changed from
    // elsewhere.
    m_bindingsVersion = b.version();
    bool flash = m_flashRow >= 0 && gh::Time::realtimeSinceStartup() < m_flashUntil;
    // Both limits are needed: the rows were made at build time, and the bindings' list is read
    // afresh here.
    for (size_t a = 0; a < m_rows.size() && a < b.actions().size(); ++a) {
        const gh::ActionBinding& bind = b.binding(a);
        bool none = bind.pad == gh::GamepadButton::None;
        // Stays true only if the pad button and each key are unbound; a single bound key is enough
        // to make it false.
        for (gh::KeyCode k : bind.keys) none = none && k == gh::KeyCode::None;
        if (gh::Text* t = m_rows[a].label.get()) {
            std::string label = ActionLabel(b, a);
            t->text = none ? gh::Strings::Format("options.unbound", {{"action", label}}) : label;
            // An unbound action stays in the warning colour, while a flashed row returns to ink
            // once its time is over.
            t->color = (flash && int(a) == m_flashRow) || none ? kWarn : kInk;
        }
        for (int s = 0; s < kSlots; ++s)
            if (gh::Text* t = m_rows[a].slots[s].get()) t->text = SlotLabel(a, s);
    }
    // The overlay depends on m_waiting alone, so code that changes it must refresh afterwards for
    // the overlay to follow.
    if (gh::GameObject* o = m_waitOverlay.get()) o->SetActive(m_waiting >= 0);
}

void OptionsMenu::setStatus(const std::string& text, bool warning)
{
    // The text is kept apart from the label, so it is recorded even when the label does not exist.
    m_statusText = text;
    if (gh::Text* t = m_status.get()) {
        t->text = text;
        t->color = warning ? kWarn : kDim;
    }
}

// ---- changes ------------------------------------------------------------------------------

void OptionsMenu::changed()
{
    // The manager is told first and the controls are drawn after, so they show the value as
    // stored. Without a manager nothing was stored, and a moved slider goes back to the current
    // option.
    if (OptionsManager* m = OptionsManager::Instance()) m->Changed();
    refresh();
}

namespace {
// The options to write to, or null when there is no manager; the setters then change nothing.
// Writing here does not announce the change, so a call to changed must follow.
PlayerOptions* Edit()
{
    OptionsManager* m = OptionsManager::Instance();
    return m ? &m->options : nullptr;
}
} // namespace

void OptionsMenu::SetBrightness(float b)
{
    // No finite check here, unlike the other sliders' setters: the raw value goes to
    // SafeBrightness, and its result is what is stored.
    if (PlayerOptions* o = Edit()) o->brightness = gh::RenderSettings::SafeBrightness(b);
    changed();
}

void OptionsMenu::SetFieldOfView(float degrees)
{
    // Must come before the clamp, which would let NaN through. Rounding comes first too, so 70.4
    // is stored as 70.
    if (!std::isfinite(degrees)) return;
    if (PlayerOptions* o = Edit())
        o->fieldOfView = std::clamp(std::round(degrees), PlayerOptions::kMinFieldOfView, PlayerOptions::kMaxFieldOfView);
    changed();
}

// The shared path of the toggles: the member pointer picks the option, and changed announces it
// and redraws. A new on/off option needs only a one-line setter on top of this.
void OptionsMenu::setFlag(bool PlayerOptions::*flag, bool on)
{
    if (PlayerOptions* o = Edit()) o->*flag = on;
    changed();
}

// ---- sound -------------------------------------------------------------------------------

void OptionsMenu::buildSound(gh::Transform& root, gh::GameObject& self)
{
    gh::GameObject* page = Make(root, "Sound Page", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    m_pages[Sound] = page;
    gh::Transform& p = page->transform();
    // Names, keys and methods share one order, master, music, effects, and the values in
    // refreshSound follow it. A change in one list must be made in all, or a slider would show one
    // volume and set another.
    const char* names[3] = {"Volume", "Music", "Effects"};
    const char* keys[3] = {"options.volume", "options.music", "options.effects"};
    const char* methods[3] = {"SetMasterVolume", "SetMusicVolume", "SetEffectsVolume"};
    for (int i = 0; i < 3; ++i) {
        // The volume rows fall at -250, -140 and -30, which leaves the headphones switch at 90
        // below them.
        float y = -250 + 110.0f * float(i);
        RowLabel(p, names[i], keys[i], y);
        m_volumes[i] = MakeSlider(p, self, {40, y}, 0, 1, methods[i]);
        m_volumeValues[i] = Label(At(p, std::string(names[i]) + " Value", {380, y}, {120, 50}), "", 30, gh::TextAnchor::MiddleLeft, kDim);
    }
    RowLabel(p, "Headphones (3D sound)", "options.headphones", 90);
    m_headphones = MakeToggle(p, self, {-150, 90}, "SetHeadphones");
}

void OptionsMenu::refreshSound()
{
    const PlayerOptions& o = OptionsManager::Current();
    // The whole mix's volume as it stands: the pause menu's slider moves it too.
    float master = o.masterVolume, db = 0;
    // The mixer's value wins when it can be read; otherwise the stored option stands. It is in
    // decibels, so it is converted and clamped to the slider's 0 to 1.
    if (gh::AudioMixer::GetFloat("mixerVolume", db)) master = std::clamp(PlayerOptions::DecibelsToVolume(db), 0.0f, 1.0f);
    const float v[3] = {master, o.musicVolume, o.effectsVolume};
    for (int i = 0; i < 3; ++i) {
        if (gh::Slider* s = m_volumes[i].get()) s->SetValueWithoutNotify(v[i]);
        if (gh::Text* t = m_volumeValues[i].get())
            t->text = gh::Strings::Format("options.percent", {{"n", gh::Strings::Number(std::lround(v[i] * 100))}});
    }
    if (gh::Toggle* t = m_headphones.get()) t->SetIsOnWithoutNotify(o.headphones);
}

void OptionsMenu::setVolume(float PlayerOptions::*volume, float v)
{
    // A value that is not finite is dropped without redrawing or announcing anything; others are
    // clamped, so 1.2 is stored as 1.
    if (!std::isfinite(v)) return;
    if (PlayerOptions* o = Edit()) o->*volume = std::clamp(v, 0.0f, 1.0f);
    changed();
}

void OptionsMenu::SetMasterVolume(float v) { setVolume(&PlayerOptions::masterVolume, v); }
void OptionsMenu::SetMusicVolume(float v) { setVolume(&PlayerOptions::musicVolume, v); }
void OptionsMenu::SetEffectsVolume(float v) { setVolume(&PlayerOptions::effectsVolume, v); }
void OptionsMenu::SetHeadphones(bool on) { setFlag(&PlayerOptions::headphones, on); }

void OptionsMenu::SetInvertLook(bool on) { setFlag(&PlayerOptions::invertLook, on); }
void OptionsMenu::SetCaptions(bool on) { setFlag(&PlayerOptions::captions, on); }
void OptionsMenu::SetSubtitles(bool on) { setFlag(&PlayerOptions::subtitles, on); }
void OptionsMenu::SetColourSymbols(bool on) { setFlag(&PlayerOptions::colourSymbols, on); }
void OptionsMenu::SetConfirmLeave(bool on) { setFlag(&PlayerOptions::confirmLeave, on); }
void OptionsMenu::SetFullscreen(bool on) { setFlag(&PlayerOptions::fullscreen, on); }
void OptionsMenu::SetVSync(bool on) { setFlag(&PlayerOptions::vSync, on); }

namespace {
// A slider's value inside its range, or nothing for a value that is not a number.
void SetRanged(float PlayerOptions::*field, float v, float lo, float hi)
{
    // Tested before clamping, since a clamp returns NaN unchanged. The callers still run changed
    // afterwards, which puts the slider back on the stored value.
    if (!std::isfinite(v)) return;
    if (PlayerOptions* o = Edit()) o->*field = std::clamp(v, lo, hi);
}
} // namespace

void OptionsMenu::SetMouseSensitivity(float s)
{
    SetRanged(&PlayerOptions::mouseSensitivity, s, PlayerOptions::kMinMouseSensitivity, PlayerOptions::kMaxMouseSensitivity);
    changed();
}

void OptionsMenu::SetStickSensitivity(float s)
{
    SetRanged(&PlayerOptions::stickSensitivity, s, PlayerOptions::kMinStickSensitivity, PlayerOptions::kMaxStickSensitivity);
    changed();
}

void OptionsMenu::SetCaptionSize(float scale)
{
    SetRanged(&PlayerOptions::captionSize, scale, PlayerOptions::kMinCaptionSize, PlayerOptions::kMaxCaptionSize);
    changed();
}

void OptionsMenu::SetCaptionBackground(float opacity)
{
    // The range 0 to 1 matches the slider made in build and the alpha that the caption box takes
    // from this option.
    SetRanged(&PlayerOptions::captionBackground, opacity, 0, 1);
    changed();
}

void OptionsMenu::NextWindowSize()
{
    std::vector<gh::Platform::Size> sizes = gh::Platform::WindowSizes();
    // With no sizes to offer, the button does nothing.
    if (sizes.empty()) return;
    const PlayerOptions& now = OptionsManager::Current();
    gh::Platform::Size current{now.windowWidth, now.windowHeight};
    // No stored size means the player has not picked one, so the step starts from the window as it
    // is now.
    if (current.width <= 0) current = {gh::Screen::width(), gh::Screen::height()};
    // The first size past the current one, by width and then height.
    size_t next = 0;
    // Relies on the list being sorted by width, then height. The current size need not be in it:
    // from 1366x768, a list of 1280x720, 1600x900 and 1920x1080 gives 1600x900.
    while (next < sizes.size() && (sizes[next].width < current.width ||
                                   (sizes[next].width == current.width && sizes[next].height <= current.height)))
        ++next;
    // Past the largest size the index equals the list's length, and the remainder wraps it to the
    // smallest.
    const gh::Platform::Size& pick = sizes[next % sizes.size()];
    // Width and height are stored as a pair; WindowSizeLabel looks at the width alone to tell
    // whether a size was chosen.
    if (PlayerOptions* o = Edit()) {
        o->windowWidth = pick.width;
        o->windowHeight = pick.height;
    }
    changed();
}

void OptionsMenu::NextFrameCap()
{
    // The caps from the lowest, "no cap" (0) last.
    std::vector<int> caps;
    for (int c : PlayerOptions::kFrameCaps)
        if (c > 0) caps.push_back(c);
    // Zero entries are skipped above and one is added here, so "no cap" comes after the highest
    // cap wherever the table lists it.
    caps.push_back(0);
    auto it = std::find(caps.begin(), caps.end(), OptionsManager::Current().frameCap);
    // The last entry and a stored cap that is not in the list both go to the lowest. With 30, 60
    // and 0 the button steps 30, 60, no cap, 30; a stored 45 goes to 30.
    int pick = it == caps.end() || it + 1 == caps.end() ? caps.front() : *(it + 1);
    if (PlayerOptions* o = Edit()) o->frameCap = pick;
    changed();
}

std::string OptionsMenu::WindowSizeLabel(const PlayerOptions& o)
{
    int w = o.windowWidth > 0 ? o.windowWidth : gh::Screen::width();
    // The height is also chosen by windowWidth, so the label does not mix a stored side with a
    // measured one.
    int h = o.windowWidth > 0 ? o.windowHeight : gh::Screen::height();
    return gh::Strings::Format("options.size", {{"width", std::to_string(w)}, {"height", std::to_string(h)}});
}

std::string OptionsMenu::FrameCapLabel(int cap)
{
    if (cap <= 0) return gh::Strings::Get("options.no_cap");
    return gh::Strings::Format("options.fps", {{"n", std::to_string(cap)}});
}

// A code that is not among the languages is shown as it is, so the button is not left blank.
std::string OptionsMenu::LanguageName(const std::string& code)
{
    for (const gh::LanguageInfo& l : gh::Strings::Languages())
        if (l.code == code) return l.name;
    return code;
}

void OptionsMenu::NextLanguage()
{
    const auto& all = gh::Strings::Languages();
    if (all.empty()) return;
    // Starts from the language in effect, which LanguageFor works out from the options, rather
    // than from the stored field directly.
    std::string now = OptionsManager::LanguageFor(OptionsManager::Current());
    size_t i = 0;
    while (i < all.size() && all[i].code != now) ++i;
    // The remainder wraps after the last language: of three, index 2 is followed by (2 + 1) % 3 =
    // 0.
    if (PlayerOptions* o = Edit()) o->language = all[(i + 1) % all.size()].code;
    changed();
    gh::Log::Info("Language set to " + OptionsManager::Current().language);
}

// What is restored depends on the open page. Controls live in the input bindings, so they are
// reset and saved there; the other pages work on the player's options. Calibration counts as
// General.
void OptionsMenu::RestoreDefaults()
{
    if (m_waiting >= 0) gh::Input::bindings().CancelCapture();
    m_waiting = -1;
    if (m_page == Controls) {
        gh::Input::bindings().RestoreDefaults();
        setStatus(gh::Strings::Get("options.controls_restored"), false);
        if (OptionsManager* m = OptionsManager::Instance()) m->Save();
    } else if (OptionsManager* m = OptionsManager::Instance()) {
        // Each page restores its own: the window and the sound stay as they are when General is
        // restored, and everything else when Display or Sound is.
        const PlayerOptions fresh;
        // The starting point holds whatever belongs to neither Display nor Sound: the player's own
        // values on those two pages, defaults on General. The two groups are then copied over it.
        PlayerOptions restored = m_page == Display || m_page == Sound ? m->options : fresh;
        const PlayerOptions& display = m_page == Display ? fresh : m->options;
        // On Sound, for example, restored starts as the player's options, display points to the
        // same options and changes nothing, and sound points to the defaults, so four fields are
        // reset. A new display or sound option must join the copies below, or restoring General
        // would reset it.
        const PlayerOptions& sound = m_page == Sound ? fresh : m->options;
        restored.fullscreen = display.fullscreen;
        restored.windowWidth = display.windowWidth;
        restored.windowHeight = display.windowHeight;
        restored.vSync = display.vSync;
        restored.frameCap = display.frameCap;
        restored.captionSize = display.captionSize;
        restored.captionBackground = display.captionBackground;
        restored.masterVolume = sound.masterVolume;
        restored.musicVolume = sound.musicVolume;
        restored.effectsVolume = sound.effectsVolume;
        restored.headphones = sound.headphones;
        // Assigned last because display and sound may refer to m->options itself; it must keep the
        // old values until they have been copied.
        m->options = restored;
        m->Changed();
        setStatus(gh::Strings::Get(m_page == Display ? "options.display_restored" : "options.general_restored"), false);
    }
    refresh();
}

// Starts a wait that Update polls and finishWait ends. The code is split by kSlots: with three
// slots, 7 is action 7 / 3 = 2 and slot 7 % 3 = 1. Codes outside the table are ignored.
void OptionsMenu::Rebind(int code)
{
    const gh::InputBindings& b = gh::Input::bindings();
    if (code < 0 || size_t(code / kSlots) >= b.actions().size()) return;
    m_waiting = code;
    gh::Input::bindings().BeginCapture();
    std::string label = ActionLabel(b, size_t(code / kSlots));
    // The keys take the slots below kKeysPerAction, so the slot equal to it is the pad's, and the
    // prompt asks for the matching kind of control.
    bool pad = code % kSlots == gh::kKeysPerAction;
    std::string text = gh::Strings::Format(pad ? "options.press_pad" : "options.press_key", {{"action", label}});
    text += "\n" + gh::Strings::Get("options.press_cancel");
    if (gh::Text* t = m_waitText.get()) t->text = text;
    setStatus("", false);
    // Shows the overlay and the waiting words in the cell, both of which depend on m_waiting set
    // above.
    refreshBindings();
}

// Needs m_waiting to hold a slot, as Update makes sure. The order of the tests matters: cancel and
// clear work for a pad slot too, so they come before the check that turns away a key meant for the
// pad.
void OptionsMenu::finishWait(const gh::CapturedControl& c)
{
    gh::InputBindings& b = gh::Input::bindings();
    size_t action = size_t(m_waiting / kSlots);
    int slot = m_waiting % kSlots;
    bool padSlot = slot == gh::kKeysPerAction;
    bool menuAction = b.actions()[action].name == "Menu";
    auto keepWaiting = [&] { b.BeginCapture(); };
    // Escape cancels, except in a key slot of the "Menu" action, where it goes on to be bound like
    // another key. In that action's pad slot it still cancels.
    if (c.key == gh::KeyCode::Escape && !(menuAction && !padSlot)) {
        m_waiting = -1;
        setStatus(gh::Strings::Get("options.unchanged"), false);
        refresh();
        return;
    }
    // Backspace empties the slot, so it cannot itself be bound from this screen.
    if (c.key == gh::KeyCode::Backspace) {
        bool cleared = true;
        if (padSlot) b.ClearPad(action);
        else cleared = b.ClearKey(action, slot);
        m_waiting = -1;
        // ClearKey can decline, and the message then says in the warning colour that the action
        // needs a key. Clearing a pad button always counts as done.
        setStatus(gh::Strings::Format(cleared ? "options.cleared" : "options.needs_key", {{"action", ActionLabel(b, action)}}), !cleared);
        if (OptionsManager* m = OptionsManager::Instance()) m->Save();
        refresh();
        return;
    }
    // A key for the pad slot or a pad button for a key slot: wait on for the right kind.
    if (padSlot != (c.pad != gh::GamepadButton::None)) {
        // m_waiting is left as it is, so the same slot goes on waiting. A key pressed for a pad
        // slot comes here, because the slot wants a pad button and c.pad is None.
        keepWaiting();
        return;
    }
    // Cleared before the redraw at the end, so that the overlay closes and the cell shows its
    // control instead of the waiting words.
    m_waiting = -1;
    gh::BindResult r = padSlot ? b.BindPad(action, c.pad) : b.BindKey(action, slot, c.key);
    std::string control = padSlot ? PadLabel(c.pad) : KeyLabel(c.key);
    std::string mine = ActionLabel(b, action);
    // Tested before the conflict case, because a refusal also names another action in r.other but
    // has moved nothing.
    if (r.refused) {
        std::string other = ActionLabel(b, size_t(r.other));
        setStatus(gh::Strings::Format("options.only_key", {{"control", control}, {"other", other}}), true);
    } else if (r.other >= 0) {
        // The conflict, resolved: the other action gave its control up (and took ours, if any).
        std::string other = ActionLabel(b, size_t(r.other));
        std::string text = gh::Strings::Format("options.moved", {{"control", control}, {"other", other}, {"action", mine}});
        // The second half tells what became of the other action: it received this one's former
        // control, or it was left without the one it gave up.
        text += gh::Strings::Format(r.swapped ? "options.moved_swapped" : "options.moved_lost", {{"other", other}});
        setStatus(text, true);
        // The row that gave up its control is drawn in the warning colour for four real seconds. A
        // later conflict replaces both values, so one row flashes at a time.
        m_flashRow = r.other;
        m_flashUntil = gh::Time::realtimeSinceStartup() + 4;
    } else {
        setStatus(gh::Strings::Format("options.bound", {{"action", mine}, {"control", control}}), false);
    }
    if (OptionsManager* m = OptionsManager::Instance()) m->Save();
    refresh();
}

// Polls once a frame for a captured control, the menu key, the end of a flash, and changes to
// bindings or language made elsewhere.
void OptionsMenu::Update()
{
    gh::InputBindings& b = gh::Input::bindings();
    if (m_waiting >= 0) {
        // While a slot waits, the menu key is not read below, so the Escape that cancels a binding
        // does not also close the screen.
        if (auto c = b.TakeCaptured()) finishWait(*c);
        else if (!b.capturing()) b.BeginCapture(); // someone else ended the wait (focus lost)
    } else if (handleMenuKey) {
        // Asked only when handleMenuKey is set; otherwise whoever owns the screen has to call
        // Back.
        if (InputManager* in = InputManager::Instance(); in && in->Back()) Back();
    }
    bool flashOver = m_flashRow >= 0 && gh::Time::realtimeSinceStartup() >= m_flashUntil;
    if (flashOver) m_flashRow = -1;
    // The end of a flash needs a redraw of its own: the bindings' version has not changed, and the
    // row would keep the warning colour.
    if (b.version() != m_bindingsVersion || flashOver) refreshBindings();
    // refresh stores the new version, so this runs once for each change. The status message is
    // dropped because it was put together in the old language.
    if (gh::Strings::version() != m_languageVersion) {
        // Another language: every text the code wrote is written again (the keyed ones follow by themselves).
        setStatus("", false);
        refresh();
    }
}

} // namespace game
