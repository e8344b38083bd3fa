// A picture or a plain colour filling its rect; partly filled for bars.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/ui/UiElement.h"

namespace gh {

enum class ImageFill { Simple, Horizontal, Vertical };
template <> struct EnumNames<ImageFill> {
    static constexpr const char* names[] = {"Simple", "Horizontal", "Vertical"};
};

class Image : public Component, public UiElement {
public:
    std::string sprite;            // texture name; empty: a plain rectangle of `color`
    Color color = Color::white();  // tint of the sprite, or the rectangle's colour
    ImageFill fill = ImageFill::Simple;
    float fillAmount = 1;          // 0..1 of the rect, from the left (Horizontal) or the bottom (Vertical)
    bool raycastTarget = true;     // stops the pointer

    void DrawUi(const UiDrawContext& ctx) override;
    bool BlocksPointer() const override { return raycastTarget; }

    static void Fields(auto& f)
    {
        f("sprite", &Image::sprite);
        f("color", &Image::color);
        f("fill", &Image::fill);
        f("fillAmount", &Image::fillAmount);
        f("raycastTarget", &Image::raycastTarget);
    }
};

} // namespace gh
