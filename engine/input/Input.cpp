// Input state and the scripted timeline.
#include "Input.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Gamepad.h"
#include "engine/input/InputBindings.h"
#include "engine/input/Screen.h"

namespace gh {

namespace {

constexpr size_t kKeys = size_t(KeyCode::Count);

// Edges are stamped with the frame epoch in which they happened and become
// visible at the next frame-fixing read; an edge nobody read for a whole frame
// is dropped rather than showing up late.
struct ButtonState {
    // One bit per source, so that one letting go leaves the others' hold in place: Device and
    // Touch together give binary 11, and when Device releases, binary 10 still counts as held.
    uint32_t sources = 0;           // one bit per InputSource holding it
    std::array<uint32_t, 4> presses{}; // presses so far, per InputSource (Device..Script)
    // Epochs of the latest press and release not yet folded into the frame's view. Zero means
    // none, which is why epoch starts at 1.
    uint64_t pendingDown = 0, pendingUp = 0;
    bool held = false, down = false, up = false; // the frame's view
    // The live state; it can differ from held once the frame's view is fixed.
    bool raw() const { return sources != 0; }
};

struct State {
    std::array<ButtonState, kKeys> keys;
    std::map<std::string, ButtonState> buttons;
    // Kept per source so that a new value replaces that source's own share, and ReleaseSource can
    // drop it without touching the others.
    std::map<std::string, std::map<int, float>> axes; // name -> source -> value
    Vec2 mouse;
    // The two differ while the current frame has not been read yet: BeginFrame opens the gap and
    // Fixed closes it.
    uint64_t epoch = 1, fixedEpoch = 0;
    bool blocked = false;
    // Built as part of this state, so its constructor must not call Input, which would ask for the
    // state while it is still being made.
    InputBindings bindings;
    InputDevice device = InputDevice::KeyboardMouse;
    uint64_t deviceVersion = 1;
};

State& S() { return EngineState<State>(); }

// The mask keeps the shift within 32 bits for any number; sources 32 apart share a bit, as 1 and
// 33 do.
uint32_t Bit(int source) { return 1u << (unsigned(source) & 31u); }

// Works on the combined state: a second source joining a held key makes no new press, and the
// release comes when the last source lets go.
void Edge(ButtonState& b, bool before)
{
    bool after = b.raw();
    if (after && !before) b.pendingDown = S().epoch;
    if (!after && before) b.pendingUp = S().epoch;
}

// An edge is fresh in its own epoch and the one after. Stamped 5 after frame 5 was already read,
// it shows in frame 6 (5 + 1 >= 6); if the next read comes in frame 7, it is dropped.
void FixOne(ButtonState& b, uint64_t epoch)
{
    auto fresh = [epoch](uint64_t stamp) { return stamp != 0 && stamp + 1 >= epoch; };
    b.down = fresh(b.pendingDown);
    b.up = fresh(b.pendingUp);
    // A tap that began and ended before the read still counts as held for this frame, so code that
    // polls only the held state sees it.
    b.held = b.raw() || b.down;
    // Without this an edge read in its own epoch would still pass as fresh in the next frame and
    // be reported twice.
    b.pendingDown = b.pendingUp = 0;
}

// Keys that also hold a named button.
struct KeyBinding {
    const char* button;
    KeyCode key;
};
// ButtonRaw and SetKey both walk this table, so the hold and the edges of a button follow the same
// keys.
constexpr KeyBinding kBindings[] = {{"Jump", KeyCode::Space}};

bool ButtonRaw(State& s, const std::string& name)
{
    auto it = s.buttons.find(name);
    if (it != s.buttons.end() && it->second.raw()) return true;
    for (auto& bind : kBindings)
        if (name == bind.button && s.keys[size_t(bind.key)].raw()) return true;
    return false;
}

// The frame's view, fixed at its first read.
State& Fixed()
{
    State& s = S();
    // Done once per epoch, so a key changing between two readers of one frame cannot give them
    // different answers.
    if (s.fixedEpoch != s.epoch) {
        for (auto& k : s.keys) FixOne(k, s.epoch);
        for (auto& [name, b] : s.buttons) {
            FixOne(b, s.epoch);
            // FixOne looks at the button's own sources alone; this adds a hold that comes from a
            // bound key.
            b.held = ButtonRaw(s, name) || b.down;
        }
        s.fixedEpoch = s.epoch;
    }
    return s;
}

} // namespace

// The order must match KeyCode, because the lookups use the enum value as the index. Scripts and
// stored bindings contain these names, so renaming one makes them unreadable.
const char* const kKeyCodeNames[kKeys] = {
    "None",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
    "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6", "Alpha7", "Alpha8", "Alpha9",
    "Space", "Return", "Escape", "Tab", "Backspace", "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt",
    "UpArrow", "DownArrow", "LeftArrow", "RightArrow",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "Mouse0", "Mouse1", "Mouse2",
};

const char* const kAxisNames[4] = {"Horizontal", "Vertical", "Mouse X", "Mouse Y"};
const char* const kButtonNames[1] = {"Jump"};

bool IsKnownAxis(const std::string& name)
{
    return std::find(std::begin(kAxisNames), std::end(kAxisNames), name) != std::end(kAxisNames);
}

bool IsKnownButton(const std::string& name)
{
    return std::find(std::begin(kButtonNames), std::end(kButtonNames), name) != std::end(kButtonNames);
}

const char* KeyCodeName(KeyCode k)
{
    size_t i = size_t(k);
    return i < kKeys ? kKeyCodeNames[i] : "None";
}

KeyCode KeyCodeFromName(const std::string& name)
{
    // Skips index 0, so "None" and an unknown name both return None; a caller that must tell them
    // apart has to compare the text.
    for (size_t i = 1; i < kKeys; ++i)
        if (name == kKeyCodeNames[i]) return KeyCode(i);
    return KeyCode::None;
}

// The block is tested before Fixed(), so blocked reads do not consume edges. Those simply age, and
// a press made well before the block ends is stale by the first read after it, leaving only the
// hold.
bool Input::GetKey(KeyCode k) { return !S().blocked && size_t(k) < kKeys && Fixed().keys[size_t(k)].held; }
bool Input::GetKeyDown(KeyCode k) { return !S().blocked && size_t(k) < kKeys && Fixed().keys[size_t(k)].down; }
bool Input::GetKeyUp(KeyCode k) { return !S().blocked && size_t(k) < kKeys && Fixed().keys[size_t(k)].up; }
void Input::SetBlocked(bool blocked) { S().blocked = blocked; }
bool Input::blocked() { return S().blocked; }

// Adds the shares of all sources, then the movement keys. Opposite keys cancel out, and a stick at
// 0.6 together with D makes 1.6, which is clamped to 1. Look axes stay unclamped because they
// carry deltas.
float Input::GetAxis(const std::string& name)
{
    if (S().blocked) return 0;
    State& s = Fixed();
    float sum = 0;
    if (auto it = s.axes.find(name); it != s.axes.end())
        for (auto& [_, v] : it->second) sum += v;
    auto key = [&](KeyCode a, KeyCode b) { return s.keys[size_t(a)].held || s.keys[size_t(b)].held ? 1.0f : 0.0f; };
    if (name == "Horizontal") sum += key(KeyCode::D, KeyCode::RightArrow) - key(KeyCode::A, KeyCode::LeftArrow);
    else if (name == "Vertical") sum += key(KeyCode::W, KeyCode::UpArrow) - key(KeyCode::S, KeyCode::DownArrow);
    bool look = name == "Mouse X" || name == "Mouse Y";
    // Stored shares are finite, but their sum can still overflow.
    if (!std::isfinite(sum)) return 0;
    return look ? sum : std::clamp(sum, -1.0f, 1.0f);
}

// Uses find rather than indexing, so asking for a name nobody has fed does not add an entry. A
// bound key's button gets its entry in SetKey.
bool Input::GetButton(const std::string& n) { if (S().blocked) return false; State& s = Fixed(); auto it = s.buttons.find(n); return it != s.buttons.end() && it->second.held; }
bool Input::GetButtonDown(const std::string& n) { if (S().blocked) return false; State& s = Fixed(); auto it = s.buttons.find(n); return it != s.buttons.end() && it->second.down; }
bool Input::GetButtonUp(const std::string& n) { if (S().blocked) return false; State& s = Fixed(); auto it = s.buttons.find(n); return it != s.buttons.end() && it->second.up; }
Vec2 Input::mousePosition() { return S().mouse; }

// Changes one source's hold on a key of the game and stamps the edges, for the key and for any
// button tied to it. None is refused, so slot 0 never reads as held.
void Input::SetKey(KeyCode k, bool held, int source)
{
    if (size_t(k) >= kKeys || k == KeyCode::None) return;
    State& s = S();
    // A bound button changes with its key: note the buttons' state before the key moves.
    bool boundBefore[std::size(kBindings)];
    // Must run before the key's bits change, since afterwards the button's earlier state can no
    // longer be worked out.
    for (size_t i = 0; i < std::size(kBindings); ++i)
        boundBefore[i] = kBindings[i].key == k && ButtonRaw(s, kBindings[i].button);
    ButtonState& b = s.keys[size_t(k)];
    bool before = b.raw();
    // Counts only the step from released to held for this source, so repeated reports of a held
    // key add nothing. Sources without a counter still hold the key.
    if (held && !(b.sources & Bit(source)) && source >= 0 && size_t(source) < b.presses.size()) ++b.presses[size_t(source)];
    if (held) b.sources |= Bit(source);
    else b.sources &= ~Bit(source);
    Edge(b, before);
    for (size_t i = 0; i < std::size(kBindings); ++i) {
        if (kBindings[i].key != k) continue;
        ButtonState& button = s.buttons[kBindings[i].button];
        bool after = ButtonRaw(s, kBindings[i].button);
        // If another source already holds the button, pressing the key gives no second down edge,
        // and releasing the key gives no up edge.
        if (after && !boundBefore[i]) button.pendingDown = s.epoch;
        if (!after && boundBefore[i]) button.pendingUp = s.epoch;
    }
}

void Input::SetAxis(const std::string& name, float value, int source)
{
    // A value that is not finite is stored as 0, so one bad report cannot spoil the sum of the
    // other sources.
    S().axes[name][source] = std::isfinite(value) ? value : 0.0f;
}

void Input::SetButton(const std::string& name, bool held, int source)
{
    State& s = S();
    // Asks ButtonRaw rather than the button's own bits: while Space holds Jump, a source pressing
    // or releasing Jump makes no edge.
    bool before = ButtonRaw(s, name);
    ButtonState& b = s.buttons[name];
    if (held) b.sources |= Bit(source);
    else b.sources &= ~Bit(source);
    bool after = ButtonRaw(s, name);
    if (after && !before) b.pendingDown = s.epoch;
    if (!after && before) b.pendingUp = s.epoch;
}

void Input::SetMousePosition(Vec2 p) { S().mouse = p; }

void Input::SetDeviceKey(KeyCode k, bool held, int source)
{
    // Only a press switches the device. Letting go of a key after picking up the pad must not turn
    // the hints back to the keyboard.
    if (held && k != KeyCode::None) NoteDevice(InputDevice::KeyboardMouse);
    S().bindings.SetPhysicalKey(k, held, source);
}

InputDevice Input::lastDevice() { return S().device; }
uint64_t Input::deviceVersion() { return S().deviceVersion; }

void Input::NoteDevice(InputDevice d)
{
    State& s = S();
    // Repeated reports from the same device leave the version alone, so readers redo their hints
    // only on a real change.
    if (s.device == d) return;
    s.device = d;
    ++s.deviceVersion;
}

const char* InputDeviceName(InputDevice d)
{
    switch (d) {
    case InputDevice::Gamepad: return "gamepad";
    case InputDevice::Touch: return "touch";
    default: return "keyboard";
    }
}
bool Input::IsDeviceKeyHeld(KeyCode k, int source) { return S().bindings.IsPhysicalKeyHeld(k, source); }
InputBindings& Input::bindings() { return S().bindings; }

bool Input::IsKeyHeldBy(KeyCode k, int source)
{
    return size_t(k) < kKeys && (S().keys[size_t(k)].sources & Bit(source)) != 0;
}

uint32_t Input::KeyPressesBy(KeyCode k, int source)
{
    if (size_t(k) >= kKeys || source < 0 || size_t(source) >= S().keys[0].presses.size()) return 0;
    return S().keys[size_t(k)].presses[size_t(source)];
}

void Input::Reset()
{
    State& s = S();
    // Wipes the states instead of releasing them, so no up edges are reported. Press counts
    // restart at zero as well.
    for (auto& k : s.keys) k = {};
    s.buttons.clear();
    s.axes.clear();
    // Lets a read later in this same frame fix the view again, so it sees the emptied state. The
    // epoch itself keeps counting.
    s.fixedEpoch = 0;
    s.blocked = false;
    s.bindings.ReleaseAllPhysical();
    s.bindings.CancelCapture();
}

void Input::ReleaseSource(int source)
{
    State& s = S();
    // Physical state goes first, so that a later resync of the bindings does not find these
    // controls down and press their targets again.
    s.bindings.ReleasePhysical(source);
    for (size_t i = 1; i < kKeys; ++i)
        if (s.keys[i].sources & Bit(source)) SetKey(KeyCode(i), false, source);
    // SetButton looks up names that already exist here, so it does not add to the map during the
    // loop. Unlike Reset, these releases leave up edges.
    for (auto& [name, b] : s.buttons)
        if (b.sources & Bit(source)) SetButton(name, false, source);
    for (auto& [_, sources] : s.axes) sources.erase(source);
}

void Input::BeginFrame() { ++S().epoch; }

// ---- scripts ----------------------------------------------------------------

static std::vector<std::string> Tokens(const std::string& line)
{
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        // The cast matters: isspace is undefined for negative char values, which bytes beyond
        // ASCII can be.
        if (std::isspace(static_cast<unsigned char>(line[i]))) { ++i; continue; }
        // Reached only at the start of a token, so a '#' inside a word stays part of it.
        if (line[i] == '#') break;
        if (line[i] == '"') {
            size_t end = line.find('"', i + 1);
            // An unclosed quote runs to the end of the line; i then lands past the end and the
            // loop stops.
            if (end == std::string::npos) end = line.size();
            out.push_back(line.substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        size_t end = i;
        while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end]))) ++end;
        out.push_back(line.substr(i, end - i));
        i = end;
    }
    return out;
}

