// Eye pickups.
#include "CollectEye.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace game {

void CollectEye::Start()
{
    if (!eyeFunc) eyeFunc = gh::Engine::Get().FindObjectOfType<EyeFunction>();
    if (!particle) particle = GetComponentInChildren<gh::ParticleSystem>();
    if (gh::ParticleSystem* p = particle.get()) p->Play();
}

void CollectEye::OnInteract()
{
    EyeFunction* e = eyeFunc.get();
    if (!e) {
        // The eye stays where it is rather than vanish uncounted.
        gh::Log::Warning("CollectEye " + gameObject().name + ": no eye button to add the eye to");
        return;
    }
    e->ChangeSprite(true, 1);
    gh::Destroy(&gameObject());
}

} // namespace game
