// Fingers on the screen. The platform layer (or a test) reports each finger's
// begin, moves and end in screen pixels; the UI takes the events once per
// frame and hands each finger to the menu under it or to the touch controls.
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/input/Screen.h"

namespace gh {

struct TouchEvent {
    enum Phase { Began, Moved, Ended } phase = Began;
    int id = 0;         // the finger, stable from Began to Ended
    Vec2 position;      // pixels, x right, y down from the top-left corner
};

class Touch {
public:
    static void Begin(int id, float x, float y);
    static void Move(int id, float x, float y);
    static void End(int id, float x, float y);
    static void End(int id); // at its last position
    // The events since the last call, in order; a finger that never began is ignored.
    static std::vector<TouchEvent> TakeEvents();
    // Fingers down now.
    static int count();
    // Forgets the fingers down and the events not taken (focus lost); not whether touch is available.
    static void Reset();

    // Whether the player can touch the screen: the platform found a touch screen, or a
    // finger has touched it since. On a desktop with keyboard and mouse it is false, and
    // the on-screen touch controls stay hidden until the screen is touched.
    static bool available();
    static void SetTouchScreen(bool present);
    // Forgets both (a new runtime).
    static void ResetAvailability();
};

} // namespace gh
