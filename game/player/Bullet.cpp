// Loose bullets.
#include "Bullet.h"

#include "engine/core/Engine.h"
#include "engine/render/ParticleSystem.h"
#include "game/player/CrosshairGUI.h"

namespace game {

// Plays the bullet's particle effect, if a child has one, and handles its removal.
void Bullet::Start()
{
    if (gh::ParticleSystem* glint = GetComponentInChildren<gh::ParticleSystem>()) glint->Play();
}

void Bullet::DestoryBullet()
{
    if (Interacting* i = GetComponent<Interacting>()) {
        // The object lives on until the end of the frame, so its message is emptied and switched
        // off first.
        i->displayString.clear();
        i->setEnabled(false);
    }
    gh::Destroy(&gameObject());
}

} // namespace game
