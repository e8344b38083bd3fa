// The eye power's button: keeps the stock of eyes, shows it on the button, and
// spends one to watch the house through the enemy's eyes. With the stock empty
// the button offers a rewarded ad that pays two eyes.
#pragma once

#include <string>

#include "engine/scene/Fields.h"
#include "engine/ui/SpriteAnimator.h"
#include "engine/ui/Text.h"

namespace game {

class EyeFunction : public gh::Component {
public:
    int startEyeCount = 1;     // eyes in stock when the game scene starts
    int currentEyeCount = 0;   // eyes in stock now; set from startEyeCount before the first frame
    gh::Ref<gh::Text> textMesh;                  // the count on the button
    gh::Ref<gh::SpriteAnimator> spriteAnimator;  // its neutral sprite is the button's picture
    std::string eyeSprite = "eye";               // picture while eyes are in stock
    std::string watchEyeSprite = "watch_eye";    // picture while the stock is empty (watch an ad)

    void Start();
    void Update();

    // Spends an eye on the enemy's view, or offers a rewarded ad for two.
    void ShowEnemyPos();
    // Adds eyeCountValue eyes when incrementEye, then shows the stock on the button.
    void ChangeSprite(bool incrementEye, int eyeCountValue);

    static void Fields(auto& f)
    {
        f("startEyeCount", &EyeFunction::startEyeCount);
        f("textMesh", &EyeFunction::textMesh);
        f("spriteAnimator", &EyeFunction::spriteAnimator);
        f("eyeSprite", &EyeFunction::eyeSprite);
        f("watchEyeSprite", &EyeFunction::watchEyeSprite);
    }
    static void Methods(auto& m) { m("ShowEnemyPos", &EyeFunction::ShowEnemyPos); }
};

} // namespace game
