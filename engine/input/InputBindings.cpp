// The player's bindings and the translation of physical controls into the game's keys.
#include "InputBindings.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace gh {

namespace {
// Must place the bits of m_physical as the callers here expect: one bit per source, with the
// number wrapped at 32.
uint32_t Bit(int source) { return 1u << (unsigned(source) & 31u); }
// The sources whose keys go through the bindings: the touch controls emulate targets directly.
constexpr int kTranslated[] = {InputSource::Device, InputSource::Script};
} // namespace

InputBindings::InputBindings()
{
    // Nothing is held yet, so there is nothing to bring in line (and Input may not exist yet).
    m_actions = DefaultActions();
    // m_bindings runs parallel to m_actions: the same index means the same action everywhere in
    // this class.
    for (const InputAction& a : m_actions) m_bindings.push_back({a.keys, a.pad});
}

std::vector<InputAction> InputBindings::DefaultActions()
{
    using K = KeyCode;
    using P = GamepadButton;
    // The target is the key the game reads; the keys and pad button after it are what the player
    // presses by default. The order counts too, since FromJson settles double claims in favour of
    // the earlier action. Menu alone sets the last flag, keepsAKey.
    return {
        {"MoveForward", "Move forward", K::W, {K::W, K::UpArrow}, P::None},
        {"MoveBack", "Move back", K::S, {K::S, K::DownArrow}, P::None},
        {"MoveLeft", "Move left", K::A, {K::A, K::LeftArrow}, P::None},
        {"MoveRight", "Move right", K::D, {K::D, K::RightArrow}, P::None},
        {"Jump", "Jump", K::Space, {K::Space, K::None}, P::A},
        {"Run", "Run (after the drink)", K::LeftShift, {K::LeftShift, K::None}, P::LeftStick},
        {"Crouch", "Crouch", K::LeftControl, {K::LeftControl, K::None}, P::RightStick},
        {"Interact", "Use / pick up", K::F, {K::F, K::None}, P::X},
        {"Grab", "Throw", K::G, {K::G, K::None}, P::B},
        {"Eye", "Eye power", K::E, {K::E, K::None}, P::Y},
        {"Reload", "Reload", K::R, {K::R, K::None}, P::RightShoulder},
        {"Fire", "Shoot", K::Mouse0, {K::Mouse0, K::None}, P::RightTrigger},
        {"Menu", "Pause menu", K::Escape, {K::Escape, K::None}, P::Start, true},
        {"FrameTimes", "Frame-time overlay", K::Z, {K::Z, K::None}, P::Back},
    };
}

int InputBindings::Find(const std::string& name) const
{
    for (size_t i = 0; i < m_actions.size(); ++i)
        if (m_actions[i].name == name) return int(i);
    return -1;
}

// Returns the first match. The bind methods and FromJson keep a key on at most one action, so
// there is normally no second. None marks an empty slot and belongs to no action.
int InputBindings::ActionOfKey(KeyCode k) const
{
    if (k == KeyCode::None) return -1;
    for (size_t i = 0; i < m_bindings.size(); ++i)
        for (KeyCode b : m_bindings[i].keys)
            if (b == k) return int(i);
    return -1;
}

int InputBindings::ActionOfPad(GamepadButton b) const
{
    if (b == GamepadButton::None) return -1;
    for (size_t i = 0; i < m_bindings.size(); ++i)
        if (m_bindings[i].pad == b) return int(i);
    return -1;
}

// Looks at targets and default keys, not at the current bindings. SetPhysicalKey uses it to tell a
// key the player took off an action from one no action ever used.
bool InputBindings::isOwned(KeyCode k) const
{
    return std::any_of(m_actions.begin(), m_actions.end(), [k](const InputAction& a) {
        return a.target == k || std::find(a.keys.begin(), a.keys.end(), k) != a.keys.end();
    });
}

// To be called after an edit of the table, once it is whole again, because resync presses and
// releases keys according to it.
void InputBindings::changed()
{
    ++m_version;
    resync();
}

