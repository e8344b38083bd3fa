// The hammer.
#include "Hammer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/core/InputManager.h"
#include "game/core/Interfaces.h"
#include "game/player/CrosshairGUI.h"
#include "game/player/GrabObject.h"

namespace game {

namespace {
constexpr const char* kUseTrigger = "Use";
constexpr const char* kResetTrigger = "Reset";
} // namespace

void Hammer::Start()
{
    grab = FindItemGrab(*this);
    if (!anim) anim = GetComponentInChildren<gh::Animator>(true);
}

void Hammer::Update()
{
    GrabObject* g = grab.get();
    bool held = g && g->hasObj;
    InputManager* in = InputManager::Instance();
    if (held && in) {
        if (in->Fire()) {
            if (gh::Animator* a = anim.get()) a->SetTrigger(kUseTrigger);
            CrosshairGUI* c = CrosshairGUI::Instance.get();
            if (c && c->hitCollider)
                if (IDamageable* d = c->hitCollider->gameObject().GetComponent<IDamageable>()) {
                    gh::Log::Info("Hammer hits " + c->hitCollider->gameObject().name);
                    d->TakeDamage();
                }
        }
        if (in->Grab())
            if (gh::Animator* a = anim.get()) a->SetTrigger(kResetTrigger);
    }
    if (gh::GameObject* b = hammerButton.get(); b && b->activeSelf() != held) b->SetActive(held);
}

} // namespace game
