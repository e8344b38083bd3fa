// The gamepad's buttons and sticks, fed as SDL's controller events.
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/input/Gamepad.h"
#include "engine/input/InputSdl.h"

using namespace gh;

namespace {
// Zeroed first, so the fields not set here, such as the controller's id, are 0 and not garbage.
SDL_Event ButtonEvent(Uint8 button, bool down)
{
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = button;
    e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    return e;
}
// Takes SDL's raw range of -32768 to 32767; triggers use only 0 and above.
SDL_Event AxisEvent(Uint8 axis, Sint16 value)
{
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = axis;
    e.caxis.value = value;
    return e;
}
} // namespace

TEST(Gamepad, FaceButtonsStandForTheGamesKeys)
{
    struct Case {
        Uint8 button;
        KeyCode key;
    };
    const Case cases[] = {
        {SDL_CONTROLLER_BUTTON_X, KeyCode::F},     {SDL_CONTROLLER_BUTTON_B, KeyCode::G},
        {SDL_CONTROLLER_BUTTON_Y, KeyCode::E},     {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, KeyCode::R},
        {SDL_CONTROLLER_BUTTON_START, KeyCode::Escape},
    };
    for (const Case& c : cases) {
        // Starts each case with nothing held, so a key left over from the case before cannot pass
        // for this one.
        Input::Reset();
        EXPECT_TRUE(HandleSdlInputEvent(ButtonEvent(c.button, true)));
        // Events only take effect for readers at BeginFrame. Press and release therefore each get
        // a frame of their own, or the two edges could not be told apart.
        Input::BeginFrame();
        EXPECT_TRUE(Input::GetKeyDown(c.key)) << KeyCodeName(c.key);
        HandleSdlInputEvent(ButtonEvent(c.button, false));
        Input::BeginFrame();
        EXPECT_TRUE(Input::GetKeyUp(c.key)) << KeyCodeName(c.key);
    }
    Input::Reset();
    HandleSdlInputEvent(ButtonEvent(SDL_CONTROLLER_BUTTON_A, true));
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetButtonDown("Jump"));
    // Lets go of the held A button without a release event; the change shows at the next
    // BeginFrame.
    Gamepad::Reset();
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetButton("Jump"));
}

TEST(Gamepad, RightTriggerFiresPastItsThreshold)
{
    Input::Reset();
    // 8000 of 32767 is about 0.24 and 30000 about 0.92; the threshold lies between them.
    HandleSdlInputEvent(AxisEvent(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 8000));
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetKey(KeyCode::Mouse0));
    HandleSdlInputEvent(AxisEvent(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 30000));
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Mouse0));
    Gamepad::Reset();
}

TEST(Gamepad, SticksMoveAndLookOutsideTheDeadZone)
{
    Input::Reset();
    // 3000 of 32767 is about 0.09.
    HandleSdlInputEvent(AxisEvent(SDL_CONTROLLER_AXIS_LEFTX, 3000)); // inside the dead zone
    Input::BeginFrame();
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.0f);
    HandleSdlInputEvent(AxisEvent(SDL_CONTROLLER_AXIS_LEFTX, 0));
    HandleSdlInputEvent(AxisEvent(SDL_CONTROLLER_AXIS_LEFTY, -32768)); // full forward (pads report up as negative)
    Input::BeginFrame();
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 1.0f);

    HandleSdlInputEvent(AxisEvent(SDL_CONTROLLER_AXIS_RIGHTX, 32767));
    // The stick gives a turning speed, so the look movement depends on the time passed: full
    // deflection for 0.5 s is half of lookSpeed.
    Gamepad::Update(0.5f);
    Input::BeginFrame();
    EXPECT_NEAR(Input::GetAxis("Mouse X"), Gamepad::lookSpeed * 0.5f, 1e-3f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), 0.0f);

    // The dead zone goes by the stick's distance from the centre: (0.1, 0.1) is about 0.14 long,
    // less than 0.2.
    EXPECT_EQ(Gamepad::ApplyDeadZone({0.1f, 0.1f}, 0.2f), Vec2{});
    // The rest of the travel is stretched to the full range, so there is no jump at the edge: (0.6
    // - 0.2) / (1 - 0.2) = 0.5.
    EXPECT_NEAR(Gamepad::ApplyDeadZone({0.6f, 0}, 0.2f).x, 0.5f, 1e-5f);
    // The left stick is still held full forward here, so this checks that a reset centres it.
    Gamepad::Reset();
    Input::BeginFrame();
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 0.0f);
}
