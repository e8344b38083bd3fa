// The pistol: an item the player carries (GrabObject) that fires along the
// aiming camera's view, reloads for the length of its reload sound, and takes
// loose bullets into its reserve. Its ammunition display and fire and reload
// buttons show only while it is in the hand. Every real shot calls the enemy.
#pragma once

#include <string>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Fields.h"
#include "engine/ui/Text.h"
#include "game/player/GrabObject.h"

namespace game {

class Weapon : public gh::Component {
public:
    gh::Ref<gh::Camera> layerCam;          // the shot's ray starts here, along its forward
    gh::Ref<gh::ParticleSystem> particle;  // muzzle flash, played at each shot
    int intitialBullets = 7;               // in the pistol at the start
    int bulletsPerMag = 7;                 // the pistol's capacity
    int bulletsLeft = 14;                  // in reserve
    int currentBullet = 0;                 // in the pistol; intitialBullets before the first frame
    bool isReloading = false;
    gh::AssetRef<gh::AudioClip> fireClip;
    gh::AssetRef<gh::AudioClip> emptyClip;   // dry-fire click
    gh::AssetRef<gh::AudioClip> reloadClip;  // its length is the reload time
    std::string fireCaption = "caption.gunshot"; // the captions' words for the shot (a key of the language tables)
    gh::Ref<gh::GameObject> glockHud;        // the ammunition display, shown while held
    gh::Ref<gh::Text> hudText;               // "currentBullet/bulletsLeft"
    gh::Ref<gh::GameObject> shootSprite;     // the on-screen fire button, shown while held
    gh::Ref<gh::GameObject> reloadButton;    // the on-screen reload button, shown while held

    void Start();
    void Update();

    void UpdateHud();
    void Shoot();
    void ShootingSystem();
    void PickupBullet();
    gh::Routine Reload();

    static void Fields(auto& f)
    {
        f("layerCam", &Weapon::layerCam);
        f("particle", &Weapon::particle);
        f("intitialBullets", &Weapon::intitialBullets);
        f("bulletsPerMag", &Weapon::bulletsPerMag);
        f("bulletsLeft", &Weapon::bulletsLeft);
        f("fireClip", &Weapon::fireClip);
        f("emptyClip", &Weapon::emptyClip);
        f("reloadClip", &Weapon::reloadClip);
        f("fireCaption", &Weapon::fireCaption);
        f("glockHud", &Weapon::glockHud);
        f("hudText", &Weapon::hudText);
        f("shootSprite", &Weapon::shootSprite);
        f("reloadButton", &Weapon::reloadButton);
    }

private:
    void ShowHeldDisplay(bool shown);

    gh::Ref<gh::AudioSource> source;
    gh::Ref<GrabObject> grab;
    gh::Ref<gh::Animator> anim;
};

} // namespace game
