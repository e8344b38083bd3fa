// The player's bindings: physical controls turned into the game's keys, conflicts, defaults and storage.
#include <gtest/gtest.h>

#include "support/TestWorld.h"
#include "engine/core/Time.h"
#include "engine/input/Gamepad.h"
#include "engine/input/InputBindings.h"

using namespace gh;
using grimhold::test::TestWorld;

namespace {

using Frames = std::vector<uint64_t>;

// Reads the interact key (F) as the crosshair and a held item do, every frame.
struct InteractReader : Component {
    // Frame numbers at which each state was seen, so two readers or two cases can be compared
    // exactly.
    Frames down, held, up;
    void Update()
    {
        uint64_t f = Time::frameCount();
        if (Input::GetKeyDown(KeyCode::F)) down.push_back(f);
        if (Input::GetKey(KeyCode::F)) held.push_back(f);
        if (Input::GetKeyUp(KeyCode::F)) up.push_back(f);
    }
};

size_t Action(const char* name)
{
    // A negative index means there is no action of that name, which fails the test and prints the
    // name.
    int a = Input::bindings().Find(name);
    EXPECT_GE(a, 0) << name;
    return size_t(a);
}

// Every test starts and ends with the default bindings and nothing held.
struct Bindings : ::testing::Test {
    // The bindings belong to the whole process, so without this a rebind in one test would reach
    // the next.
    void SetUp() override
    {
        Input::Reset();
        Input::bindings().RestoreDefaults();
    }
    void TearDown() override
    {
        Input::bindings().RestoreDefaults();
        Input::Reset();
    }
};

} // namespace

TEST_F(Bindings, ReboundActionReachesEveryReaderOfItsFrameExactlyAsItsDefaultKey)
{
    struct Case {
        const char* what;
        KeyCode bound;    // the interact action's key for this case (F is its default)
        KeyCode pressed;  // the physical control the player presses
        // Where the press claims to come from; scripted presses have to go through the bindings
        // just like those of a real device.
        int source;
    };
    const Case cases[] = {
        {"default key", KeyCode::F, KeyCode::F, InputSource::Device},
        {"rebound key", KeyCode::T, KeyCode::T, InputSource::Device},
        {"rebound mouse button", KeyCode::Mouse1, KeyCode::Mouse1, InputSource::Device},
        {"rebound key, scripted", KeyCode::Alpha4, KeyCode::Alpha4, InputSource::Script},
    };
    // Filled by the first case, the default key, and then used as the measure for each rebound
    // one.
    Frames expectDown, expectHeld, expectUp;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorld w; // each engine starts from the default bindings
        // Bound after the world is made, since making it would put the defaults back.
        Input::bindings().BindKey(Action("Interact"), 0, c.bound);
        auto* a = w.Create("crosshair")->AddComponent<InteractReader>();
        auto* b = w.Create("held key")->AddComponent<InteractReader>();
        // A frame without input comes first, so the press is seen in frame 2, and the release
        // follows after frame 4.
        w.Step();
        Input::SetDeviceKey(c.pressed, true, c.source);
        w.StepFrames(3);
        Input::SetDeviceKey(c.pressed, false, c.source);
        w.StepFrames(2);
        if (expectDown.empty()) {
            expectDown = a->down, expectHeld = a->held, expectUp = a->up;
            // Stops the test if the default key itself was not seen once, in frame 2; there would
            // be nothing sound to compare with.
            ASSERT_EQ(expectDown, (Frames{2}));
        }
        // Both readers must see the same frames: reading a press does not use it up for the next
        // reader.
        for (auto* r : {a, b}) {
            EXPECT_EQ(r->down, expectDown);
            EXPECT_EQ(r->held, expectHeld);
            EXPECT_EQ(r->up, expectUp);
        }
    }
}

TEST_F(Bindings, KeyTakenOffItsActionDoesNothingAndTouchStillWorks)
{
    Input::bindings().BindKey(Action("Interact"), 0, KeyCode::T);
    // Slot 1 is the second key of the action; the first one stays bound.
    Input::bindings().ClearKey(Action("MoveForward"), 1); // the up arrow
    Input::SetDeviceKey(KeyCode::F, true);
    Input::SetDeviceKey(KeyCode::UpArrow, true);
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetKey(KeyCode::F)) << "F is no longer the player's interact key";
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 0.0f);
    // The on-screen button emulates the action's own key, whatever the keyboard is bound to.
    Input::SetKey(KeyCode::F, true, InputSource::Touch);
    // SetKey sets the game's key directly, while SetDeviceKey goes through the bindings. That is
    // why F works here although the keyboard's F was just ignored.
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::F));
    // A key no action uses passes as itself.
    Input::SetDeviceKey(KeyCode::K, true);
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetKey(KeyCode::K));
}

