// SDL game-controller and finger events.
#include "InputSdl.h"

#include <SDL.h>

#include <map>

#include "engine/core/Log.h"
#include "engine/input/Gamepad.h"
#include "engine/input/Touch.h"

namespace gh {

namespace {
// Feeds SDL's controller and finger events to Gamepad and Touch, and tells the caller which events
// were taken. HandleSdlInputEvent is the way in: it opens pads as they appear, closes them as they
// go, and passes buttons, axes and fingers on in the engine's own terms. The open handles live in
// one map, built on first use and keyed by joystick instance id. SdlRumble runs the other way,
// from Gamepad out to the pads in that map, and is hooked up when a pad is opened.
// CloseSdlGamepads ends it all and needs SDL still running.
std::map<SDL_JoystickID, SDL_GameController*>& Pads()
{
    static std::map<SDL_JoystickID, SDL_GameController*> pads;
    return pads;
}

// Returns false and leaves out unwritten for a button not listed, so the result must be checked
// before out is read. AxisFromSdl keeps the same rule.
bool ButtonFromSdl(Uint8 b, GamepadButton& out)
{
    switch (b) {
    case SDL_CONTROLLER_BUTTON_A: out = GamepadButton::A; return true;
    case SDL_CONTROLLER_BUTTON_B: out = GamepadButton::B; return true;
    case SDL_CONTROLLER_BUTTON_X: out = GamepadButton::X; return true;
    case SDL_CONTROLLER_BUTTON_Y: out = GamepadButton::Y; return true;
    case SDL_CONTROLLER_BUTTON_BACK: out = GamepadButton::Back; return true;
    case SDL_CONTROLLER_BUTTON_GUIDE: out = GamepadButton::Guide; return true;
    case SDL_CONTROLLER_BUTTON_START: out = GamepadButton::Start; return true;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: out = GamepadButton::LeftStick; return true;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: out = GamepadButton::RightStick; return true;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: out = GamepadButton::LeftShoulder; return true;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: out = GamepadButton::RightShoulder; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: out = GamepadButton::DPadUp; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: out = GamepadButton::DPadDown; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: out = GamepadButton::DPadLeft; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: out = GamepadButton::DPadRight; return true;
    default: return false;
    }
}

bool AxisFromSdl(Uint8 a, GamepadAxis& out)
{
    switch (a) {
    case SDL_CONTROLLER_AXIS_LEFTX: out = GamepadAxis::LeftX; return true;
    case SDL_CONTROLLER_AXIS_LEFTY: out = GamepadAxis::LeftY; return true;
    case SDL_CONTROLLER_AXIS_RIGHTX: out = GamepadAxis::RightX; return true;
    case SDL_CONTROLLER_AXIS_RIGHTY: out = GamepadAxis::RightY; return true;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT: out = GamepadAxis::LeftTrigger; return true;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: out = GamepadAxis::RightTrigger; return true;
    default: return false;
    }
}

// Shakes the pads that have motors; the rest are left alone.
void SdlRumble(float low, float high, float seconds)
{
    // Strengths are expected in 0..1 and scale to SDL's 16-bit range, and seconds become
    // milliseconds: 0.5 for 0.25 s is sent as 32767 for 250 ms.
    for (auto& [_, pad] : Pads())
        if (SDL_GameControllerHasRumble(pad))
            SDL_GameControllerRumble(pad, Uint16(low * 65535.0f), Uint16(high * 65535.0f), Uint32(seconds * 1000.0f));
}

// SDL reports fingers with 64-bit ids, normalised to the window.
int FingerId(const SDL_TouchFingerEvent& f) { return int((f.fingerId ^ (f.touchId << 8)) & 0x7fffffff); }
} // namespace

bool HandleSdlInputEvent(const SDL_Event& e)
{
    switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED: {
        // In an added event, which is a device index, good only for opening the pad. The removed
        // event carries the instance id instead, which is why the map is keyed by the id read from
        // the opened pad.
        SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which);
        if (!pad) {
            Log::Warning(Str("Gamepad ", e.cdevice.which, " could not be opened: ", SDL_GetError()));
            return true;
        }
        SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
        // Opening a pad that is already open returns the same handle with one more reference.
        // Closing it here drops that extra reference, so the map holds exactly one for each pad
        // and a single close on removal is enough.
        if (Pads().count(id)) SDL_GameControllerClose(pad);
        else Pads()[id] = pad;
        Gamepad::SetRumbleHandler(&SdlRumble);
        return true;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
        auto it = Pads().find(e.cdevice.which);
        if (it != Pads().end()) {
            SDL_GameControllerClose(it->second);
            Pads().erase(it);
        }
        Gamepad::Reset();
        return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        GamepadButton b;
        // A button with no counterpart in the engine sets nothing, but its event still counts as
        // taken.
        if (ButtonFromSdl(e.cbutton.button, b)) Gamepad::SetButton(b, e.type == SDL_CONTROLLERBUTTONDOWN);
        return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
        GamepadAxis a;
        // SDL's axis range is lopsided, -32768 to 32767, so each side has its own divisor and both
        // ends land exactly on -1 and 1. For example -16384 gives -0.5.
        if (AxisFromSdl(e.caxis.axis, a)) Gamepad::SetAxis(a, e.caxis.value < 0 ? e.caxis.value / 32768.0f : e.caxis.value / 32767.0f);
        return true;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        // Fingers come normalised to the window; the UI works in drawable pixels.
        float w = float(Screen::width()), h = float(Screen::height());
#ifndef __EMSCRIPTEN__ // in the browser SDL's drawable is the page's size, not the canvas's pixels: the screen's stands
        // When the window is not found or its drawable has no size, w and h keep the Screen size
        // set above. With a drawable 1920 wide, a finger at 0.5 lands on pixel 960.
        if (SDL_Window* win = SDL_GetWindowFromID(e.tfinger.windowID)) {
            int pw = 0, ph = 0;
            SDL_GL_GetDrawableSize(win, &pw, &ph);
            if (pw > 0 && ph > 0) w = float(pw), h = float(ph);
        }
#endif
        float x = e.tfinger.x * w, y = e.tfinger.y * h;
        int id = FingerId(e.tfinger);
        if (e.type == SDL_FINGERDOWN) Touch::Begin(id, x, y);
        else if (e.type == SDL_FINGERMOTION) Touch::Move(id, x, y);
        else Touch::End(id, x, y);
        return true;
    }
    // SDL also reports fingers as a mouse; they count once, as fingers.
    case SDL_MOUSEMOTION: return e.motion.which == SDL_TOUCH_MOUSEID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return e.button.which == SDL_TOUCH_MOUSEID;
    default: return false;
    }
}

void CloseSdlGamepads()
{
    // The map is cleared right after the handles are closed, so neither a second call nor a late
    // rumble can reach a closed pad.
    for (auto& [_, pad] : Pads()) SDL_GameControllerClose(pad);
    Pads().clear();
    Gamepad::SetRumbleHandler(nullptr);
    Gamepad::Reset();
}

} // namespace gh