void InputBindings::SetTarget(const std::string& action, KeyCode key)
{
    int a = Find(action);
    if (a < 0 || key == KeyCode::None || size_t(key) >= size_t(KeyCode::Count)) return;
    InputAction& act = m_actions[size_t(a)];
    if (act.target == key) return;
    // The old target is no longer anyone's: let go of whatever held it through this action.
    for (int s : kTranslated) Input::SetKey(act.target, false, s);
    Input::SetKey(act.target, false, InputSource::Gamepad);
    act.target = key;
    // The new key also becomes the action's default, so RestoreDefaults and IsDefault follow the
    // new target.
    act.keys = {key, KeyCode::None};
    // Emptied first so that BindKey finds no previous key: it then neither returns early because
    // the key is already there nor hands the old key to another action.
    m_bindings[size_t(a)].keys = {KeyCode::None, KeyCode::None};
    BindKey(size_t(a), 0, key);
}

// Puts a key into a slot and keeps it unique by moving or removing its earlier use. With the
// defaults, putting G on Interact's F slot gives F to Grab (swapped); putting G in Interact's
// empty second slot leaves Grab without a key (not swapped).
BindResult InputBindings::BindKey(size_t action, int slot, KeyCode key)
{
    BindResult r;
    if (action >= m_bindings.size() || slot < 0 || slot >= kKeysPerAction) return r;
    if (key == KeyCode::None || size_t(key) >= size_t(KeyCode::Count)) {
        ClearKey(action, slot);
        return r;
    }
    ActionBinding& mine = m_bindings[action];
    if (mine.keys[size_t(slot)] == key) return r;
    KeyCode previous = mine.keys[size_t(slot)];
    r.other = ActionOfKey(key);
    // Refuses only when the other action would end up with no key at all. If this slot holds a
    // key, the swap hands that one over, so the other action still has one and the bind goes
    // ahead.
    if (r.other >= 0 && r.other != int(action) && previous == KeyCode::None && m_actions[size_t(r.other)].keepsAKey &&
        keyCount(size_t(r.other)) == 1) {
        r.refused = true;
        return r;
    }
    if (r.other == int(action)) {
        // Already on this action's other slot: the two slots trade places.
        for (KeyCode& k : mine.keys)
            if (k == key) k = previous;
        // Nothing was taken from another action, so none is reported.
        r.other = -1;
    } else if (r.other >= 0) {
        for (KeyCode& k : m_bindings[size_t(r.other)].keys)
            if (k == key) k = previous;
        r.swapped = previous != KeyCode::None;
    }
    mine.keys[size_t(slot)] = key;
    changed();
    return r;
}

// The same exchange with one slot per action: giving Jump the X button hands A to Interact.
// Nothing is refused here, because keepsAKey concerns keys only.
BindResult InputBindings::BindPad(size_t action, GamepadButton button)
{
    BindResult r;
    if (action >= m_bindings.size()) return r;
    if (button == GamepadButton::None || size_t(button) >= size_t(GamepadButton::Count)) {
        ClearPad(action);
        return r;
    }
    ActionBinding& mine = m_bindings[action];
    if (mine.pad == button) return r;
    GamepadButton previous = mine.pad;
    r.other = ActionOfPad(button);
    if (r.other >= 0) {
        m_bindings[size_t(r.other)].pad = previous;
        r.swapped = previous != GamepadButton::None;
    }
    mine.pad = button;
    changed();
    return r;
}

// Does not check the index; callers have to do so first.
int InputBindings::keyCount(size_t action) const
{
    int n = 0;
    for (KeyCode k : m_bindings[action].keys) n += k != KeyCode::None;
    return n;
}

// False means just one thing, that the action must keep its last key. A bad index or an already
// empty slot returns true, and no change is signalled.
bool InputBindings::ClearKey(size_t action, int slot)
{
    if (action >= m_bindings.size() || slot < 0 || slot >= kKeysPerAction) return true;
    if (m_bindings[action].keys[size_t(slot)] == KeyCode::None) return true;
    if (m_actions[action].keepsAKey && keyCount(action) == 1) return false;
    m_bindings[action].keys[size_t(slot)] = KeyCode::None;
    changed();
    return true;
}

void InputBindings::ClearPad(size_t action)
{
    if (action >= m_bindings.size() || m_bindings[action].pad == GamepadButton::None) return;
    m_bindings[action].pad = GamepadButton::None;
    changed();
}

