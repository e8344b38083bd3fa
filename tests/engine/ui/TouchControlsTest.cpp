// The on-screen controls: the stick moves, the right half looks, buttons hold keys.
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/SpriteAnimator.h"
#include "engine/ui/TouchControls.h"

using namespace gh;
using uitest::UiWorld;

namespace {

// Feeds simulated fingers and mouse presses to an on-screen stick, look area and two buttons, then
// checks what a component polling Input sees. Events are set between steps; during a step the
// controls turn them into axes, keys and buttons, and ActionReader samples those in its Update.
// Presses are stored as frame numbers, so a test can check both how often and in which frame one
// arrived. ControlsWorld builds the layout on a 1920 by 1080 canvas, with positions counted from
// the top left.
struct ActionReader : Component {
    std::vector<uint64_t> interact, jump;
    float horizontal = 0, vertical = 0, lookX = 0;
    void Update()
    {
        if (Input::GetKeyDown(KeyCode::F)) interact.push_back(Time::frameCount());
        if (Input::GetButtonDown("Jump")) jump.push_back(Time::frameCount());
        horizontal = Input::GetAxis("Horizontal");
        vertical = Input::GetAxis("Vertical");
        lookX = Input::GetAxis("Mouse X");
    }
};

// The two buttons cover both ways of emulating input: Interact holds a key code, Jump a named
// button. The constructor steps once, so the tests begin with controls that have already been
// through a frame.
struct ControlsWorld : UiWorld {
    GameObject* controls;
    TouchControls* touch;
    ActionReader* reader;
    TouchButton* interact;
    ControlsWorld()
    {
        controls = Child(canvas, "androidControls", {0, 0, 1920, 1080});
        touch = controls->AddComponent<TouchControls>();
        GameObject* f = Child(controls, "Interact", {1700, 800, 150, 150});
        f->AddComponent<Image>();
        interact = f->AddComponent<TouchButton>();
        interact->key = KeyCode::F;
        GameObject* jump = Child(controls, "Jump", {1500, 900, 150, 150});
        jump->AddComponent<Image>();
        jump->AddComponent<TouchButton>()->button = "Jump";
        reader = world.Create("Reader")->AddComponent<ActionReader>();
        world.Step();
    }
};

} // namespace

TEST(TouchControls, StickOnTheLeftMovesAndTheRightHalfLooks)
{
    ControlsWorld w;
    // The radius is a fraction of the screen height, so it is scaled by 1080 to get pixels.
    float radius = w.touch->stickRadius * 1080;
    Touch::Begin(1, 300, 700);
    Touch::Move(1, 300 + radius * 0.5f, 700 - radius * 2); // right a bit, far up: clamped to the rim
    Touch::Begin(2, 1200, 400);
    Touch::Move(2, 1200 + 54, 400); // a twentieth of the screen height to the right
    w.world.Step();
    // The drag is 0.5 radii right and 2 up, about 2.06 long, so clamping leaves roughly (0.243,
    // 0.970). Touch y grows downwards while Vertical is positive upwards, hence the 2 without a
    // minus.
    Vec2 expected = Vec2{0.5f, 2}.normalized();
    EXPECT_NEAR(w.reader->horizontal, expected.x, 1e-4f);
    EXPECT_NEAR(w.reader->vertical, expected.y, 1e-4f);
    EXPECT_NEAR(w.reader->lookX, w.touch->lookSensitivity / 20, 1e-4f);
    // Finger 1 is still down and keeps the stick held; looking depends on movement since the last
    // frame, so it falls back to zero.
    w.world.Step();
    EXPECT_FLOAT_EQ(w.reader->lookX, 0.0f) << "a resting finger does not look";
    Touch::End(1);
    Touch::End(2);
    w.world.Step();
    EXPECT_FLOAT_EQ(w.reader->horizontal, 0.0f);
    EXPECT_FLOAT_EQ(w.reader->vertical, 0.0f);
}

