// Gamepad mapping onto the input state.
#include "Gamepad.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace gh {

namespace {
struct PadState {
    std::array<float, size_t(GamepadAxis::Count)> axes{};
    bool fire = false;
};
PadState& P()
{
    static PadState p;
    return p;
}
} // namespace

KeyCode Gamepad::KeyFor(GamepadButton b)
{
    switch (b) {
    case GamepadButton::X: return KeyCode::F;
    case GamepadButton::B: return KeyCode::G;
    case GamepadButton::Y: return KeyCode::E;
    case GamepadButton::RightShoulder: return KeyCode::R;
    case GamepadButton::Start: return KeyCode::Escape;
    default: return KeyCode::None;
    }
}

Vec2 Gamepad::ApplyDeadZone(Vec2 stick, float dz)
{
    float len = stick.length();
    if (!std::isfinite(len) || len <= dz || dz >= 1) return {};
    float scaled = std::min(1.0f, (len - dz) / (1 - dz));
    return stick * (scaled / len);
}

void Gamepad::SetAxis(GamepadAxis axis, float value)
{
    size_t i = size_t(axis);
    if (i >= P().axes.size()) return;
    P().axes[i] = std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
    auto& a = P().axes;
    if (axis == GamepadAxis::LeftX || axis == GamepadAxis::LeftY) {
        Vec2 move = ApplyDeadZone({a[size_t(GamepadAxis::LeftX)], a[size_t(GamepadAxis::LeftY)]}, deadZone);
        Input::SetAxis("Horizontal", move.x, InputSource::Gamepad);
        Input::SetAxis("Vertical", -move.y, InputSource::Gamepad);
    } else if (axis == GamepadAxis::RightTrigger) {
        bool fire = a[i] > triggerThreshold;
        if (fire != P().fire) Input::SetKey(KeyCode::Mouse0, fire, InputSource::Gamepad);
        P().fire = fire;
    }
}

void Gamepad::SetButton(GamepadButton b, bool held)
{
    if (b == GamepadButton::A) {
        Input::SetButton("Jump", held, InputSource::Gamepad);
        return;
    }
    KeyCode k = KeyFor(b);
    if (k != KeyCode::None) Input::SetKey(k, held, InputSource::Gamepad);
}

void Gamepad::Update(float dt)
{
    auto& a = P().axes;
    Vec2 look = ApplyDeadZone({a[size_t(GamepadAxis::RightX)], a[size_t(GamepadAxis::RightY)]}, deadZone);
    if (look == Vec2{}) {
        Input::SetAxis("Mouse X", 0, InputSource::Gamepad);
        Input::SetAxis("Mouse Y", 0, InputSource::Gamepad);
        return;
    }
    Input::SetAxis("Mouse X", look.x * lookSpeed * dt, InputSource::Gamepad);
    Input::SetAxis("Mouse Y", -look.y * lookSpeed * dt, InputSource::Gamepad);
}

void Gamepad::Reset()
{
    P() = {};
    Input::ReleaseSource(InputSource::Gamepad);
}

} // namespace gh
