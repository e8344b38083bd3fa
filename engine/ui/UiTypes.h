// Value types shared by the screen UI and the immediate-mode GUI: screen
// rectangles, text anchors and textures as the UI sees them.
#pragma once

#include <cstdint>

#include "engine/core/Math.h"
#include "engine/input/Input.h"
#include "engine/scene/Fields.h"

namespace gh {

// A rectangle in screen pixels, x right, y down from the top-left corner.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), width(w_), height(h_) {}
    constexpr bool operator==(const Rect&) const = default;
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    constexpr Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    constexpr bool Contains(Vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    static void Fields(auto& f)
    {
        f("x", &Rect::x);
        f("y", &Rect::y);
        f("width", &Rect::width);
        f("height", &Rect::height);
    }
};

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

template <> struct EnumNames<TextAnchor> {
    static constexpr const char* names[] = {"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
                                            "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight"};
};

// A texture as the UI draws it: the renderer's GL texture name (0 when there
// is none, as headless) and its size in pixels.
struct UiTexture {
    uint64_t handle = 0;
    int width = 0, height = 0;
    bool bottomUp = false; // rows stored bottom first (as uploaded for GL sampling): drawn flipped
    bool drawable() const { return handle != 0; }
};

} // namespace gh