TEST_F(Bindings, ConflictsAreResolvedByTradingControls)
{
    InputBindings& b = Input::bindings();
    size_t interact = Action("Interact"), grab = Action("Grab"), crouch = Action("Crouch");
    // Interact's slot 0 held F, so there is something to give in return and the two actions trade
    // keys.
    BindResult r = b.BindKey(interact, 0, KeyCode::G); // G was the throw key
    EXPECT_EQ(r.other, int(grab));
    EXPECT_TRUE(r.swapped);
    EXPECT_EQ(b.binding(interact).keys[0], KeyCode::G);
    EXPECT_EQ(b.binding(grab).keys[0], KeyCode::F) << "throw takes interact's old key";
    EXPECT_EQ(b.ActionOfKey(KeyCode::G), int(interact));

    // Crouch's slot 1 gives nothing back, so grab, whose only key in slot 0 was F, ends up with
    // none there.
    r = b.BindKey(crouch, 1, KeyCode::F); // an empty slot: throw simply loses F
    EXPECT_EQ(r.other, int(grab));
    EXPECT_FALSE(r.swapped);
    EXPECT_EQ(b.binding(grab).keys[0], KeyCode::None);

    // Pad buttons trade in the same way: interact gives its X to jump for A.
    r = b.BindPad(interact, GamepadButton::A); // jump's button
    EXPECT_EQ(r.other, int(Action("Jump")));
    EXPECT_EQ(b.binding(Action("Jump")).pad, GamepadButton::X);
    EXPECT_FALSE(b.IsDefault());
    b.RestoreDefaults();
    EXPECT_TRUE(b.IsDefault());
}

TEST_F(Bindings, ThePauseKeyIsNeverLeftWithoutAKey)
{
    InputBindings& b = Input::bindings();
    size_t menu = Action("Menu"), interact = Action("Interact");
    // Escape is the menu's last key, so clearing it is refused and changes nothing.
    EXPECT_FALSE(b.ClearKey(menu, 0));
    EXPECT_EQ(b.binding(menu).keys[0], KeyCode::Escape);
    // Taking Escape would leave the menu without a key, and the empty slot has none to offer, so
    // the whole request is refused.
    BindResult r = b.BindKey(interact, 1, KeyCode::Escape); // an empty slot: nothing to give back
    EXPECT_TRUE(r.refused);
    EXPECT_EQ(b.ActionOfKey(KeyCode::Escape), int(menu));
    // Slot 0 holds F, so this time the trade leaves the menu with a key and is allowed.
    r = b.BindKey(interact, 0, KeyCode::Escape); // F goes to the pause menu in exchange
    EXPECT_FALSE(r.refused);
    EXPECT_EQ(b.binding(menu).keys[0], KeyCode::F);
    std::vector<std::string> problems;
    // Stored data must keep the rule too. The menu asks for no keys and grab asks for Escape; the
    // menu gets Escape back, grab is left without it, and this is reported as one problem.
    b.FromJson(nlohmann::json::parse(R"({"Menu": {"keys": ["None", "None"]}, "Grab": {"keys": ["Escape"]}})"), problems);
    EXPECT_EQ(b.binding(menu).keys[0], KeyCode::Escape);
    EXPECT_EQ(b.binding(Action("Grab")).keys[0], KeyCode::None);
    EXPECT_EQ(problems.size(), 1u);
}

TEST_F(Bindings, GamepadButtonsFollowTheirBindings)
{
    // Moves interact off X, so X alone must no longer hold F.
    Input::bindings().BindPad(Action("Interact"), GamepadButton::LeftShoulder);
    Gamepad::SetButton(GamepadButton::X, true);
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetKey(KeyCode::F));
    // X is let go before the shoulder is pressed, so only the shoulder can be the cause of F going
    // down.
    Gamepad::SetButton(GamepadButton::X, false);
    Gamepad::SetButton(GamepadButton::LeftShoulder, true);
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::F));
    // The pad's A holds the jump key, so the controller's own jump check sees it.
    Gamepad::SetButton(GamepadButton::A, true);
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
    // The same press has to show both as the Space key and as the named button, since readers may
    // ask for either.
    EXPECT_TRUE(Input::GetButtonDown("Jump"));
    Gamepad::Reset();
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetKey(KeyCode::F));
    EXPECT_FALSE(Input::GetKey(KeyCode::Space));
}

