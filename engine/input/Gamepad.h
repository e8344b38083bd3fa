// The gamepad as a source of the same controls as the keyboard and the touch
// screen: left stick moves, right stick looks, and the buttons (the triggers
// count as buttons past their threshold) stand for the game's actions through
// the player's bindings: by default A jumps, X uses, B throws, Y eye power,
// RB reloads, RT fires, L3 runs, Start opens the menu, Back the frame times.
#pragma once

#include "engine/input/Input.h"

namespace gh {

enum class GamepadButton {
    A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
    DPadUp, DPadDown, DPadLeft, DPadRight, LeftTrigger, RightTrigger,
    Count,
    None = Count
};

// Stored and shown names, indexed by GamepadButton ("A", "RightTrigger").
extern const char* const kGamepadButtonNames[size_t(GamepadButton::Count)];
const char* GamepadButtonName(GamepadButton b); // "None" for None
GamepadButton GamepadButtonFromName(const std::string& name); // None when unknown

enum class GamepadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

class Gamepad {
public:
    // Sticks in [-1, 1] with y pointing down (as pads report it), triggers in [0, 1].
    static void SetAxis(GamepadAxis axis, float value);
    static void SetButton(GamepadButton button, bool held);
    // Turns the right stick's deflection into this frame's look deltas.
    static void Update(float unscaledDeltaTime);
    // The pad went away: everything it held is released.
    static void Reset();

    // The key a button stands for under the current bindings, KeyCode::None when unbound.
    static KeyCode KeyFor(GamepadButton button);
    // A stick's deflection after the radial dead zone, rescaled so it starts from 0 at its edge.
    static Vec2 ApplyDeadZone(Vec2 stick, float deadZone);
    // The left stick now, after the dead zone (y down, as pads report it); the menus walk with it.
    static Vec2 leftStick();

    // Shakes every open pad that can (strengths 0..1, for `seconds`); pads without
    // rumble and runs without pads ignore it. The platform layer sets the motor.
    using RumbleFn = void (*)(float low, float high, float seconds);
    static void Rumble(float low, float high, float seconds);
    static void SetRumbleHandler(RumbleFn fn);
    // Rumbles asked for since start-up (tests and scripted runs read it).
    static int rumbleCount();

    static inline float deadZone = 0.2f;         // fraction of full deflection
    static inline float lookSpeed = 8.0f;        // look-axis units per second at full deflection
    static inline float triggerThreshold = 0.5f; // a trigger counts as pressed beyond this
};

} // namespace gh