Result<std::vector<InputEvent>> ParseInputScript(const std::string& text)
{
    using R = Result<std::vector<InputEvent>>;
    std::vector<InputEvent> events;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        auto t = Tokens(line);
        if (t.empty()) continue;
        auto bad = [&](const std::string& why) { return R::Fail("input script line " + std::to_string(lineNo) + ": " + why); };
        // Also guarantees that t[0] to t[2] exist for everything below; the mouse forms check
        // their own lengths.
        if (t.size() != 4 && !(t.size() >= 3 && t[1] == "mouse"))
            return bad("expected '<frame> key|button|axis <name> <value>' or '<frame> mouse ...'");
        InputEvent e;
        uint64_t f = 0;
        auto [fend, ferr] = std::from_chars(t[0].data(), t[0].data() + t[0].size(), f);
        // from_chars accepts no sign and stops at the first non-digit, so "12x" fails on the end
        // pointer and "-3" on the error code.
        if (ferr != std::errc() || fend != t[0].data() + t[0].size() || f < 1 || f > kMaxScriptFrame)
            return bad("the frame must be a whole number from 1 to " + std::to_string(kMaxScriptFrame));
        e.frame = f;
        e.name = t[2];
        if ((t[1] == "key" || t[1] == "button") && t.size() == 4) {
            bool key = t[1] == "key";
            if (key) {
                e.key = KeyCodeFromName(t[2]);
                if (e.key == KeyCode::None) return bad("unknown key \"" + t[2] + "\"");
            } else if (!IsKnownButton(t[2])) {
                return bad("unknown button \"" + t[2] + "\"");
            }
            if (t[3] == "down") e.kind = key ? InputEvent::KeyDown : InputEvent::ButtonDown;
            else if (t[3] == "up") e.kind = key ? InputEvent::KeyUp : InputEvent::ButtonUp;
            else if (t[3] == "press") e.kind = key ? InputEvent::KeyPress : InputEvent::ButtonPress;
            else return bad("expected down, up or press");
        } else if (t[1] == "mouse") {
            if (t.size() == 5 && t[2] == "move") {
                e.kind = InputEvent::MouseMove;
                float v[2];
                for (int i = 0; i < 2; ++i) {
                    const std::string& n = t[3 + i];
                    char* numEnd = nullptr;
                    v[i] = std::strtof(n.c_str(), &numEnd);
                    // The empty test is separate because strtof leaves its end pointer on the
                    // terminator there, which looks like a full parse.
                    if (n.empty() || *numEnd || !std::isfinite(v[i]) || v[i] < 0) return bad("mouse move takes two numbers from 0");
                    // One decimal point makes both numbers fractions: "0.5 1" is the middle of the
                    // right edge, "1 1" is a pixel, and "0.5 300" is rejected below.
                    e.fraction = e.fraction || n.find('.') != std::string::npos;
                }
                if (e.fraction && (v[0] > 1 || v[1] > 1)) return bad("fractions of the window run from 0 to 1");
                e.x = v[0];
                e.y = v[1];
            } else if ((t.size() == 3 || t.size() == 4) && (t[2] == "down" || t[2] == "up" || t[2] == "click")) {
                std::string b = t.size() == 4 ? t[3] : "left";
                e.key = b == "left" ? KeyCode::Mouse0 : b == "right" ? KeyCode::Mouse1 : b == "middle" ? KeyCode::Mouse2 : KeyCode::None;
                if (e.key == KeyCode::None) return bad("the mouse buttons are left, right and middle");
                // Mouse buttons become ordinary key events, so they pass through the bindings like
                // any key.
                e.kind = t[2] == "down" ? InputEvent::KeyDown : t[2] == "up" ? InputEvent::KeyUp : InputEvent::KeyPress;
                e.name = KeyCodeName(e.key);
            } else {
                return bad("expected 'mouse move <x> <y>' or 'mouse down|up|click [left|right|middle]'");
            }
        } else if (t[1] == "axis") {
            e.kind = InputEvent::Axis;
            if (!IsKnownAxis(t[2])) return bad("unknown axis \"" + t[2] + "\"");
            char* end = nullptr;
            e.value = std::strtof(t[3].c_str(), &end);
            if (t[3].empty() || *end || !std::isfinite(e.value)) return bad("the axis value must be a number");
        } else {
            return bad("unknown event \"" + t[1] + "\"");
        }
        events.push_back(e);
    }
    // Stable, so events of the same frame are applied in the order they were written, whatever the
    // order of frames in the script.
    std::stable_sort(events.begin(), events.end(), [](auto& a, auto& b) { return a.frame < b.frame; });
    return events;
}

