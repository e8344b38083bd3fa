// Drawing helpers shared by the UI's components and the GUI facade (internal to engine/ui).
#pragma once

#include <string>
#include <vector>

#include <imgui.h>

#include "engine/ui/UiTypes.h"

namespace gh::ui {

inline ImU32 ToImColor(Color c, float alpha = 1)
{
    auto f = [](float v) { return v < 0 ? 0.0f : v > 1 ? 1.0f : v; };
    return ImGui::ColorConvertFloat4ToU32(ImVec4(f(c.r), f(c.g), f(c.b), f(c.a * alpha)));
}
inline ImVec2 Min(const Rect& r) { return {r.x, r.y}; }
inline ImVec2 Max(const Rect& r) { return {r.x + r.width, r.y + r.height}; }

// The font to use for a name: the UI system's, or ImGui's current one.
ImFont* FontFor(const std::string& name);

struct TextLine {
    const char* begin;
    const char* end;
    float width;
};
// Lines of `text` at `size` pixels, broken at '\n' and, with wrapWidth > 0, at word breaks.
std::vector<TextLine> LayoutText(ImFont* font, float size, const std::string& text, float wrapWidth);
Vec2 MeasureText(ImFont* font, float size, const std::string& text, float wrapWidth);
// The largest size up to `size` at which `text` fits `box` (wrapped at its width when `wrap`):
// a text too long for its box in some language shrinks rather than spill out.
float FitTextSize(ImFont* font, float size, const std::string& text, Vec2 box, bool wrap);
// Draws `text` aligned inside `rect` (lines may spill out of it, as labels do).
void DrawText(ImDrawList* list, ImFont* font, float size, const Rect& rect, TextAnchor anchor, bool wrap, ImU32 color,
              const std::string& text);

} // namespace gh::ui
