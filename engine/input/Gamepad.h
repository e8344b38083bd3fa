// The gamepad as a source of the same controls as the keyboard and the touch
// screen: left stick moves, right stick looks, and the face buttons stand for
// the game's keys (A jumps, X uses, B throws, Y eye power, RB reloads, RT fires,
// Start opens the menu).
#pragma once

#include "engine/input/Input.h"

namespace gh {

enum class GamepadButton {
    A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
    DPadUp, DPadDown, DPadLeft, DPadRight,
    Count
};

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

    // The key a button stands for, KeyCode::None for Jump's A and unmapped buttons.
    static KeyCode KeyFor(GamepadButton button);
    // A stick's deflection after the radial dead zone, rescaled so it starts from 0 at its edge.
    static Vec2 ApplyDeadZone(Vec2 stick, float deadZone);

    static inline float deadZone = 0.2f;         // fraction of full deflection
    static inline float lookSpeed = 8.0f;        // look-axis units per second at full deflection
    static inline float triggerThreshold = 0.5f; // RT counts as the fire key beyond this
};

} // namespace gh
