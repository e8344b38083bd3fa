// The page's canvas and the device, read through Emscripten's HTML5 API.
#include "WebPage.h"

#include <algorithm>
#include <cmath>

#include "QualitySettings.h"

#ifdef __EMSCRIPTEN__
#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>
#endif

namespace gh::Web {

// Matches the canvas's pixel buffer to its size on the page, without drawing more pixels than the
// quality level allows. FitCanvas reads the CSS size, caps the device's ratio with MaxPixelRatio
// and changes sizes only where they differ. Without Emscripten the calls are stubs.
float MaxPixelRatio(int qualityLevel)
{
    static const float caps[] = {1.0f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f};
    return caps[std::clamp(qualityLevel, 0, 5)];
}

#ifdef __EMSCRIPTEN__

void FitCanvas(SDL_Window* window)
{
    double cssW = 0, cssH = 0;
    // A canvas with no laid-out size keeps its present one, so no zero-sized buffer is set.
    if (emscripten_get_element_css_size("#canvas", &cssW, &cssH) != EMSCRIPTEN_RESULT_SUCCESS || cssW < 1 || cssH < 1) return;
    double ratio = std::min(emscripten_get_device_pixel_ratio(), double(MaxPixelRatio(QualitySettings::GetQualityLevel())));
    ratio = std::max(ratio, 0.5);
    int w = int(std::lround(cssW)), h = int(std::lround(cssH));
    // An 800 x 600 canvas at device ratio 3, capped to 2 at level 3, gets 1600 x 1200 pixels.
    int pw = int(std::lround(cssW * ratio)), ph = int(std::lround(cssH * ratio));
    int cw = 0, ch = 0, ww = 0, wh = 0;
    emscripten_get_canvas_element_size("#canvas", &cw, &ch);
    SDL_GetWindowSize(window, &ww, &wh);
    if (ww != w || wh != h) SDL_SetWindowSize(window, w, h); // sets the canvas to w x h: set again below
    if (cw != pw || ch != ph || ww != w || wh != h) emscripten_set_canvas_element_size("#canvas", pw, ph);
}

void CanvasPixels(int& width, int& height) { emscripten_get_canvas_element_size("#canvas", &width, &height); }

bool TouchScreen()
{
    return EM_ASM_INT({
        return (window.matchMedia && window.matchMedia("(pointer: coarse)").matches) || navigator.maxTouchPoints > 0 ? 1 : 0;
    }) != 0;
}

#else

void FitCanvas(SDL_Window*) {}
void CanvasPixels(int& width, int& height) { width = height = 0; }
bool TouchScreen() { return false; }

#endif

} // namespace gh::Web
