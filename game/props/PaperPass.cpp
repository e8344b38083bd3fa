// The note: every new pick-up shows the keypad's code again.
#include "PaperPass.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/Strings.h"
#include "game/player/GrabObject.h"
#include "game/props/KeyPad.h"
#include "game/ui/FadingText.h"

namespace game {

void PaperPass::Start()
{
    grab = FindItemGrab(*this);
    if (!writing) writing = GetComponentInChildren<gh::TextMesh>(true);
    pad = gh::Engine::Get().FindObjectOfType<KeyPad>(true);
}

void PaperPass::Update()
{
    KeyPad* keypad = pad.get();
    // The keypad draws its code before its first frame, which may come after the note's.
    if (gh::TextMesh* t = writing.get(); t && keypad && !keypad->getPass().empty()) t->SetText(keypad->getPass());
    GrabObject* g = grab.get();
    if (!g) return;
    if (g->hasObj && !sawPass) {
        gh::Log::Info("Pass Picked Up");
        sawPass = true;
        if (FadingText* f = FadingText::Instance.get())
            f->ShowFadingText(gh::Strings::Format("msg.password", {{"code", keypad ? keypad->getPass() : std::string()}}), 3, nullptr);
    } else if (!g->hasObj && sawPass) {
        gh::Log::Info("Pass Throw Down");
        sawPass = false;
    }
}

} // namespace game
