// The eye power's stock and button.
#include "EyeFunction.h"

#include "engine/core/Log.h"
#include "game/core/InputManager.h"
#include "game/enemy/Enemy.h"
#include "game/services/MonetizationManager.h"

namespace game {

// Keeps the count of eyes and turns a button press into either an eye view or an ad offer. Update
// polls the input and calls ShowEnemyPos, which scenes can also call by name. Changes after the
// start go through ChangeSprite, so the count, text and picture stay in step.
void EyeFunction::Start()
{
    currentEyeCount = startEyeCount;
    if (gh::Text* t = textMesh.get()) t->text = std::to_string(currentEyeCount);
}

void EyeFunction::Update()
{
    InputManager* input = InputManager::Instance();
    if (input && input->EyeButton()) ShowEnemyPos();
}

void EyeFunction::ShowEnemyPos()
{
    Enemy* enemy = Enemy::Instance.get();
    // A busy enemy ends the press before the stock is touched, so no eye is lost.
    if (!enemy || enemy->EnemyIsBusy()) return;
    if (currentEyeCount <= 0) {
        MonetizationManager* ads = MonetizationManager::Instance();
        if (!ads) {
            gh::Log::Warning("EyeFunction: no ad facade to offer eyes for a rewarded ad");
            return;
        }
        // The reward may come after this scene is gone; the handle then reads empty.
        gh::Ref<EyeFunction> self = this;
        ads->ShowRewarded([self] {
            // The reward only fills the stock, from 0 to 2; the view needs another press.
            if (EyeFunction* e = self.get()) e->ChangeSprite(true, 2);
        });
        return;
    }
    currentEyeCount -= 1;
    // With false the 2 is ignored and only the display is refreshed: the last eye leaves 0, so the
    // text goes blank and the picture becomes watchEyeSprite.
    ChangeSprite(false, 2);
    enemy->EyesSystem(true);
}

void EyeFunction::ChangeSprite(bool incrementEye, int eyeCountValue)
{
    if (incrementEye) currentEyeCount += eyeCountValue;
    bool empty = currentEyeCount <= 0;
    if (gh::Text* t = textMesh.get()) t->text = empty ? std::string() : std::to_string(currentEyeCount);
    if (gh::SpriteAnimator* a = spriteAnimator.get()) {
        a->neutralSprite = empty ? watchEyeSprite : eyeSprite;
        a->Apply();
    }
}

} // namespace game
