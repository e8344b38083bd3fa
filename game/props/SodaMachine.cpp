// The dispenser.
#include "SodaMachine.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneBuilder.h"
#include "game/enemy/Enemy.h"

namespace game {

// Dispenses by cloning a template into the tray, then plays the sound and points the enemy at the
// machine. Sound and enemy follow even when there is no template.
void SodaMachine::Start()
{
    source = GetComponent<gh::AudioSource>();
    if (!source) gh::Log::Warning("SodaMachine " + gameObject().name + " has no AudioSource; it dispenses silently");
}

gh::GameObject* SodaMachine::CreateSoda()
{
    gh::GameObject* drink = nullptr;
    if (gh::GameObject* t = sodaTemplate.get()) {
        drink = gh::SceneBuilder::Clone(*t);
        drink->transform().setPositionAndRotation(gh::Vec3::zero(), gh::Quat::identity());
        drink->transform().SetParent(&transform(), true);
        // The local pose comes after the parenting because it is measured in the dispenser's
        // space.
        drink->transform().setLocalPosition(sodaPosition);
        drink->transform().setLocalEulerAngles(sodaRotation);
        // The template is inactive, so its copy is switched on only once it is in place.
        drink->SetActive(true);
    } else {
        gh::Log::Warning("SodaMachine " + gameObject().name + " has no drink to give");
    }
    if (gh::AudioSource* s = source.get()) {
        s->clip = sodaMachineClip;
        s->caption = dispenseCaption;
        s->Play();
    }
    gh::Log::Info("The dispenser drops a drink");
    if (Enemy* e = Enemy::Instance.get()) e->setInspectingTransform(&gameObject());
    return drink;
}

} // namespace game
