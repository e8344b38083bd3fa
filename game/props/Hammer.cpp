// The hammer.
#include "Hammer.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"
#include "game/core/InputManager.h"
#include "game/core/Interfaces.h"
#include "game/player/CrosshairGUI.h"
#include "game/player/GrabObject.h"

namespace game {

namespace {
constexpr const char* kUseTrigger = "Use";
constexpr const char* kResetTrigger = "Reset";
constexpr float kRaised = -40;  // degrees: the head drawn back and up
constexpr float kStruck = 12;   // degrees: the head down at the hit
constexpr float kRaiseUntil = 0.4f;
// The stroke turns about an axis tilted from the view's right: raised is up and out to the
// right, struck is down and in towards the middle of the view, where the crosshair is.
constexpr gh::Vec3 kStrokeAxis{1, -1.2f, 0};
} // namespace

void Hammer::Start()
{
    grab = FindItemGrab(*this);
    if (!anim) anim = GetComponentInChildren<gh::Animator>(true);
    if (!model)
        if (gh::MeshRenderer* r = GetComponentInChildren<gh::MeshRenderer>(true); r && &r->gameObject() != &gameObject())
            model = &r->gameObject();
    if (gh::GameObject* m = model.get()) {
        gh::Transform& t = m->transform();
        m_restPosition = t.localPosition();
        m_restRotation = t.localRotation();
        // The grip: the near end of the model along its length (its local -Z, half its scaled length).
        m_pivot = m_restPosition - m_restRotation * gh::Vec3(0, 0, 0.5f * t.localScale().z);
    }
}

float Hammer::SwingAngle(float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    if (t < kRaiseUntil) return kRaised * gh::EaseValue(gh::Ease::OutQuad, t / kRaiseUntil);
    if (t < kHitAt) return gh::LerpF(kRaised, kStruck, gh::EaseValue(gh::Ease::InQuad, (t - kRaiseUntil) / (kHitAt - kRaiseUntil)));
    return gh::LerpF(kStruck, 0.0f, gh::EaseValue(gh::Ease::InOutQuad, (t - kHitAt) / (1 - kHitAt)));
}

void Hammer::Pose(float t)
{
    gh::GameObject* m = model.get();
    if (!m) return;
    gh::Quat turn = gh::Quat::AngleAxis(SwingAngle(t), kStrokeAxis.normalized());
    m->transform().setLocalRotation(turn * m_restRotation);
    m->transform().setLocalPosition(m_pivot + turn * (m_restPosition - m_pivot));
}

void Hammer::Swing()
{
    if (swinging()) return; // one blow per swing
    if (gh::Animator* a = anim.get()) a->SetTrigger(kUseTrigger);
    if (gh::AudioSource* s = GetComponent<gh::AudioSource>(); s && swingClip) s->PlayOneShot(swingClip.asset, 0.8f, std::string());
    gh::Ref<Hammer> self = this;
    float seconds = std::max(swingSeconds, 0.01f);
    m_swing = gh::Tween::Value(&gameObject(), 0.0f, 1.0f, seconds, [self](float t) {
                  if (Hammer* h = self.get()) h->Pose(t);
              })
                  .setEase(gh::Ease::Linear)
                  .setOnComplete([self] {
                      if (Hammer* h = self.get()) h->Pose(0);
                  });
    m_blow = gh::Tween::DelayedCall(&gameObject(), seconds * kHitAt, [self] {
        if (Hammer* h = self.get()) h->Blow();
    });
}

void Hammer::Blow()
{
    GrabObject* g = grab.get();
    if (!g || !g->hasObj) return;
    CrosshairGUI* c = CrosshairGUI::Instance.get();
    if (c && c->hitCollider && hitClip)
        if (gh::AudioSource* s = GetComponent<gh::AudioSource>()) s->PlayOneShot(hitClip.asset, 0.7f, std::string());
    if (c && c->hitCollider)
        if (IDamageable* d = c->hitCollider->gameObject().GetComponent<IDamageable>()) {
            gh::Log::Info("Hammer hits " + c->hitCollider->gameObject().name);
            d->TakeDamage();
        }
}

void Hammer::StopSwing()
{
    if (!m_swing.running() && !m_blow.running()) return;
    gh::Tween::Cancel(m_swing.id);
    gh::Tween::Cancel(m_blow.id);
    m_swing = m_blow = {};
    Pose(0);
}

void Hammer::Update()
{
    GrabObject* g = grab.get();
    bool held = g && g->hasObj;
    InputManager* in = InputManager::Instance();
    if (held && in) {
        if (in->Fire()) Swing();
        if (in->Grab()) {
            if (gh::Animator* a = anim.get()) a->SetTrigger(kResetTrigger);
            StopSwing();
        }
    }
    if (!held) StopSwing(); // thrown or dropped mid-swing: no blow, the model at rest
    if (gh::GameObject* b = hammerButton.get(); b && b->activeSelf() != held) b->SetActive(held);
}

} // namespace game
