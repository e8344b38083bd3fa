// Hints that name the player's own controls: a text of the language tables with placeholders
// for actions ("Throw it ({Grab}) to make a noise.") is filled with the control the player has
// for each, on the device used last: the bound key, the pad's button, or the touch button's label.
#pragma once

#include <string>

#include "engine/input/Gamepad.h"
#include "engine/input/Input.h"

namespace game {

struct ControlHints {
    // A key's or a pad button's name as the player reads it ("Left mouse button", "RB").
    static std::string KeyName(gh::KeyCode k);
    static std::string PadName(gh::GamepadButton b);
    // The control of a placeholder's action on a device: the first bound key, the pad's button
    // (the key when the pad has none), or the label of the touch button that holds the action.
    // Unknown placeholders give an empty text.
    static std::string Control(const std::string& placeholder, gh::InputDevice device);
    // The key's text in the player's language with every action placeholder filled for the
    // device used last.
    static std::string Text(const std::string& key);
    static std::string Text(const std::string& key, gh::InputDevice device);
    // Changes when a shown hint must be made again: the language, the bindings or the device.
    static uint64_t version();
};

} // namespace game
