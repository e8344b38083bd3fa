// Input state and the scripted timeline.
#include "Input.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace gh {

namespace {

constexpr size_t kKeys = size_t(KeyCode::Count);

struct ButtonState {
    bool held = false, wasHeld = false, down = false, up = false;
};

struct State {
    std::array<ButtonState, kKeys> keys;
    std::map<std::string, ButtonState> buttons;
    std::map<std::string, std::map<int, float>> axes; // name -> source -> value
    Vec2 mouse;
};

State& S()
{
    static State s;
    return s;
}

void SetButtonState(ButtonState& b, bool held)
{
    if (held && !b.held) b.down = true;
    if (!held && b.held) b.up = true;
    b.held = held;
}

const char* kNames[] = {
    "None",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
    "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6", "Alpha7", "Alpha8", "Alpha9",
    "Space", "Return", "Escape", "Tab", "Backspace", "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt",
    "UpArrow", "DownArrow", "LeftArrow", "RightArrow",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "Mouse0", "Mouse1", "Mouse2",
};
static_assert(std::size(kNames) == kKeys, "one name per key code");

} // namespace

const char* KeyCodeName(KeyCode k)
{
    size_t i = size_t(k);
    return i < kKeys ? kNames[i] : "None";
}

KeyCode KeyCodeFromName(const std::string& name)
{
    for (size_t i = 1; i < kKeys; ++i)
        if (name == kNames[i]) return KeyCode(i);
    return KeyCode::None;
}

bool Input::GetKey(KeyCode k) { return size_t(k) < kKeys && S().keys[size_t(k)].held; }
bool Input::GetKeyDown(KeyCode k) { return size_t(k) < kKeys && S().keys[size_t(k)].down; }
bool Input::GetKeyUp(KeyCode k) { return size_t(k) < kKeys && S().keys[size_t(k)].up; }

float Input::GetAxis(const std::string& name)
{
    auto it = S().axes.find(name);
    if (it == S().axes.end()) return 0;
    float sum = 0;
    for (auto& [_, v] : it->second) sum += v;
    bool look = name == "Mouse X" || name == "Mouse Y";
    return look ? sum : std::clamp(sum, -1.0f, 1.0f);
}

bool Input::GetButton(const std::string& n) { auto it = S().buttons.find(n); return it != S().buttons.end() && it->second.held; }
bool Input::GetButtonDown(const std::string& n) { auto it = S().buttons.find(n); return it != S().buttons.end() && it->second.down; }
bool Input::GetButtonUp(const std::string& n) { auto it = S().buttons.find(n); return it != S().buttons.end() && it->second.up; }
Vec2 Input::mousePosition() { return S().mouse; }

void Input::SetKey(KeyCode k, bool held)
{
    if (size_t(k) < kKeys && k != KeyCode::None) SetButtonState(S().keys[size_t(k)], held);
}

void Input::SetAxis(const std::string& name, float value, int source) { S().axes[name][source] = value; }
void Input::SetButton(const std::string& name, bool held) { SetButtonState(S().buttons[name], held); }
void Input::SetMousePosition(Vec2 p) { S().mouse = p; }

void Input::Reset()
{
    State& s = S();
    for (auto& k : s.keys) k = {};
    s.buttons.clear();
    s.axes.clear();
}

void Input::BeginFrame()
{
    State& s = S();
    for (auto& k : s.keys) k.down = k.up = false;
    for (auto& [_, b] : s.buttons) b.down = b.up = false;
}

// ---- scripts ----------------------------------------------------------------

static std::vector<std::string> Tokens(const std::string& line)
{
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        if (std::isspace(static_cast<unsigned char>(line[i]))) { ++i; continue; }
        if (line[i] == '#') break;
        if (line[i] == '"') {
            size_t end = line.find('"', i + 1);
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
        if (t.size() != 4) return bad("expected '<frame> key|button|axis <name> <value>'");
        InputEvent e;
        char* end = nullptr;
        long long f = std::strtoll(t[0].c_str(), &end, 10);
        if (*end || f < 1) return bad("the frame must be a number from 1");
        e.frame = uint64_t(f);
        e.name = t[2];
        if (t[1] == "key" || t[1] == "button") {
            bool key = t[1] == "key";
            if (key) {
                e.key = KeyCodeFromName(t[2]);
                if (e.key == KeyCode::None) return bad("unknown key \"" + t[2] + "\"");
            }
            if (t[3] == "down") e.kind = key ? InputEvent::KeyDown : InputEvent::ButtonDown;
            else if (t[3] == "up") e.kind = key ? InputEvent::KeyUp : InputEvent::ButtonUp;
            else if (t[3] == "press") e.kind = key ? InputEvent::KeyPress : InputEvent::ButtonPress;
            else return bad("expected down, up or press");
        } else if (t[1] == "axis") {
            e.kind = InputEvent::Axis;
            e.value = std::strtof(t[3].c_str(), &end);
            if (*end || !std::isfinite(e.value)) return bad("the axis value must be a number");
        } else {
            return bad("unknown event \"" + t[1] + "\"");
        }
        events.push_back(e);
    }
    std::stable_sort(events.begin(), events.end(), [](auto& a, auto& b) { return a.frame < b.frame; });
    return events;
}

void InputSystem::SetScript(std::vector<InputEvent> events)
{
    m_events = std::move(events);
    m_next = 0;
}

static constexpr int kScriptSource = 100; // axis source id of scripted values

void InputSystem::OnFrameBegin()
{
    Input::BeginFrame();
    uint64_t frame = Engine::Get().time().frameCount;
    for (auto it = m_releases.begin(); it != m_releases.end();) {
        if (it->first <= frame) {
            const InputEvent& e = it->second;
            if (e.kind == InputEvent::KeyPress) Input::SetKey(e.key, false);
            else Input::SetButton(e.name, false);
            it = m_releases.erase(it);
        } else {
            ++it;
        }
    }
    while (m_next < m_events.size() && m_events[m_next].frame <= frame) {
        const InputEvent& e = m_events[m_next++];
        switch (e.kind) {
        case InputEvent::KeyDown: Input::SetKey(e.key, true); break;
        case InputEvent::KeyUp: Input::SetKey(e.key, false); break;
        case InputEvent::KeyPress: Input::SetKey(e.key, true); m_releases.push_back({frame + 1, e}); break;
        case InputEvent::ButtonDown: Input::SetButton(e.name, true); break;
        case InputEvent::ButtonUp: Input::SetButton(e.name, false); break;
        case InputEvent::ButtonPress: Input::SetButton(e.name, true); m_releases.push_back({frame + 1, e}); break;
        case InputEvent::Axis: Input::SetAxis(e.name, e.value, kScriptSource); break;
        }
    }
}

void InputSystem::OnFocus(bool focused)
{
    if (!focused) Input::Reset();
}

} // namespace gh