void InputBindings::RestoreDefaults()
{
    m_bindings.clear();
    // Reads m_actions rather than DefaultActions(), so targets changed through SetTarget survive.
    for (const InputAction& a : m_actions) m_bindings.push_back({a.keys, a.pad});
    changed();
}

bool InputBindings::IsDefault() const
{
    for (size_t i = 0; i < m_actions.size(); ++i)
        if (!(m_bindings[i] == ActionBinding{m_actions[i].keys, m_actions[i].pad})) return false;
    return true;
}

nlohmann::json InputBindings::ToJson() const
{
    nlohmann::json j = nlohmann::json::object();
    for (size_t i = 0; i < m_actions.size(); ++i) {
        nlohmann::json keys = nlohmann::json::array();
        // Empty slots are written as "None", so the remaining key keeps its slot when read back.
        for (KeyCode k : m_bindings[i].keys) keys.push_back(KeyCodeName(k));
        j[m_actions[i].name] = {{"keys", keys}, {"pad", GamepadButtonName(m_bindings[i].pad)}};
    }
    return j;
}

// Reads a stored table in three steps: parse each entry over the defaults, settle controls claimed
// twice, then make sure that actions which must keep a key have one. The current bindings stay
// untouched until the end, and problems are reported without stopping the rest.
void InputBindings::FromJson(const nlohmann::json& j, std::vector<std::string>& problems)
{
    if (!j.is_object()) {
        problems.push_back("the bindings are not an object");
        return;
    }
    // Start from the defaults, so that a stored table read twice gives the same result and
    // whatever is missing or unreadable keeps its default.
    std::vector<ActionBinding> next;
    for (const InputAction& a : m_actions) next.push_back({a.keys, a.pad});
    std::vector<bool> stored(m_actions.size(), false);
    std::vector<ActionBinding> read = next;
    for (auto it = j.begin(); it != j.end(); ++it) {
        int a = Find(it.key());
        if (a < 0) {
            problems.push_back("unknown action \"" + it.key() + "\"");
            continue;
        }
        const nlohmann::json& v = it.value();
        if (!v.is_object()) {
            problems.push_back("action \"" + it.key() + "\" is not an object");
            continue;
        }
        // Starts from the default, so an entry with only "pad" keeps its default keys.
        ActionBinding b = next[size_t(a)];
        bool ok = true;
        if (auto k = v.find("keys"); k != v.end()) {
            if (!k->is_array() || k->size() > size_t(kKeysPerAction)) ok = false;
            else {
                // Once a list is given it replaces all slots: a single key in it leaves the second
                // slot empty.
                b.keys = {};
                for (size_t s = 0; s < k->size() && ok; ++s) {
                    const auto& name = (*k)[s];
                    if (!name.is_string()) { ok = false; break; }
                    KeyCode code = name.get<std::string>() == "None" ? KeyCode::None : KeyCodeFromName(name.get<std::string>());
                    // KeyCodeFromName returns None for unknown names as well, so the text decides
                    // whether an empty slot was meant.
                    if (code == KeyCode::None && name.get<std::string>() != "None") ok = false;
                    b.keys[s] = code;
                }
            }
        }
        if (auto p = v.find("pad"); ok && p != v.end()) {
            if (!p->is_string()) ok = false;
            else {
                GamepadButton pad = GamepadButtonFromName(p->get<std::string>());
                if (pad == GamepadButton::None && p->get<std::string>() != "None") ok = false;
                b.pad = pad;
            }
        }
        if (!ok) {
            problems.push_back("action \"" + it.key() + "\" has an unreadable binding; its default is kept");
            // Drops the whole entry, even if its keys were fine and only the pad name was not. It
            // then competes as a default, not as a stored binding.
            continue;
        }
        read[size_t(a)] = b;
        stored[size_t(a)] = true;
    }
    // Stored bindings first, in the actions' order: a control claimed twice stays with the
    // first claim, and an action's default loses a control that a stored binding claims.
    std::vector<ActionBinding> result(m_actions.size());
    // Sees only what has been granted so far, which is why the order of the passes decides who
    // wins. It also catches a key listed twice within one action.
    auto claimKey = [&](KeyCode k) {
        for (auto& r : result)
            for (KeyCode x : r.keys)
                if (x == k) return false;
        return true;
    };
    auto claimPad = [&](GamepadButton p) {
        for (auto& r : result)
            if (r.pad == p) return false;
        return true;
    };
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < m_actions.size(); ++i) {
            // Pass 0 takes the stored entries, pass 1 the defaults. If Interact is stored with G
            // and Grab is missing, Interact gets G first and Grab's default G is then refused,
            // with no problem reported.
            if (stored[i] != (pass == 0)) continue;
            for (int s = 0; s < kKeysPerAction; ++s) {
                KeyCode k = read[i].keys[size_t(s)];
                if (k == KeyCode::None) continue;
                if (claimKey(k)) result[i].keys[size_t(s)] = k;
                else if (pass == 0) problems.push_back(std::string("key ") + KeyCodeName(k) + " is bound twice; " + m_actions[i].name + " loses it");
            }
            GamepadButton p = read[i].pad;
            if (p != GamepadButton::None) {
                if (claimPad(p)) result[i].pad = p;
                else if (pass == 0) problems.push_back(std::string("pad button ") + GamepadButtonName(p) + " is bound twice; " + m_actions[i].name + " loses it");
            }
        }
    // The pause menu's way back stays: an action that keeps a key and has none gets its defaults again.
    for (size_t i = 0; i < m_actions.size(); ++i) {
        bool none = std::all_of(result[i].keys.begin(), result[i].keys.end(), [](KeyCode k) { return k == KeyCode::None; });
        if (!m_actions[i].keepsAKey || !none) continue;
        problems.push_back(m_actions[i].name + " needs a key; it gets its default again");
        result[i].keys = m_actions[i].keys;
        // The returned defaults may have been claimed elsewhere, so they are taken away there: if
        // Fire was stored on Escape and Menu with no keys, Menu gets Escape and Fire loses it.
        for (size_t j = 0; j < result.size(); ++j)
            for (KeyCode& k : result[j].keys)
                if (j != i && std::find(m_actions[i].keys.begin(), m_actions[i].keys.end(), k) != m_actions[i].keys.end()) k = KeyCode::None;
    }
    m_bindings = std::move(result);
    changed();
}

