// The picture of an on-screen button: its neutral sprite, and the pressed
// sprite while the button is held. Game code swaps the neutral sprite (the eye
// button's stock) and calls Apply so the new picture shows at once.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/ui/Image.h"

namespace gh {

class SpriteAnimator : public Component {
public:
    std::string neutralSprite;  // texture name shown while not pressed
    std::string pressedSprite;  // while pressed; empty: the neutral one
    Ref<Image> image;           // none: the Image on the same object

    // Puts the sprite for the button's current state on the image.
    void Apply();
    void Start() { Apply(); }
    void Update();

    static void Fields(auto& f)
    {
        f("neutralSprite", &SpriteAnimator::neutralSprite);
        f("pressedSprite", &SpriteAnimator::pressedSprite);
        f("image", &SpriteAnimator::image);
    }
    static void Methods(auto& m) { m("Apply", &SpriteAnimator::Apply); }

private:
    bool pressedNow() const;
    bool m_wasPressed = false;
};

} // namespace gh
