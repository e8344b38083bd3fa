// The immediate-mode GUI over ImGui's foreground draw list, and text layout.
#include "GUI.h"

#include <algorithm>
#include <cfloat>

#include "engine/core/Log.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiDraw.h"

namespace gh {

namespace ui {

// Lays out, measures and draws text through ImGui, and backs the immediate-mode labels and
// textures. Measuring, fitting and drawing share LayoutText, so a block breaks into the same lines
// whether it is sized or painted. The GUI methods get their draw list from GuiList and return
// early when it gives null. Fonts come from the current UiSystem, else from ImGui's context; with
// neither the font is null, which layout tolerates and drawing skips.
ImFont* FontFor(const std::string& name)
{
    if (UiSystem* s = UiSystem::Current()) return s->Font(name);
    return ImGui::GetCurrentContext() ? ImGui::GetFont() : nullptr;
}

// The lines hold pointers into `text`, not copies, so the string must stay alive and unchanged
// while they are used. Empty text still yields one empty line, and a trailing newline adds
// another.
std::vector<TextLine> LayoutText(ImFont* font, float size, const std::string& text, float wrapWidth)
{
    std::vector<TextLine> lines;
    const char* p = text.c_str();
    const char* end = p + text.size();
    if (!font) {
        // No fonts (no UI system): a rough monospace estimate keeps layouts usable.
        const char* s = p;
        for (const char* c = p;; ++c) {
            if (c == end || *c == '\n') {
                // Each byte counts as half the size: four characters at size 20 measure 40.
                // wrapWidth is ignored here.
                lines.push_back({s, c, float(c - s) * size * 0.5f});
                if (c == end) break;
                s = c + 1;
            }
        }
        return lines;
    }
    // The wrap call takes a factor relative to the font's own size, while CalcTextSizeA below
    // takes pixels.
    float scale = size / font->FontSize;
    while (true) {
        const char* lineEnd = static_cast<const char*>(memchr(p, '\n', size_t(end - p)));
        if (!lineEnd) lineEnd = end;
        const char* s = p;
        do {
            const char* e = lineEnd;
            if (wrapWidth > 0) {
                e = font->CalcWordWrapPositionA(scale, s, lineEnd, wrapWidth);
                if (e == s) e = s + 1; // a word wider than the rect still advances
                if (e > lineEnd) e = lineEnd;
            }
            // Trailing spaces and carriage returns are left out of the width, so they don't shift
            // centred or right-aligned lines. Scanning resumes from e, not from here.
            const char* trimmed = e;
            while (trimmed > s && (trimmed[-1] == ' ' || trimmed[-1] == '\r')) --trimmed;
            float w = font->CalcTextSizeA(size, FLT_MAX, 0, s, trimmed).x;
            lines.push_back({s, trimmed, w});
            s = e;
            while (s < lineEnd && *s == ' ') ++s;
        } while (s < lineEnd);
        if (lineEnd == end) break;
        p = lineEnd + 1;
    }
    return lines;
}

Vec2 MeasureText(ImFont* font, float size, const std::string& text, float wrapWidth)
{
    auto lines = LayoutText(font, size, text, wrapWidth);
    float w = 0;
    for (auto& l : lines) w = std::max(w, l.width);
    return {w, size * float(lines.size())};
}

float FitTextSize(ImFont* font, float size, const std::string& text, Vec2 box, bool wrap)
{
    if (text.empty() || size <= 0 || box.x <= 0 || box.y <= 0) return size;
    auto fits = [&](float s) {
        Vec2 m = MeasureText(font, s, text, wrap ? box.x : 0);
        // Half a pixel of slack: glyph advances are rounded differently at different sizes.
        return m.x <= box.x + 0.5f && m.y <= box.y + 0.5f;
    };
    if (fits(size)) return size;
    // Text keeps a floor of a quarter of its size; below that a box is simply too small.
    float lo = size * 0.25f, hi = size;
    if (!fits(lo)) return lo;
    // lo always fits and hi never does, so returning lo is sure to fit. Ten halvings narrow the
    // gap to under a thousandth of the size: from 8..32 to about 0.02.
    for (int i = 0; i < 10; ++i) {
        float mid = (lo + hi) * 0.5f;
        (fits(mid) ? lo : hi) = mid;
    }
    return lo;
}

void DrawText(ImDrawList* list, ImFont* font, float size, const Rect& r, TextAnchor anchor, bool wrap, ImU32 color,
              const std::string& text)
{
    if (!list || !font || text.empty() || size <= 0) return;
    auto lines = LayoutText(font, size, text, wrap ? r.width : 0);
    int a = int(anchor);
    // Anchors count row by row in a three-by-three grid: 5 gives column 2, row 1, meaning
    // right-aligned and vertically centred.
    int col = a % 3, row = a / 3;
    float blockH = size * float(lines.size());
    // Three lines of size 20 centred in a rect at y 10, height 100, start at 30. A block taller
    // than the rect spills equally above and below.
    float y = row == 0 ? r.y : row == 1 ? r.y + (r.height - blockH) * 0.5f : r.yMax() - blockH;
    for (auto& l : lines) {
        float x = col == 0 ? r.x : col == 1 ? r.x + (r.width - l.width) * 0.5f : r.xMax() - l.width;
        if (l.end > l.begin) list->AddText(font, size, ImVec2(x, y), color, l.begin, l.end);
        y += size;
    }
}

} // namespace ui

namespace {
ImDrawList* GuiList()
{
    UiSystem* s = UiSystem::Current();
    if (!s || !s->inGuiPass()) {
        // Static, so the warning is logged once per run rather than on each call.
        static bool told = false;
        if (!told) Log::Warning("GUI drawing outside the GUI pass is ignored");
        told = true;
        return nullptr;
    }
    return s->inFrame() ? ImGui::GetForegroundDrawList() : nullptr;   // headless: nothing to draw into
}
float SizeOf(const GUIStyle& s) { return s.fontSize > 0 ? float(s.fontSize) : 14.0f; }
Color Tinted(Color c)
{
    return {c.r * GUI::color.r, c.g * GUI::color.g, c.b * GUI::color.b, c.a * GUI::color.a};
}
} // namespace

void GUI::Label(const Rect& rect, const std::string& text, const GUIStyle& style)
{
    ImDrawList* list = GuiList();
    if (!list) return;
    ImFont* font = ui::FontFor(style.font);
    float size = style.fit ? ui::FitTextSize(font, SizeOf(style), text, {rect.width, rect.height}, style.wordWrap) : SizeOf(style);
    ui::DrawText(list, font, size, rect, style.alignment, style.wordWrap,
                 ui::ToImColor(Tinted(style.color)), text);
}

void GUI::DrawTexture(const Rect& rect, const std::string& name) { DrawTexture(rect, UiTextures::Get(name)); }

void GUI::DrawTexture(const Rect& rect, const UiTexture& t)
{
    ImDrawList* list = GuiList();
    if (!list || !t.drawable()) return;
    // A bottom-up texture swaps the v coordinates so that it appears upright.
    list->AddImage(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(t.handle)), ui::Min(rect), ui::Max(rect),
                   ImVec2(0, t.bottomUp ? 1.0f : 0.0f), ImVec2(1, t.bottomUp ? 0.0f : 1.0f), ui::ToImColor(Tinted(Color::white())));
}

// Needs no GUI pass. It ignores wordWrap and fit, so Label may draw the same text smaller or on
// more lines.
Vec2 GUI::CalcSize(const std::string& text, const GUIStyle& style)
{
    return ui::MeasureText(ui::FontFor(style.font), SizeOf(style), text, 0);
}

} // namespace gh