// ---- feeding -------------------------------------------------------------------------

bool InputBindings::anyKeyHeld(size_t action, int source) const
{
    // Two keys can share one target. With W and UpArrow both down, letting go of W must leave the
    // target held, so the answer comes from all slots.
    for (KeyCode k : m_bindings[action].keys)
        if (k != KeyCode::None && (m_physical[size_t(k)] & Bit(source))) return true;
    return false;
}

// Records the physical state first, then either gives the press to a waiting capture or passes it
// on to the game's key. Input::SetDeviceKey leads here, and the result goes back through
// Input::SetKey.
void InputBindings::SetPhysicalKey(KeyCode k, bool held, int source)
{
    size_t i = size_t(k);
    if (k == KeyCode::None || i >= m_physical.size()) return;
    bool before = (m_physical[i] & Bit(source)) != 0;
    if (held) m_physical[i] |= Bit(source);
    else m_physical[i] &= ~Bit(source);
    // The mark lasts until the control is let go, so the next press counts for navigation again.
    if (!held) m_takenKey[i] = false;
    // Needs a fresh press: a key already down when the capture began, such as the one that started
    // it, is not taken.
    if (held && !before && m_capturing) {
        m_capturing = false;
        m_captured = CapturedControl{k, GamepadButton::None};
        // Hides the captured press from menu navigation while it is held, so choosing Return as a
        // binding does not also activate something.
        m_takenKey[i] = true;
        return;
    }
    int a = ActionOfKey(k);
    if (a >= 0) Input::SetKey(m_actions[size_t(a)].target, anyKeyHeld(size_t(a), source), source);
    else if (!isOwned(k)) Input::SetKey(k, held, source); // a key no action uses passes as itself
    // A key that is an action's own (its target or a default) but unbound now does nothing:
    // the player took it off, and the game must not read it behind the bindings' back.
}

