// SDL's gamepad and finger events turned into the engine's input: the
// platform layer passes every window event here (its event listener).
#pragma once

union SDL_Event;

namespace gh {

// True when the event was a gamepad or touch event and has been taken (also
// SDL's mouse events made up from fingers, which would count twice).
// Keyboard, mouse and window events are left to the platform layer.
bool HandleSdlInputEvent(const SDL_Event& event);

// Closes the gamepads opened by HandleSdlInputEvent (before SDL_Quit).
void CloseSdlGamepads();

} // namespace gh
