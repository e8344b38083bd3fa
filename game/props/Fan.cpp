// The fan and its jam.
#include "Fan.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Colliders.h"
#include "game/core/Names.h"
#include "game/enemy/Enemy.h"

namespace game {

// Turns the blades each frame from a routine and gives that up for the jam once isJammed is set.
// Setting the flag, as disableFan does, is enough: the routine sees it on its next pass, calls
// turnOff, waits for the stop sound to end and disables the component. Start must come first,
// since it saves the rest pose and finds the audio source that turnOff uses.
void Fan::Start()
{
    source = GetComponent<gh::AudioSource>();
    if (gh::AudioSource* s = source.get()) {
        s->loop = true;
        s->clip = fanClip;
        s->caption = fanCaption;
        s->Play();
    } else {
        gh::Log::Warning("Fan " + gameObject().name + " has no AudioSource; it runs silently");
    }
    if (gh::GameObject* k = key.get()) k->tag = tags::Untagged;
    // Saved before the routine first turns the blades, because turnOff puts them back in this
    // pose.
    if (gh::GameObject* b = fanToRotate.get()) {
        tempPos = b->transform().localPosition();
        tempRot = b->transform().localRotation();
    }
    if (gh::GameObject* r = childRod.get()) r->SetActive(false);
    if (gh::ParticleSystem* p = particle.get()) p->Stop(false);
    StartRoutine(rotateFan());
}

gh::Routine Fan::rotateFan()
{
    for (;;) {
        if (isJammed) {
            turnOff();
            // Without a source the condition is false at once, so a silent fan goes straight on to
            // being disabled.
            co_await gh::WaitWhile{[this] {
                gh::AudioSource* s = source.get();
                return s && s->isPlaying();
            }};
            setEnabled(false);
            co_return;
        }
        // At 1000 degrees a second, a frame of 0.02 s turns the blades 20 degrees.
        if (gh::GameObject* b = fanToRotate.get()) b->transform().Rotate({rotSpeed * gh::Time::deltaTime(), 0, 0});
        co_await gh::NextFrame{};
    }
}

void Fan::turnOff()
{
    isJammed = true;
    if (gh::GameObject* b = fanToRotate.get()) {
        b->tag = tags::Untagged;
        b->transform().setLocalPosition(tempPos);
        b->transform().setLocalRotation(tempRot);
        if (gh::Collider* c = b->GetComponent<gh::Collider>()) c->setEnabled(false);
    }
    if (gh::GameObject* r = childRod.get()) r->SetActive(true);
    if (gh::ParticleSystem* p = particle.get()) p->Play();
    // The key stays on the blade where it stopped, a kinematic body until the player takes it.
    if (gh::GameObject* k = key.get()) k->tag = tags::Interact;
    if (gh::AudioSource* s = source.get()) {
        s->Stop();
        // A looping stop clip would keep isPlaying true and hold rotateFan in its wait.
        s->loop = false;
        s->clip = stopClip;
        s->caption = stopCaption;
        s->Play();
    }
    gh::Log::Info("Fan " + gameObject().name + " jammed");
    if (Enemy* e = Enemy::Instance.get()) e->setInspectingTransform(&gameObject());
}

} // namespace game