TEST_F(Bindings, RebindingWhileHeldMovesTheHeldKey)
{
    // No action uses T by default, so at first it passes as itself.
    Input::SetDeviceKey(KeyCode::T, true);
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetKey(KeyCode::T));
    Input::bindings().BindKey(Action("Interact"), 0, KeyCode::T);
    // There is no new press here: the key already held has to be translated again under the new
    // binding.
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetKey(KeyCode::F)) << "T now holds interact";
    // The release has to follow the new binding as well, or F would stay held with no key down.
    Input::SetDeviceKey(KeyCode::T, false);
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetKey(KeyCode::F));
}

TEST_F(Bindings, CaptureTakesTheNextControlAwayFromTheGame)
{
    InputBindings& b = Input::bindings();
    // From here the next control pressed goes to the capture and not to the game.
    b.BeginCapture();
    Input::SetDeviceKey(KeyCode::Escape, true);
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape)) << "the pause menu must not see it";
    // Menus that ask for held navigation keys must not see the captured key either, or Escape
    // would also act on the open menu.
    EXPECT_FALSE(b.IsNavigationKeyHeld(KeyCode::Escape));
    // Hands the control over once and ends the capture; a second call finds nothing.
    auto c = b.TakeCaptured();
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->key, KeyCode::Escape);
    EXPECT_FALSE(b.capturing());
    EXPECT_FALSE(b.TakeCaptured().has_value());
    // Let go before the second capture starts, so the Escape from the first plays no part in it.
    Input::SetDeviceKey(KeyCode::Escape, false);
    b.BeginCapture();
    Gamepad::SetButton(GamepadButton::Y, true);
    // No BeginFrame was needed: the capture takes the button as soon as it is pressed.
    c = b.TakeCaptured();
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->pad, GamepadButton::Y);
    Input::BeginFrame();
    // Y stands for E by default, so E going down would mean the captured press leaked into the
    // game.
    EXPECT_FALSE(Input::GetKey(KeyCode::E));
    Gamepad::Reset();
}

TEST_F(Bindings, StoredFormRoundTripsAndBadEntriesKeepTheirDefaults)
{
    InputBindings& b = Input::bindings();
    b.BindKey(Action("Interact"), 0, KeyCode::T);
    b.BindPad(Action("Reload"), GamepadButton::LeftShoulder);
    nlohmann::json stored = b.ToJson();
    // Put back to the defaults in between, so the values checked below can only come from the
    // stored form.
    b.RestoreDefaults();
    std::vector<std::string> problems;
    b.FromJson(stored, problems);
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(b.binding(Action("Interact")).keys[0], KeyCode::T);
    EXPECT_EQ(b.binding(Action("Reload")).pad, GamepadButton::LeftShoulder);

    nlohmann::json bad = nlohmann::json::parse(R"({
        "Interact": {"keys": ["NoSuchKey"]},
        "Grab": {"keys": [7, "G"]},
        "Reload": "R",
        "Teleport": {"keys": ["T"]},
        "Eye": {"keys": ["Q"], "pad": "Y"},
        "Crouch": {"keys": ["Q"]},
        "Fire": {"keys": ["Mouse1", "None"], "pad": "Trigger"}
    })");
    problems.clear();
    b.FromJson(bad, problems);
    // One problem each for the unknown key name, the number in a key list, the entry that is no
    // object, the unknown action, the unknown pad button, and Q being claimed twice.
    EXPECT_EQ(problems.size(), 6u);
    // The T loaded earlier is gone too: loading starts from the defaults, not from the bindings in
    // use.
    EXPECT_EQ(b.binding(Action("Interact")).keys[0], KeyCode::F);
    EXPECT_EQ(b.binding(Action("Grab")).keys[0], KeyCode::G);
    EXPECT_EQ(b.binding(Action("Reload")).keys[0], KeyCode::R);
    EXPECT_EQ(b.binding(Action("Crouch")).keys[0], KeyCode::Q) << "Q stays with the first action in the list";
    // The loser of a conflict loses only the key in dispute; its pad button, read from the same
    // entry, is kept.
    EXPECT_EQ(b.binding(Action("Eye")).keys[0], KeyCode::None);
    EXPECT_EQ(b.binding(Action("Eye")).pad, GamepadButton::Y);
    // Mouse1 is a valid key, but the bad pad name in the same entry makes the action keep its
    // default.
    EXPECT_EQ(b.binding(Action("Fire")).keys[0], KeyCode::Mouse0);
    problems.clear();
    // Data that is not an object at all counts as a single problem, not one per action.
    b.FromJson(nlohmann::json::array(), problems);
    EXPECT_EQ(problems.size(), 1u);
}
