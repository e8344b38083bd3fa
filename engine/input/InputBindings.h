// The player's bindings: each action the game reads is one key code, its
// target (what every reader asks Input for), and the player binds it to up to
// two keyboard keys or mouse buttons and one gamepad button. Physical controls
// are turned into their action's target before the frame's view is fixed, so a
// rebound action reaches every reader of its frame exactly as its default key
// does. The on-screen touch controls emulate the targets directly and are
// never rebound.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/input/Gamepad.h"

namespace gh {

constexpr int kKeysPerAction = 2;

struct InputAction {
    std::string name;               // the stored name ("Interact")
    std::string label;              // what the options list shows ("Use / pick up")
    KeyCode target = KeyCode::None; // what the game's readers ask for
    std::array<KeyCode, kKeysPerAction> keys{}; // the default keys
    GamepadButton pad = GamepadButton::None;    // the default pad button
    bool keepsAKey = false;         // never left without a keyboard key (the pause menu's way back)
};

struct ActionBinding {
    std::array<KeyCode, kKeysPerAction> keys{};
    GamepadButton pad = GamepadButton::None;
    bool operator==(const ActionBinding&) const = default;
};

// A control asked for while the options wait for one (see BeginCapture).
struct CapturedControl {
    KeyCode key = KeyCode::None;            // a keyboard key or mouse button
    GamepadButton pad = GamepadButton::None; // or a pad button
};

// What a rebinding did to the action that held the control before.
struct BindResult {
    int other = -1;        // the action that held the control, or -1 when it was free
    bool swapped = false;  // the other action took the rebound action's previous control
    bool refused = false;  // nothing changed: the other action must keep a key and had no other
};

class InputBindings {
public:
    InputBindings();

    // The game's actions with their default controls, in the order the options list them.
    static std::vector<InputAction> DefaultActions();

    const std::vector<InputAction>& actions() const { return m_actions; }
    const ActionBinding& binding(size_t action) const { return m_bindings.at(action); }
    int Find(const std::string& name) const; // -1 when unknown
    // The action holding a control, or -1.
    int ActionOfKey(KeyCode k) const;
    int ActionOfPad(GamepadButton b) const;
    // Counts changes to the bindings, so a menu knows when to refresh.
    uint64_t version() const { return m_version; }

    // A scene's own key for an action: the key readers ask for and its default binding.
    // The player's binding of that action starts over from it.
    void SetTarget(const std::string& action, KeyCode key);

    // Puts a control on an action's slot (0..kKeysPerAction-1 keys). A control belongs to one
    // action: the action that had it takes this action's previous control of that kind in
    // exchange (or none), and the result says so.
    BindResult BindKey(size_t action, int slot, KeyCode key);
    BindResult BindPad(size_t action, GamepadButton button);
    // Refused (false) when it would leave an action that keeps a key without one.
    bool ClearKey(size_t action, int slot);
    void ClearPad(size_t action);
    void RestoreDefaults();
    bool IsDefault() const;

    // Stored form: {"Interact": {"keys": ["F", "None"], "pad": "X"}, ...}. Reading keeps the
    // current binding of anything missing or unreadable (each problem is reported), and a
    // control claimed twice stays with the first action that claims it.
    nlohmann::json ToJson() const;
    void FromJson(const nlohmann::json& j, std::vector<std::string>& problems);

    // Feeding, from the platform (keyboard and mouse), the scripted timeline and the gamepad.
    void SetPhysicalKey(KeyCode k, bool held, int source);
    void SetPadButton(GamepadButton b, bool held);
    bool IsPhysicalKeyHeld(KeyCode k, int source) const;
    bool IsPadButtonHeld(GamepadButton b) const;
    // How many times the pad's button went down, whatever it is bound to, leaving out the
    // press a rebinding took (not frame-fixed: a reader remembers the count).
    uint32_t PadPresses(GamepadButton b) const;
    // For the menus' keyboard and pad navigation: held now (by the device or the script) and
    // not the press a capture took, which stays the capture's until it is released.
    bool IsNavigationKeyHeld(KeyCode k) const;
    bool IsNavigationPadHeld(GamepadButton b) const;
    // Forgets what is physically held (focus lost, tests), for one source or all.
    void ReleasePhysical(int source);
    void ReleaseAllPhysical();

    // The options wait for a control: the next key, mouse button or pad button that goes
    // down is kept for TakeCaptured instead of reaching the game. Releases still reach it.
    void BeginCapture();
    void CancelCapture();
    bool capturing() const { return m_capturing; }
    std::optional<CapturedControl> TakeCaptured();

private:
    bool isOwned(KeyCode k) const;
    bool anyKeyHeld(size_t action, int source) const;
    int keyCount(size_t action) const;
    // Brings every target in line with what is held now, after the bindings changed.
    void resync();
    void changed();

    std::vector<InputAction> m_actions;
    std::vector<ActionBinding> m_bindings;
    std::array<uint32_t, size_t(KeyCode::Count)> m_physical{}; // one bit per source
    std::array<bool, size_t(GamepadButton::Count)> m_pad{};
    std::array<bool, size_t(KeyCode::Count)> m_takenKey{};
    std::array<bool, size_t(GamepadButton::Count)> m_takenPad{};
    std::array<uint32_t, size_t(GamepadButton::Count)> m_padPresses{};
    bool m_capturing = false;
    std::optional<CapturedControl> m_captured;
    uint64_t m_version = 1;
};

} // namespace gh
