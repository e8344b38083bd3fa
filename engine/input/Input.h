// Polled input: keys and mouse buttons held or pressed this frame, named axes
// and buttons. Every source (the window's keyboard and mouse, a gamepad, the
// on-screen touch controls, a scripted timeline) feeds the same state, and a
// press is seen by every reader during the one frame in which it happened.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/EngineSystem.h"
#include "engine/core/Math.h"
#include "engine/core/Result.h"
#include "engine/scene/Fields.h"

namespace gh {

class InputBindings;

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

// The names scenes and scripts use for key codes, indexed by KeyCode.
extern const char* const kKeyCodeNames[size_t(KeyCode::Count)];
const char* KeyCodeName(KeyCode k);
KeyCode KeyCodeFromName(const std::string& name); // None when unknown

// Key codes in scene files by name ("F", "Mouse0", "Escape"). Declared with the
// enumeration so that every field of this type reads the same way.
template <> struct EnumNames<KeyCode> {
    static constexpr auto& names = kKeyCodeNames;
};

// The virtual axes and buttons the game reads, by the names scenes and scripts use.
extern const char* const kAxisNames[4];   // "Horizontal", "Vertical", "Mouse X", "Mouse Y"
extern const char* const kButtonNames[1]; // "Jump"
bool IsKnownAxis(const std::string& name);
bool IsKnownButton(const std::string& name);

// Who holds a key, button or axis. A control is held while any source holds it,
// and axes add up their sources, so a finger and a gamepad never fight.
namespace InputSource {
constexpr int Device = 0;  // the window's keyboard and mouse
constexpr int Touch = 1;   // the on-screen touch controls
constexpr int Gamepad = 2;
constexpr int Script = 3;  // the --input timeline
} // namespace InputSource

// The device the player used last: hints name its control (a key, a pad's button, a touch
// button's label). The scripted timeline counts as the keyboard and mouse it stands for.
enum class InputDevice { KeyboardMouse, Gamepad, Touch };
const char* InputDeviceName(InputDevice d);

class Input {
public:
    // What readers see is fixed for a frame at its first read: a press is
    // visible to every reader of that frame (and only that frame), also when
    // the control went down and up again before the frame began. Changes made
    // after the first read of a frame show in the next frame.
    static bool GetKey(KeyCode k);
    static bool GetKeyDown(KeyCode k);
    static bool GetKeyUp(KeyCode k);
    // Axes are the sum of their sources, clamped to [-1, 1] except the look axes (deltas).
    // "Horizontal" and "Vertical" also follow WASD and the arrow keys (-1, 0 or 1).
    static float GetAxis(const std::string& name);
    // "Jump" is also held by the Space key.
    static bool GetButton(const std::string& name);
    static bool GetButtonDown(const std::string& name);
    static bool GetButtonUp(const std::string& name);
    // Pointer position in drawable pixels, x right, y up from the bottom-left corner.
    static Vec2 mousePosition();

    // Feeding the game's keys directly: the touch controls (which emulate the actions'
    // keys) and tests. Physical controls go through SetDeviceKey.
    static void SetKey(KeyCode k, bool held, int source = InputSource::Device);
    // A physical key or mouse button (the platform's, or the scripted timeline's): the
    // player's bindings turn it into the key of the action it is bound to.
    static void SetDeviceKey(KeyCode k, bool held, int source = InputSource::Device);
    // Whether a physical key or mouse button is down right now, whatever it is bound to.
    static bool IsDeviceKeyHeld(KeyCode k, int source = InputSource::Device);
    // The player's bindings of the game's actions (engine/input/InputBindings.h).
    static InputBindings& bindings();
    static void SetAxis(const std::string& name, float value, int source = InputSource::Device);
    static void SetButton(const std::string& name, bool held, int source = InputSource::Device);
    static void SetMousePosition(Vec2 p);
    // Whether one source holds the key right now (not frame-fixed): the UI
    // reads the device's own mouse button this way.
    static bool IsKeyHeldBy(KeyCode k, int source);
    // How many times one source has pressed the key so far (not frame-fixed): a reader
    // that remembers the count sees a press that went down and up between its reads.
    static uint32_t KeyPressesBy(KeyCode k, int source);
    // Forgets everything held (focus lost, tests).
    static void Reset();
    // While blocked (a full-screen ad over the game), every read above sees nothing held,
    // pressed or moved; the sources keep feeding, so a key held through the block reads as
    // held (not pressed) afterwards. IsKeyHeldBy and mousePosition are not blocked.
    static void SetBlocked(bool blocked);
    static bool blocked();
    // Releases every key, button and axis one source holds (touch controls hidden, pad unplugged).
    static void ReleaseSource(int source);

    // The device the last press, finger or deliberate movement came from; keyboard and mouse
    // until anything else is used. Changes bump deviceVersion(), so a shown hint is redone.
    static InputDevice lastDevice();
    static void NoteDevice(InputDevice d);
    static uint64_t deviceVersion();

    // Called once at the start of each frame: last frame's presses end, and
    // the next read fixes this frame's view.
    static void BeginFrame();
};

// One scripted input event on a given frame.
struct InputEvent {
    uint64_t frame = 0;
    enum Kind { KeyDown, KeyUp, KeyPress, Axis, ButtonDown, ButtonUp, ButtonPress, MouseMove } kind = KeyDown;
    KeyCode key = KeyCode::None;
    std::string name;
    float value = 0;
    // MouseMove: the pointer's place in the window, from its top-left corner;
    // in pixels, or with `fraction` in fractions of the window's width and height.
    float x = 0, y = 0;
    bool fraction = false;
};

// A timeline of input, one event per line:
//   <frame> key <Key> down|up|press      press = down this frame, up the next
//   <frame> button <Name> down|up|press
//   <frame> axis <Name> <value>           held until changed
//   <frame> mouse move <x> <y>            the pointer, from the window's top-left corner: whole
//                                         numbers are pixels, numbers with a point fractions (0.5 0.5)
//   <frame> mouse down|up|click [left|right|middle]   a mouse button (left unless named);
//                                         click = down this frame, up the next
// Names with spaces are quoted ("Mouse X"); '#' starts a comment. Frames run from
// 1 to kMaxScriptFrame; keys, buttons and axes must be ones the game knows. Any
// other line fails the whole script with its line number.
constexpr uint64_t kMaxScriptFrame = 1'000'000'000; // over 190 days at 60 frames a second
Result<std::vector<InputEvent>> ParseInputScript(const std::string& text);

// Starts each frame: Input::BeginFrame, the gamepad's look rate, then the script's events for that frame.
class InputSystem : public EngineSystem {
public:
    void SetScript(std::vector<InputEvent> events);
    // Applies one event now, as the timeline applies its events: a program that plays
    // (the escape bot) presses through here in its frame-begin moment, after this
    // system's own. A press goes up again at the start of the next frame.
    void Apply(const InputEvent& e);
    void OnFrameBegin() override;
    void OnFocus(bool focused) override;

private:
    std::vector<InputEvent> m_events;
    size_t m_next = 0;
    std::vector<std::pair<uint64_t, InputEvent>> m_releases;
};

} // namespace gh
