// Text labels: one laid out in its UI rect, and one floating at a point of the
// world, drawn where the active camera sees that point.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/UiElement.h"

namespace gh {

class Text : public Component, public UiElement {
public:
    std::string text;
    std::string key;                   // a key of the language tables ("menu.play"): `text` follows it and the language
    std::string font;                  // a font name ("DejaVuSans-Bold", or a file in assets/fonts); empty: the default
    float fontSize = 36;               // canvas units (line height)
    Color color = Color::white();
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wordWrap = true;
    bool raycastTarget = false;
    bool fit = true;                   // a text too big for its rect shrinks into it (after wrapping, with wordWrap)

    void Awake() { Localize(); }
    void SetText(const std::string& t) { text = t; }
    // Sets the key and takes its text now.
    void SetKey(const std::string& k);
    // Takes the key's text in the current language (nothing without a key).
    void Localize();
    // The pixel size the text is drawn at in `rect` with the canvas's `scale`: its fontSize
    // scaled, shrunk when it would not fit.
    float FittedSize(const Rect& rect, float scale) const;
    void DrawUi(const UiDrawContext& ctx) override;
    bool BlocksPointer() const override { return raycastTarget; }

    static void Fields(auto& f)
    {
        f("text", &Text::text);
        f("key", &Text::key);
        f("font", &Text::font);
        f("fontSize", &Text::fontSize);
        f("color", &Text::color);
        f("alignment", &Text::alignment);
        f("wordWrap", &Text::wordWrap);
        f("raycastTarget", &Text::raycastTarget);
        f("fit", &Text::fit);
    }

private:
    uint64_t m_language = 0; // the Strings version the text was taken at
    // The last fitted size and what it was fitted for: a label is measured again only when it changes.
    struct Fitted {
        std::string text, font;
        float width = -1, height = -1, size = -1, fontSize = 0;
        bool wrap = false;
    };
    mutable Fitted m_fitted;
};

// Centred (by `alignment`) on its object's world position; hidden behind the camera.
class WorldText : public Component {
public:
    std::string text;
    std::string key;               // as Text's
    std::string font;
    float fontSize = 32;           // pixels on a 1080-pixel-high screen; scales with the screen height
    Color color = Color::white();
    TextAnchor alignment = TextAnchor::MiddleCenter;
    Vec3 offset;                   // world units from the object's position

    void Awake() { Localize(); }
    void SetText(const std::string& t) { text = t; }
    void Localize();

    static void Fields(auto& f)
    {
        f("text", &WorldText::text);
        f("key", &WorldText::key);
        f("font", &WorldText::font);
        f("fontSize", &WorldText::fontSize);
        f("color", &WorldText::color);
        f("alignment", &WorldText::alignment);
        f("offset", &WorldText::offset);
    }

private:
    friend class UiSystem;
    uint64_t m_language = 0;
};

} // namespace gh
