// Text labels: one laid out in its UI rect, and one floating at a point of the
// world, drawn where the active camera sees that point.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/ui/UiElement.h"

namespace gh {

class Text : public Component, public UiElement {
public:
    std::string text;
    std::string font;                  // a font name ("DejaVuSans-Bold", or a file in assets/fonts); empty: the default
    float fontSize = 36;               // canvas units (line height)
    Color color = Color::white();
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wordWrap = true;
    bool raycastTarget = false;

    void SetText(const std::string& t) { text = t; }
    void DrawUi(const UiDrawContext& ctx) override;
    bool BlocksPointer() const override { return raycastTarget; }

    static void Fields(auto& f)
    {
        f("text", &Text::text);
        f("font", &Text::font);
        f("fontSize", &Text::fontSize);
        f("color", &Text::color);
        f("alignment", &Text::alignment);
        f("wordWrap", &Text::wordWrap);
        f("raycastTarget", &Text::raycastTarget);
    }
};

// Centred (by `alignment`) on its object's world position; hidden behind the camera.
class WorldText : public Component {
public:
    std::string text;
    std::string font;
    float fontSize = 32;           // pixels on a 1080-pixel-high screen; scales with the screen height
    Color color = Color::white();
    TextAnchor alignment = TextAnchor::MiddleCenter;
    Vec3 offset;                   // world units from the object's position

    void SetText(const std::string& t) { text = t; }

    static void Fields(auto& f)
    {
        f("text", &WorldText::text);
        f("font", &WorldText::font);
        f("fontSize", &WorldText::fontSize);
        f("color", &WorldText::color);
        f("alignment", &WorldText::alignment);
        f("offset", &WorldText::offset);
    }
};

} // namespace gh
