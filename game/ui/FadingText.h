// One short on-screen message at a time: it fades in, then out again, and a
// newer message replaces an older one at once.
#pragma once

#include <functional>
#include <string>

#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/scene/Fields.h"

namespace game {

class FadingText : public gh::Component {
public:
    static inline gh::Ref<FadingText> Instance;

    void Awake();
    void ShowFadingText(const std::string& fadeText, float fadeDuration, std::function<void()> onComplete);
    void ShowFadingText(const std::string& fadeText, float fadeDuration, float delay, std::function<void()> onComplete);

    static void Fields(auto&) {}

private:
    gh::Ref<gh::Text> textMesh;
    gh::Ref<gh::CanvasGroup> canvasGroup;
};

} // namespace game
