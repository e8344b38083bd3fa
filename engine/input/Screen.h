// The screen as the UI and the touch layer see it: the size of the window's
// drawable area in pixels. The platform layer keeps it current; headless runs
// and tests set it themselves (1280x720 until then).
#pragma once

namespace gh {

// The size of the window's drawable area in pixels (1280x720 when headless).
class Screen {
public:
    static int width();
    static int height();
    static void SetSize(int width, int height); // from the platform layer on creation and resize
};

} // namespace gh
