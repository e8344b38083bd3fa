// Hints filled with the player's controls.
#include "ControlHints.h"

#include "engine/input/InputBindings.h"
#include "engine/ui/Strings.h"

namespace game {

namespace {

// A placeholder of the tables, the action whose control it names, and the label key of the
// touch button that holds that action (the fire key has two: the pistol's and the hammer's).
struct Placeholder {
    const char* name;
    const char* action;
    const char* touchLabel;
};
// Text searches for these names alone, so other words in braces stay as written. Fire and Swing
// share an action and differ only on touch, where each has its own button label.
constexpr Placeholder kPlaceholders[] = {
    {"Interact", "Interact", "touch.use"}, {"Grab", "Grab", "touch.throw"},   {"Eye", "Eye", "touch.eye"},
    {"Fire", "Fire", "touch.shoot"},       {"Swing", "Fire", "touch.swing"},  {"Reload", "Reload", "touch.reload"},
    {"Jump", "Jump", "touch.jump"},
};

} // namespace

// Keys with an entry in the language tables are translated; the rest fall back on the engine's own
// name for the key. An unbound key reads as a dash.
std::string ControlHints::KeyName(gh::KeyCode k)
{
    using K = gh::KeyCode;
    switch (k) {
    case K::None: return "-";
    case K::Space: return gh::Strings::Get("control.space");
    case K::Mouse0: return gh::Strings::Get("control.mouse_left");
    case K::Mouse1: return gh::Strings::Get("control.mouse_right");
    case K::Mouse2: return gh::Strings::Get("control.mouse_middle");
    case K::LeftShift: return gh::Strings::Get("control.left_shift");
    case K::RightShift: return gh::Strings::Get("control.right_shift");
    case K::LeftControl: return gh::Strings::Get("control.left_ctrl");
    case K::RightControl: return gh::Strings::Get("control.right_ctrl");
    case K::LeftAlt: return gh::Strings::Get("control.left_alt");
    case K::UpArrow: return gh::Strings::Get("control.up");
    case K::DownArrow: return gh::Strings::Get("control.down");
    case K::LeftArrow: return gh::Strings::Get("control.left");
    case K::RightArrow: return gh::Strings::Get("control.right");
    default: break;
    }
    std::string name = gh::KeyCodeName(k);
    // The digit row's names lose their five-letter prefix: "Alpha1" is shown as "1".
    if (name.rfind("Alpha", 0) == 0) return name.substr(5);
    return name;
}

// Shoulder, trigger and stick names are fixed abbreviations, the same in each language; the
// directions of the pad are translated, and other buttons keep the engine's name.
std::string ControlHints::PadName(gh::GamepadButton b)
{
    using P = gh::GamepadButton;
    switch (b) {
    case P::None: return "-";
    case P::LeftShoulder: return "LB";
    case P::RightShoulder: return "RB";
    case P::LeftTrigger: return "LT";
    case P::RightTrigger: return "RT";
    case P::LeftStick: return "L3";
    case P::RightStick: return "R3";
    case P::DPadUp: return gh::Strings::Get("control.dpad_up");
    case P::DPadDown: return gh::Strings::Get("control.dpad_down");
    case P::DPadLeft: return gh::Strings::Get("control.dpad_left");
    case P::DPadRight: return gh::Strings::Get("control.dpad_right");
    default: return gh::GamepadButtonName(b);
    }
}

std::string ControlHints::Control(const std::string& placeholder, gh::InputDevice device)
{
    for (const Placeholder& p : kPlaceholders) {
        if (placeholder != p.name) continue;
        // Touch is settled before the bindings are read, because its label depends on the
        // placeholder and not on what the player has bound.
        if (device == gh::InputDevice::Touch) return gh::Strings::Get(p.touchLabel);
        const gh::InputBindings& b = gh::Input::bindings();
        int action = b.Find(p.action);
        // An action the bindings do not know gives an empty text, so Text removes its mark from
        // the sentence.
        if (action < 0) return "";
        const gh::ActionBinding& bind = b.binding(size_t(action));
        // A pad without a button for the action falls through to the keys, so the hint still names
        // something the player can press.
        if (device == gh::InputDevice::Gamepad && bind.pad != gh::GamepadButton::None) return PadName(bind.pad);
        for (gh::KeyCode k : bind.keys)
            if (k != gh::KeyCode::None) return KeyName(k);
        // Nothing on the keyboard: the pad's button if there is one, else the unbound mark.
        return PadName(bind.pad);
    }
    return "";
}

std::string ControlHints::Text(const std::string& key) { return Text(key, gh::Input::lastDevice()); }

// Each known mark is looked for first and its control worked out once, then put in at each place
// the mark occurs.
std::string ControlHints::Text(const std::string& key, gh::InputDevice device)
{
    std::string text = gh::Strings::Get(key);
    for (const Placeholder& p : kPlaceholders) {
        const std::string mark = std::string("{") + p.name + "}";
        if (text.find(mark) == std::string::npos) continue;
        const std::string control = Control(p.name, device);
        // The search goes on after the inserted control, so a control's name is not searched for
        // its own mark, which could loop without end. In "Press {Grab}" the mark is at 6; with "G"
        // put in, the search resumes at 7.
        for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + control.size()))
            text.replace(at, mark.size(), control);
    }
    return text;
}

// The number means nothing by itself: keep the one a hint was made with and compare it for
// inequality.
uint64_t ControlHints::version()
{
    // Each part only grows, so their sum changes whenever one of them does.
    return gh::Strings::version() + gh::Input::bindings().version() + gh::Input::deviceVersion();
}

} // namespace game
