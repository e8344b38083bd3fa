// The one place where the game's actions are named and bound to input. Every
// action is a fresh query of the touch-controls layer (which the keyboard,
// gamepad and scripted input feed too); it keeps no input state of its own but the
// count of the pad's Back presses it has seen.
#pragma once

#include <string>

#include "engine/core/Time.h"
#include "engine/input/Gamepad.h"
#include "engine/input/Input.h"
#include "engine/input/InputBindings.h"
#include "engine/scene/Fields.h"
#include "game/core/Singleton.h"

namespace game {

class InputManager : public Singleton<InputManager> {
public:
    // The scene's key codes are what the actions' readers ask for, and their default
    // bindings; the player's bindings (engine/input) put any control on them.
    void Awake()
    {
        if (!RegisterInstance()) return;
        gh::InputBindings& b = gh::Input::bindings();
        b.SetTarget("Fire", leftMouse);
        b.SetTarget("Reload", reload);
        b.SetTarget("Run", sprint);
        b.SetTarget("Crouch", crouch);
        b.SetTarget("Interact", interact);
        b.SetTarget("Grab", grab);
        b.SetTarget("Eye", eye);
        b.SetTarget("Menu", escape);
    }

    float Horizontal() const { return gh::Input::GetAxis(_Horizontal); }
    float Vertical() const { return gh::Input::GetAxis(_Vertical); }
    float MouseX() const { return gh::Input::GetAxis(_MouseX); }
    float MouseY() const { return gh::Input::GetAxis(_MouseY); }
    bool Jump() const { return gh::Input::GetButton(_Jump); }
    bool JumpDown() const { return gh::Input::GetButtonDown(_Jump); }
    bool Crouch() const { return gh::Input::GetKey(crouch); }
    bool Interact() const { return gh::Input::GetKeyDown(interact); }
    bool Grab() const { return gh::Input::GetKeyDown(grab); }
    bool Fire() const { return gh::Input::GetKeyDown(leftMouse); }
    bool Reload() const { return gh::Input::GetKeyDown(reload); }
    bool EyeButton() const { return gh::Input::GetKeyDown(eye); }
    bool Menu() const { return gh::Input::GetKeyDown(escape); }
    // Backing out of a menu: the menu key, or the pad's B whatever it is bound to in play.
    // Fixed for the frame at its first read, as the other controls are.
    bool Back() const;

    // Only the key codes are scene values; the axis and button names are fixed.
    static void Fields(auto& f)
    {
        f("leftMouse", &InputManager::leftMouse);
        f("reload", &InputManager::reload);
        f("sprint", &InputManager::sprint);
        f("crouch", &InputManager::crouch);
        f("interact", &InputManager::interact);
        f("grab", &InputManager::grab);
        f("eye", &InputManager::eye);
        f("escape", &InputManager::escape);
    }

private:
    std::string _Horizontal = "Horizontal";
    std::string _Vertical = "Vertical";
    std::string _MouseX = "Mouse X";
    std::string _MouseY = "Mouse Y";
    std::string _Jump = "Jump";
    gh::KeyCode leftMouse = gh::KeyCode::Mouse0;
    gh::KeyCode reload = gh::KeyCode::R;
    gh::KeyCode sprint = gh::KeyCode::LeftShift;
    gh::KeyCode crouch = gh::KeyCode::LeftControl;
    gh::KeyCode interact = gh::KeyCode::F;
    gh::KeyCode grab = gh::KeyCode::G;
    gh::KeyCode eye = gh::KeyCode::E;
    gh::KeyCode escape = gh::KeyCode::Escape;
    mutable uint64_t m_backFrame = ~uint64_t(0);
    mutable uint32_t m_backPresses = 0;
    mutable bool m_back = false;
};

inline bool InputManager::Back() const
{
    if (Menu()) return true;
    if (uint64_t frame = gh::Time::frameCount(); frame != m_backFrame) {
        uint32_t presses = gh::Input::bindings().PadPresses(gh::GamepadButton::B);
        m_back = m_backFrame != ~uint64_t(0) && presses != m_backPresses;
        m_backFrame = frame;
        m_backPresses = presses;
    }
    return m_back;
}

} // namespace game