void InputSystem::SetScript(std::vector<InputEvent> events)
{
    m_events = std::move(events);
    // Releases still pending are kept, so a press already applied goes up on time under the new
    // script.
    m_next = 0;
}

void InputSystem::OnFrameBegin()
{
    // Must come first, so that everything fed below is stamped with the new frame.
    Input::BeginFrame();
    Gamepad::Update(Engine::Get().time().unscaledDeltaTime);
    uint64_t frame = Engine::Get().time().frameCount;
    // One pass, however many presses end this frame.
    std::erase_if(m_releases, [frame](const std::pair<uint64_t, InputEvent>& r) {
        // Due releases run before new events. With presses of one key on frames 10 and 11, the
        // first is let go and the second goes down as a new press; the other way round, the
        // release would end the second one.
        if (r.first > frame) return false;
        const InputEvent& e = r.second;
        if (e.kind == InputEvent::KeyPress) Input::SetDeviceKey(e.key, false, InputSource::Script);
        else Input::SetButton(e.name, false, InputSource::Script);
        return true;
    });
    while (m_next < m_events.size() && m_events[m_next].frame <= frame) Apply(m_events[m_next++]);
}

void InputSystem::Apply(const InputEvent& e)
{
    uint64_t frame = Engine::Get().time().frameCount;
    switch (e.kind) {
    // Scripted keys are the player's fingers on the keyboard: they go through the bindings.
    case InputEvent::KeyDown: Input::SetDeviceKey(e.key, true, InputSource::Script); break;
    case InputEvent::KeyUp: Input::SetDeviceKey(e.key, false, InputSource::Script); break;
    // The release goes back through the bindings as a physical key, so it clears the physical
    // state that the press set.
    case InputEvent::KeyPress: Input::SetDeviceKey(e.key, true, InputSource::Script); m_releases.push_back({frame + 1, e}); break;
    case InputEvent::ButtonDown: Input::SetButton(e.name, true, InputSource::Script); break;
    case InputEvent::ButtonUp: Input::SetButton(e.name, false, InputSource::Script); break;
    case InputEvent::ButtonPress: Input::SetButton(e.name, true, InputSource::Script); m_releases.push_back({frame + 1, e}); break;
    case InputEvent::Axis: Input::SetAxis(e.name, e.value, InputSource::Script); break;
    case InputEvent::MouseMove: {
        // Window coordinates from the top-left; the input counts from the bottom-left.
        float w = float(Screen::width()), h = float(Screen::height());
        float x = e.fraction ? e.x * w : e.x, y = e.fraction ? e.y * h : e.y;
        // Flips the y axis: in a window 720 high, a fraction of 0.25 is 180 from the top and so
        // 540 from the bottom.
        Input::SetMousePosition({x, h - y});
        break;
    }
    }
}

void InputSystem::OnFocus(bool focused)
{
    // Key releases may go to another window while this one has no focus, so whatever was held is
    // forgotten at once. Gaining focus needs nothing.
    if (!focused) {
        Input::Reset();
        Gamepad::Reset();
    }
}

} // namespace gh
