// What the browser's page adds to the platform: the canvas kept at the page's size and the
// device's pixel ratio (capped by the quality level), whether the device has a touch screen.
// Nothing here on the desktop (kPage false; the calls do nothing).
#pragma once

struct SDL_Window;

namespace gh::Web {

#ifdef __EMSCRIPTEN__
constexpr bool kPage = true;
#else
constexpr bool kPage = false;
#endif

// Sizes the canvas's pixels to its size on the page times the device's pixel ratio, no more
// than the quality level allows (Very Low and Low 1, Medium 1.5, High 2, Very High 2.5, Ultra 3); the window's size is the
// page's, in CSS pixels, so pointer positions scale to pixels as on the desktop.
void FitCanvas(SDL_Window* window);
// The canvas's size in pixels (what the GL context draws to).
void CanvasPixels(int& width, int& height);
// The pixel ratio cap of quality level `index`.
float MaxPixelRatio(int qualityLevel);
// A phone or tablet: a coarse pointer or touch points.
bool TouchScreen();

} // namespace gh::Web
