// The hammer: swung with the fire action. The held hammer is raised, brought down
// and lifted back in a short tweened motion of its model; at the bottom of the
// stroke (the hit) it damages what the crosshair is on, once per swing.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/Fields.h"
#include "engine/tween/Tween.h"

namespace game {

class GrabObject;

class Hammer : public gh::Component {
public:
    gh::Ref<gh::Animator> anim;           // triggers "Use" and "Reset"
    gh::Ref<gh::GameObject> hammerButton; // the on-screen swing button, shown while held
    gh::Ref<gh::GameObject> model;        // what the swing moves; empty: the child with the hammer's mesh
    float swingSeconds = 0.5f;            // raised, struck and back; the hit comes at kHitAt of it
    gh::AssetRef<gh::AudioClip> swingClip; // the whoosh as it comes down, on the item's own source
    gh::AssetRef<gh::AudioClip> hitClip;   // the head landing on what the crosshair is on

    // Share of the swing at which the head lands.
    static constexpr float kHitAt = 0.6f;

    void Start();
    void Update();

    bool swinging() const { return m_swing.running(); }
    // The model's turn about the grip at a share t of the swing, degrees (negative: raised).
    static float SwingAngle(float t);

    static void Fields(auto& f)
    {
        f("anim", &Hammer::anim);
        f("hammerButton", &Hammer::hammerButton);
        f("model", &Hammer::model);
        f("swingSeconds", &Hammer::swingSeconds);
        f("swingClip", &Hammer::swingClip);
        f("hitClip", &Hammer::hitClip);
    }

private:
    void Swing();
    void Blow();
    void StopSwing();
    void Pose(float t);

    gh::Ref<GrabObject> grab;
    gh::TweenHandle m_swing, m_blow;
    gh::Vec3 m_restPosition, m_pivot; // the model's place at rest, and the grip it turns about
    gh::Quat m_restRotation;
};

} // namespace game
