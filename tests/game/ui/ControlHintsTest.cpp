// Hints name the control the player has, on the device used last: the bound key, the pad's
// button, or the touch button's label; the device follows whatever the player touched last.
#include <gtest/gtest.h>

#include <functional>

#include "engine/input/Gamepad.h"
#include "engine/input/InputBindings.h"
#include "engine/input/Touch.h"
#include "engine/ui/Strings.h"
#include "game/ui/ControlHints.h"
#include "support/TestWorld.h"

using game::ControlHints;
using gh::InputDevice;
using grimhold::test::TestWorld;

namespace {

// The action's index in the form the binding calls take. It is looked up by name, so the rows do
// not depend on the order of the actions.
size_t Action(const char* name) { return size_t(gh::Input::bindings().Find(name)); }

struct HintRow {
    const char* name;
    const char* language;
    InputDevice device;
    std::function<void(gh::InputBindings&)> bind; // the player's changes to the defaults
    const char* key;
    const char* expected;
};

// A row without changes still needs something to call, because calling an empty std::function
// throws.
void NoChange(gh::InputBindings&) {}

} // namespace

TEST(ControlHints, AHintNamesTheControlOfTheDeviceUsedLastWithThePlayersBindings)
{
    using K = gh::KeyCode;
    using P = gh::GamepadButton;
    // The rows also pin down what wins when several controls could be named. A cleared first key
    // gives way to the second, a pad without a button falls back to the key (G), and touch shows
    // its button's label even when the key was rebound to H.
    const HintRow rows[] = {
        {"default key", "en", InputDevice::KeyboardMouse, NoChange, "item.box", "An old wooden box. \nThrow it (G) to make a noise."},
        {"throw rebound to H", "en", InputDevice::KeyboardMouse, [](auto& b) { b.BindKey(Action("Grab"), 0, K::H); },
         "item.box", "An old wooden box. \nThrow it (H) to make a noise."},
        {"only the second key bound", "en", InputDevice::KeyboardMouse,
         [](auto& b) { b.BindKey(Action("Grab"), 1, K::T); b.ClearKey(Action("Grab"), 0); },
         "item.box", "An old wooden box. \nThrow it (T) to make a noise."},
        {"pad's default button", "en", InputDevice::Gamepad, NoChange, "item.box", "An old wooden box. \nThrow it (B) to make a noise."},
        {"pad's rebound button", "en", InputDevice::Gamepad, [](auto& b) { b.BindPad(Action("Grab"), P::LeftShoulder); },
         "item.box", "An old wooden box. \nThrow it (LB) to make a noise."},
        {"pad without a button names the key", "en", InputDevice::Gamepad, [](auto& b) { b.ClearPad(Action("Grab")); },
         "item.box", "An old wooden box. \nThrow it (G) to make a noise."},
        {"touch button's label", "en", InputDevice::Touch, [](auto& b) { b.BindKey(Action("Grab"), 0, K::H); },
         "item.box", "An old wooden box. \nThrow it (Throw) to make a noise."},
        {"door hint on a rebound mouse button", "en", InputDevice::KeyboardMouse, [](auto& b) { b.BindKey(Action("Interact"), 0, K::Mouse1); },
         "hint.interact", "Press Right mouse To Interact"},
        {"door hint on the pad", "en", InputDevice::Gamepad, NoChange, "hint.interact", "Press X To Interact"},
        {"drink on touch", "en", InputDevice::Touch, NoChange, "item.soda",
         "A can of something strong. \nDrink it (Use, pointing at nothing) to run for a while."},
        {"hammer on the mouse", "en", InputDevice::KeyboardMouse, NoChange, "item.hammer", "A hammer. \nSwing it (Left mouse) at glass."},
        {"hammer on the pad's trigger", "en", InputDevice::Gamepad, NoChange, "item.hammer", "A hammer. \nSwing it (RT) at glass."},
        {"hammer on its own touch button", "en", InputDevice::Touch, NoChange, "item.hammer", "A hammer. \nSwing it (Swing) at glass."},
        {"eye on a rebound key", "en", InputDevice::KeyboardMouse, [](auto& b) { b.BindKey(Action("Eye"), 0, K::Q); },
         "item.eye", "An eye. \nPress the eye button (Q) to see what he sees."},
        {"German, rebound", "de", InputDevice::KeyboardMouse, [](auto& b) { b.BindKey(Action("Grab"), 0, K::H); },
         "item.box", "Eine alte Holzkiste. \nWirf sie (H), um Lärm zu machen."},
        {"German, touch", "de", InputDevice::Touch, NoChange, "item.box", "Eine alte Holzkiste. \nWirf sie (Werfen), um Lärm zu machen."},
        {"German mouse name", "de", InputDevice::KeyboardMouse, NoChange, "item.hammer", "Ein Hammer. \nSchlag damit auf Glas (Linke Maustaste)."},
    };
    TestWorld w;
    for (const HintRow& row : rows) {
        SCOPED_TRACE(row.name);
        // The language is set before the text is built, as both the sentence and the names of the
        // controls come from its table.
        gh::Strings::SetLanguage(row.language);
        gh::InputBindings& b = gh::Input::bindings();
        // Defaults first, then the row's change: otherwise a key bound by one row would still be
        // there in the next.
        b.RestoreDefaults();
        row.bind(b);
        // The device is passed in here, so this checks the wording alone. The call after
        // NoteDevice leaves it out and must reach the same text through the device used last.
        EXPECT_EQ(ControlHints::Text(row.key, row.device), row.expected);
        gh::Input::NoteDevice(row.device);
        EXPECT_EQ(ControlHints::Text(row.key), row.expected) << "the device used last";
    }
    // Language and bindings are shared by the whole program, so the last row's choices are undone.
    gh::Strings::SetLanguage("en");
    gh::Input::bindings().RestoreDefaults();
}

