// Message fades: a ping-pong of the canvas group's alpha.
#include "FadingText.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/tween/Tween.h"
#include "game/ui/CaptionDisplay.h"

namespace game {

// Shows a message by running the canvas group's alpha up and down with one tween tied to this game
// object, and passes the same words to the caption box. A fade of 2 seconds with a delay of 1 asks
// for a subtitle of 1 + 2 * 2 + 1 = 6 seconds.
void FadingText::Awake()
{
    Instance = this;
    canvasGroup = GetComponent<gh::CanvasGroup>();
    textMesh = GetComponent<gh::Text>();
    if (!canvasGroup || !textMesh) gh::Log::Warning("FadingText: " + gameObject().name + " needs a Text and a CanvasGroup");
}

void FadingText::ShowFadingText(const std::string& fadeText, float fadeDuration, std::function<void()> onComplete)
{
    ShowFadingText(fadeText, fadeDuration, 0.0f, std::move(onComplete));
}

void FadingText::ShowFadingText(const std::string& fadeText, float fadeDuration, float delay, std::function<void()> onComplete)
{
    // The older tween must go first, or both would write the alpha in turn.
    if (gh::Tween::IsTweening(&gameObject())) {
        gh::Log::Warning("Tween Was Canceled");
        gh::Tween::Cancel(&gameObject());
    }
    if (textMesh) textMesh->SetText(fadeText);
    // Hides the new words until the tween starts, which matters when there is a delay.
    if (canvasGroup) canvasGroup->alpha = 0;
    gh::Ref<gh::CanvasGroup> group = canvasGroup;
    gh::TweenHandle h = gh::Tween::Value(&gameObject(), 0.0f, 1.0f, fadeDuration, [group](float a) {
        if (gh::CanvasGroup* g = group.get()) g->alpha = a;
    });
    // Two passes make one message: 0 to 1, then back to 0, so it lasts twice fadeDuration.
    h.setLoopPingPong(2);
    if (delay > 0) h.setDelay(delay);
    if (onComplete) h.setOnComplete(std::move(onComplete));
    // With subtitles on, the words also stay in the caption box long enough to read.
    if (CaptionDisplay* c = CaptionDisplay::Instance.get()) c->ShowSubtitle(fadeText, std::max(4.0f, delay + 2 * fadeDuration + 1));
}

} // namespace game
