// Gamepad mapping onto the input state.
#include "Gamepad.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/input/InputBindings.h"

namespace gh {

namespace {
struct PadState {
    // Values as last reported, clamped but before any dead zone, since the dead zone needs both
    // axes of a stick.
    std::array<float, size_t(GamepadAxis::Count)> axes{};
    // Whether each trigger was past its threshold at the last report, kept to detect a crossing.
    bool leftTrigger = false, rightTrigger = false;
    Gamepad::RumbleFn rumble = nullptr;
    int rumbles = 0;
};
PadState& P()
{
    // Built on first use, so it is ready even for a call made during static initialization.
    static PadState p;
    return p;
}
} // namespace

const char* const kGamepadButtonNames[size_t(GamepadButton::Count)] = {
    "A", "B", "X", "Y", "Back", "Guide", "Start", "LeftStick", "RightStick", "LeftShoulder", "RightShoulder",
    "DPadUp", "DPadDown", "DPadLeft", "DPadRight", "LeftTrigger", "RightTrigger",
};

const char* GamepadButtonName(GamepadButton b)
{
    size_t i = size_t(b);
    return i < size_t(GamepadButton::Count) ? kGamepadButtonNames[i] : "None";
}

// The match is exact, case included; an unknown name gives None.
GamepadButton GamepadButtonFromName(const std::string& name)
{
    for (size_t i = 0; i < size_t(GamepadButton::Count); ++i)
        if (name == kGamepadButtonNames[i]) return GamepadButton(i);
    return GamepadButton::None;
}

// Goes from the button to the action bound to it, then to that action's target key; a negative
// index means no action has the button.
KeyCode Gamepad::KeyFor(GamepadButton b)
{
    const InputBindings& bindings = Input::bindings();
    int a = bindings.ActionOfPad(b);
    return a < 0 ? KeyCode::None : bindings.actions()[size_t(a)].target;
}

Vec2 Gamepad::ApplyDeadZone(Vec2 stick, float dz)
{
    float len = stick.length();
    // The dz test keeps the divisor 1 - dz above zero, and with a dz of 0 the length test catches
    // a centred stick before the division by len.
    if (!std::isfinite(len) || len <= dz || dz >= 1) return {};
    float scaled = std::min(1.0f, (len - dz) / (1 - dz));
    return stick * (scaled / len);
}

void Gamepad::SetAxis(GamepadAxis axis, float value)
{
    size_t i = size_t(axis);
    if (i >= P().axes.size()) return;
    P().axes[i] = std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
    // A stick pushed past its dead zone makes the pad the player's device (a resting stick's drift does not).
    if (std::abs(P().axes[i]) > std::max(deadZone, 0.25f)) Input::NoteDevice(InputDevice::Gamepad);
    auto& a = P().axes;
    // Either axis recomputes both, because the dead zone depends on the pair: with a zone of 0.2,
    // x = 0.15 gives nothing alone but counts once y is 0.3. Right stick values are only stored
    // here, and Update turns them into look.
    if (axis == GamepadAxis::LeftX || axis == GamepadAxis::LeftY) {
        Vec2 move = ApplyDeadZone({a[size_t(GamepadAxis::LeftX)], a[size_t(GamepadAxis::LeftY)]}, deadZone);
        Input::SetAxis("Horizontal", move.x, InputSource::Gamepad);
        Input::SetAxis("Vertical", -move.y, InputSource::Gamepad);
    } else if (axis == GamepadAxis::LeftTrigger || axis == GamepadAxis::RightTrigger) {
        bool right = axis == GamepadAxis::RightTrigger;
        bool& was = right ? P().rightTrigger : P().leftTrigger;
        bool now = a[i] > triggerThreshold;
        // Calls SetButton only when the threshold is crossed, so a trigger held down through many
        // reports is one press.
        if (now != was) SetButton(right ? GamepadButton::RightTrigger : GamepadButton::LeftTrigger, now);
        was = now;
    }
}

// Computed afresh from the stored axes; y keeps the stick's own sign, unlike "Vertical", which is
// negated.
Vec2 Gamepad::leftStick()
{
    const auto& a = P().axes;
    return ApplyDeadZone({a[size_t(GamepadAxis::LeftX)], a[size_t(GamepadAxis::LeftY)]}, deadZone);
}

void Gamepad::SetButton(GamepadButton b, bool held)
{
    // Only a press marks the pad as the device in use; a release does not.
    if (held) Input::NoteDevice(InputDevice::Gamepad);
    Input::bindings().SetPadButton(b, held);
}

// Call once per frame: a held stick sends no new reports, yet must keep turning the view. Scaling
// by dt makes the turn per second independent of the frame rate.
void Gamepad::Update(float dt)
{
    auto& a = P().axes;
    Vec2 look = ApplyDeadZone({a[size_t(GamepadAxis::RightX)], a[size_t(GamepadAxis::RightY)]}, deadZone);
    if (look == Vec2{}) {
        // Zero is written explicitly so that the last frame's look does not linger after the stick
        // is let go.
        Input::SetAxis("Mouse X", 0, InputSource::Gamepad);
        Input::SetAxis("Mouse Y", 0, InputSource::Gamepad);
        return;
    }
    Input::SetAxis("Mouse X", look.x * lookSpeed * dt, InputSource::Gamepad);
    Input::SetAxis("Mouse Y", -look.y * lookSpeed * dt, InputSource::Gamepad);
}

// Clears axes and trigger states but carries the rumble handler and count over, then releases what
// the pad was holding in the bindings and in the input state.
void Gamepad::Reset()
{
    RumbleFn keep = P().rumble;
    int rumbles = P().rumbles;
    P() = {};
    P().rumble = keep;
    P().rumbles = rumbles;
    Input::bindings().ReleasePhysical(InputSource::Gamepad);
    Input::ReleaseSource(InputSource::Gamepad);
}

// A duration that is not finite or not positive is ignored and not counted; other calls count even
// with no handler set. Rumble(1.5, NaN, 8) reaches the handler as (1, 0, 5).
void Gamepad::Rumble(float low, float high, float seconds)
{
    auto unit = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; };
    if (!std::isfinite(seconds) || seconds <= 0) return;
    ++P().rumbles;
    if (P().rumble) P().rumble(unit(low), unit(high), std::min(seconds, 5.0f));
}

void Gamepad::SetRumbleHandler(RumbleFn fn) { P().rumble = fn; }
int Gamepad::rumbleCount() { return P().rumbles; }

} // namespace gh