void InputBindings::SetPadButton(GamepadButton b, bool held)
{
    size_t i = size_t(b);
    if (i >= m_pad.size()) return;
    bool before = m_pad[i];
    m_pad[i] = held;
    if (!held) m_takenPad[i] = false;
    if (held && !before && m_capturing) {
        m_capturing = false;
        m_captured = CapturedControl{KeyCode::None, b};
        m_takenPad[i] = true;
        return;
    }
    // Comes after the capture's return, so a captured press is not counted.
    if (held && !before) ++m_padPresses[i];
    int a = ActionOfPad(b);
    // Unlike a key, a button with no action is not passed on; it can still be read through
    // IsPadButtonHeld and the navigation query.
    if (a >= 0) Input::SetKey(m_actions[size_t(a)].target, held, InputSource::Gamepad);
}

bool InputBindings::IsPhysicalKeyHeld(KeyCode k, int source) const
{
    return size_t(k) < m_physical.size() && (m_physical[size_t(k)] & Bit(source)) != 0;
}

bool InputBindings::IsPadButtonHeld(GamepadButton b) const { return size_t(b) < m_pad.size() && m_pad[size_t(b)]; }

uint32_t InputBindings::PadPresses(GamepadButton b) const { return size_t(b) < m_padPresses.size() ? m_padPresses[size_t(b)] : 0; }

bool InputBindings::IsNavigationKeyHeld(KeyCode k) const
{
    size_t i = size_t(k);
    // A control just captured for a binding reads as up until it is released.
    if (i >= m_physical.size() || m_takenKey[i]) return false;
    return (m_physical[i] & (Bit(InputSource::Device) | Bit(InputSource::Script))) != 0;
}

bool InputBindings::IsNavigationPadHeld(GamepadButton b) const
{
    size_t i = size_t(b);
    return i < m_pad.size() && m_pad[i] && !m_takenPad[i];
}

// Clears the physical tables only. Targets already held are let go by Input::ReleaseSource, which
// calls this first.
void InputBindings::ReleasePhysical(int source)
{
    if (source == InputSource::Gamepad) {
        m_pad = {};
        m_takenPad = {};
    }
    for (size_t i = 0; i < m_physical.size(); ++i) {
        m_physical[i] &= ~Bit(source);
        // The mark belongs to the key, not to a source, so it stays while another source still has
        // the key down.
        if (!m_physical[i]) m_takenKey[i] = false;
    }
}

// Leaves the game's keys alone, since Input::Reset has wiped them already. The pad press counts
// are kept, so a remembered count stays comparable.
void InputBindings::ReleaseAllPhysical()
{
    m_physical = {};
    m_pad = {};
    m_takenKey = {};
    m_takenPad = {};
}

// Makes a rebind take effect under the player's fingers. If G is held while Interact and Grab swap
// keys, Interact's target goes down and Grab's is let go, without waiting for the next physical
// event.
void InputBindings::resync()
{
    // Each target follows the controls bound to it now; a target nothing binds is let go.
    for (size_t a = 0; a < m_actions.size() && a < m_bindings.size(); ++a) {
        KeyCode target = m_actions[a].target;
        for (int s : kTranslated) {
            bool held = anyKeyHeld(a, s);
            // SetKey is called only where the state differs, so targets the change does not affect
            // are left alone.
            if (held != Input::IsKeyHeldBy(target, s)) Input::SetKey(target, held, s);
        }
        GamepadButton pad = m_bindings[a].pad;
        bool padHeld = pad != GamepadButton::None && m_pad[size_t(pad)];
        if (padHeld != Input::IsKeyHeldBy(target, InputSource::Gamepad)) Input::SetKey(target, padHeld, InputSource::Gamepad);
    }
}

void InputBindings::BeginCapture()
{
    m_capturing = true;
    // Drops a result nobody collected, so it cannot be mistaken for the answer to this capture.
    m_captured.reset();
}

void InputBindings::CancelCapture()
{
    m_capturing = false;
    m_captured.reset();
}

// Hands the result over once; a second call returns nothing until another control has been
// captured.
std::optional<CapturedControl> InputBindings::TakeCaptured() { return std::exchange(m_captured, std::nullopt); }

} // namespace gh