// The rows form one sequence and their order matters, since each starts from the device the row
// before it left. Moving a row changes what the drift row must expect and whether the version
// should change.
TEST(ControlHints, TheDeviceUsedLastFollowsPressesFingersAndSticksButNotAStickAtRest)
{
    TestWorld w;
    w.Step();
    EXPECT_EQ(gh::Input::lastDevice(), InputDevice::KeyboardMouse);
    struct Row {
        const char* name;
        // Each use presses and releases before the step, so the device has to be noted when the
        // event arrives; by the time of the step nothing is held any more.
        std::function<void()> use;
        InputDevice expected;
    };
    // A stick pushed to 0.8 counts as use, while 0.1 is taken for drift. The drift row therefore
    // expects Touch, left by the finger before it, and not Gamepad.
    const Row rows[] = {
        {"pad button", [] { gh::Gamepad::SetButton(gh::GamepadButton::A, true); gh::Gamepad::SetButton(gh::GamepadButton::A, false); },
         InputDevice::Gamepad},
        {"key", [] { gh::Input::SetDeviceKey(gh::KeyCode::G, true); gh::Input::SetDeviceKey(gh::KeyCode::G, false); },
         InputDevice::KeyboardMouse},
        {"stick pushed", [] { gh::Gamepad::SetAxis(gh::GamepadAxis::RightX, 0.8f); gh::Gamepad::SetAxis(gh::GamepadAxis::RightX, 0); },
         InputDevice::Gamepad},
        {"finger", [] { gh::Touch::Begin(7, 100, 100); gh::Touch::End(7); }, InputDevice::Touch},
        {"a resting stick's drift", [] { gh::Gamepad::SetAxis(gh::GamepadAxis::LeftX, 0.1f); gh::Gamepad::SetAxis(gh::GamepadAxis::LeftX, 0); },
         InputDevice::Touch},
        {"mouse button", [] { gh::Input::SetDeviceKey(gh::KeyCode::Mouse0, true); gh::Input::SetDeviceKey(gh::KeyCode::Mouse0, false); },
         InputDevice::KeyboardMouse},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Both values are read before the use, to compare with after the step. From key to stick
        // the device changes and the version must move; from finger to drift it stays Touch and
        // the version must stay too.
        uint64_t before = ControlHints::version();
        InputDevice was = gh::Input::lastDevice();
        row.use();
        w.Step();
        EXPECT_EQ(gh::Input::lastDevice(), row.expected);
        // A shown hint is made again exactly when the device changed.
        EXPECT_EQ(ControlHints::version() != before, was != row.expected);
    }
    // Takes any finger events still queued, so they do not reach a later test.
    gh::Touch::TakeEvents();
    // Read afresh, so that only the rebinding below can account for a difference; the device stays
    // the same.
    uint64_t before = ControlHints::version();
    gh::Input::bindings().BindKey(Action("Grab"), 0, gh::KeyCode::H);
    EXPECT_NE(ControlHints::version(), before) << "a rebinding remakes the hints";
    gh::Input::bindings().RestoreDefaults();
}
