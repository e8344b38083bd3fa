// Polled input: keys and mouse buttons held or pressed this frame, named axes
// and buttons. Every source (the window's keyboard and mouse, a gamepad, the
// on-screen touch controls, a scripted timeline) feeds the same state, and a
// press is seen by every reader during the one frame in which it happened.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/EngineSystem.h"
#include "engine/core/Math.h"
#include "engine/core/Result.h"

namespace gh {

enum class KeyCode {
    None,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    Space, Return, Escape, Tab, Backspace, LeftShift, RightShift, LeftControl, RightControl, LeftAlt,
    UpArrow, DownArrow, LeftArrow, RightArrow,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Mouse0, Mouse1, Mouse2,
    Count
};

const char* KeyCodeName(KeyCode k);
KeyCode KeyCodeFromName(const std::string& name); // None when unknown

class Input {
public:
    static bool GetKey(KeyCode k);
    static bool GetKeyDown(KeyCode k);
    static bool GetKeyUp(KeyCode k);
    // Axes are the sum of their sources, clamped to [-1, 1] except the look axes (deltas).
    static float GetAxis(const std::string& name);
    static bool GetButton(const std::string& name);
    static bool GetButtonDown(const std::string& name);
    static bool GetButtonUp(const std::string& name);
    static Vec2 mousePosition();

    // Feeding, from the platform layer, the touch controls and scripts.
    static void SetKey(KeyCode k, bool held);
    static void SetAxis(const std::string& name, float value, int source = 0);
    static void SetButton(const std::string& name, bool held);
    static void SetMousePosition(Vec2 p);
    // Forgets everything held (focus lost, tests).
    static void Reset();

    // Called once at the start of each frame: this frame's presses become last frame's.
    static void BeginFrame();
};

// One scripted input event on a given frame.
struct InputEvent {
    uint64_t frame = 0;
    enum Kind { KeyDown, KeyUp, KeyPress, Axis, ButtonDown, ButtonUp, ButtonPress } kind = KeyDown;
    KeyCode key = KeyCode::None;
    std::string name;
    float value = 0;
};

// A timeline of input, one event per line:
//   <frame> key <Key> down|up|press      press = down this frame, up the next
//   <frame> button <Name> down|up|press
//   <frame> axis <Name> <value>           held until changed
// Names with spaces are quoted ("Mouse X"); '#' starts a comment.
Result<std::vector<InputEvent>> ParseInputScript(const std::string& text);

// Starts each frame: Input::BeginFrame, then the script's events for that frame.
class InputSystem : public EngineSystem {
public:
    void SetScript(std::vector<InputEvent> events);
    void OnFrameBegin() override;
    void OnFocus(bool focused) override;

private:
    std::vector<InputEvent> m_events;
    size_t m_next = 0;
    std::vector<std::pair<uint64_t, InputEvent>> m_releases;
};

} // namespace gh
