// The immediate-mode GUI for components' OnGUI: labels and textures drawn
// straight into screen rects over everything else, in screen pixels with the
// origin at the top-left. Draw calls are valid only inside the GUI pass
// (OnGUI); outside it they draw nothing.
#pragma once

#include <string>

#include "engine/input/Touch.h"
#include "engine/ui/UiTypes.h"

namespace gh {

class Texture; // engine/render

struct GUIStyle {
    std::string font;                  // empty: the default font
    int fontSize = 0;                  // pixels (line height); 0: 14
    Color color = Color::white();      // text colour
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wordWrap = false;
    bool fit = true;                   // a text too big for its rect shrinks into it

    static void Fields(auto& f)
    {
        f("font", &GUIStyle::font);
        f("fontSize", &GUIStyle::fontSize);
        f("color", &GUIStyle::color);
        f("alignment", &GUIStyle::alignment);
        f("wordWrap", &GUIStyle::wordWrap);
        f("fit", &GUIStyle::fit);
    }
};

class GUI {
public:
    // Tints everything drawn after it in this pass; reset to white at each pass.
    static inline Color color = Color::white();

    static void Label(const Rect& rect, const std::string& text, const GUIStyle& style = {});
    // Stretches the texture into the rect; draws nothing when it has no GL texture (headless).
    static void DrawTexture(const Rect& rect, const std::string& textureName);
    static void DrawTexture(const Rect& rect, const UiTexture& texture);
    // A texture asset of the renderer (an AssetRef<Texture> field's), by its name.
    static void DrawTexture(const Rect& rect, const Texture& texture);
    // The size of the text in one unwrapped block, pixels.
    static Vec2 CalcSize(const std::string& text, const GUIStyle& style = {});
};

} // namespace gh