TEST(TouchControls, ButtonsEmulateKeysAndTheJumpButtonInTheFrameOfTheTouch)
{
    ControlsWorld w;
    // The number of the frame the next step will run. A press that reached the reader one frame
    // late would fail the comparison.
    uint64_t frame = Time::frameCount() + 1;
    Touch::Begin(5, 1775, 875); // on the interact button
    Touch::Begin(6, 1575, 975); // on the jump button
    w.world.Step();
    EXPECT_EQ(w.reader->interact, (std::vector<uint64_t>{frame}));
    EXPECT_EQ(w.reader->jump, (std::vector<uint64_t>{frame}));
    EXPECT_TRUE(w.interact->pressed());
    EXPECT_FLOAT_EQ(w.reader->horizontal, 0.0f) << "a finger on a button is not the stick";
    w.world.StepFrames(2);
    EXPECT_EQ(w.reader->interact.size(), 1u) << "held, not pressed again";
    EXPECT_TRUE(Input::GetKey(KeyCode::F));

    // Hiding the controls (as a capture does) lets go of everything they held.
    w.controls->SetActive(false);
    w.world.Step();
    EXPECT_FALSE(Input::GetKey(KeyCode::F));
    EXPECT_FALSE(Input::GetButton("Jump"));
    // Both fingers lift while the controls are hidden, so no old touch is left to press a button
    // when they show again.
    Touch::End(5);
    Touch::End(6);
    w.controls->SetActive(true);
    w.world.Step();
    Touch::Begin(7, 1775, 875);
    // Down and up both arrive before the step, yet the reader must still see one key press,
    // bringing its total from 1 to 2.
    Touch::End(7); // a tap quicker than a frame
    w.world.Step();
    EXPECT_EQ(w.reader->interact.size(), 2u);
}

TEST(TouchControls, OnADesktopTheButtonsStayHiddenUntilTheScreenIsTouched)
{
    ControlsWorld w;
    // Sets the mouse over the centre of Interact and runs one frame. The y value is flipped: 875
    // from the top becomes 205 from the bottom.
    auto mouseOnInteract = [&](bool held) {
        Input::SetMousePosition({1775, 1080 - 875}); // the platform counts from the bottom
        Input::SetKey(KeyCode::Mouse0, held);
        w.world.Step();
    };
    // No touch screen and no touch yet: the mouse finds no button there.
    mouseOnInteract(true);
    EXPECT_FALSE(w.interact->pressed());
    mouseOnInteract(false);
    EXPECT_TRUE(w.reader->interact.empty());
    // A finger anywhere shows them from then on.
    Touch::Begin(7, 900, 300);
    Touch::End(7);
    w.world.Step();
    mouseOnInteract(true);
    EXPECT_TRUE(w.interact->pressed());
    mouseOnInteract(false);
}

TEST(TouchControls, WithATouchScreenTheButtonsShowFromTheStart)
{
    ControlsWorld w;
    // Set before any finger lands. The mouse press that found nothing in the previous test must
    // now hit the button at once.
    Touch::SetTouchScreen(true);
    Input::SetMousePosition({1775, 1080 - 875});
    Input::SetKey(KeyCode::Mouse0, true);
    w.world.Step();
    EXPECT_TRUE(w.interact->pressed());
    Input::SetKey(KeyCode::Mouse0, false);
    w.world.Step();
}

TEST(TouchControls, LosingFocusLetsGoOfHeldButtonsAndTheStick)
{
    ControlsWorld w;
    Touch::Begin(1, 1775, 875);
    Touch::Begin(2, 300, 700);
    Touch::Move(2, 300, 500);
    w.world.Step();
    EXPECT_TRUE(w.interact->pressed());
    EXPECT_GT(w.reader->vertical, 0.9f);
    // Focus goes and comes back between two steps, so no frame runs without it. Neither finger is
    // ever ended by the test, so a touch count of zero shows that the focus change dropped them.
    w.world.engine().SetFocus(false);
    w.world.engine().SetFocus(true);
    w.world.Step();
    EXPECT_FALSE(w.interact->pressed());
    EXPECT_FALSE(Input::GetKey(KeyCode::F));
    EXPECT_FLOAT_EQ(w.reader->vertical, 0.0f);
    EXPECT_EQ(Touch::count(), 0);
}

TEST(TouchControls, SpriteAnimatorShowsTheNeutralSpriteAgainWhenApplied)
{
    ControlsWorld w;
    GameObject* eye = w.world.Find("Interact");
    // Added to the object that already carries the Image and the TouchButton, so the button's
    // press drives the sprite shown.
    auto* anim = eye->AddComponent<SpriteAnimator>();
    anim->neutralSprite = "eye";
    anim->pressedSprite = "eye_pressed";
    w.world.Step();
    EXPECT_EQ(eye->GetComponent<Image>()->sprite, "eye");
    Touch::Begin(1, 1775, 875);
    w.world.Step();
    EXPECT_EQ(eye->GetComponent<Image>()->sprite, "eye_pressed");
    Touch::End(1);
    w.world.Step();
    anim->neutralSprite = "watch_ad";
    // Writes the new neutral sprite to the image during the call; the check follows without
    // another step.
    anim->Apply();
    EXPECT_EQ(eye->GetComponent<Image>()->sprite, "watch_ad");
}
