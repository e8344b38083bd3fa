// The enemy's senses in the world, through trigger volumes: the player's
// target reports the enemy's sight ("Eyes") and reach ("Circle") volumes, the
// enemy's door volume opens closed doors, and working security cameras report
// the player like a noise.
#pragma once

#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Colliders.h"
#include "engine/scene/Fields.h"
#include "game/core/Names.h"

namespace game {

class Enemy;

// On the player's object.
class EnemyTarget : public gh::Component {
public:
    void OnTriggerStay(gh::Collider* other);
    static void Fields(auto&) {}

private:
    const std::string eyesTag = tags::Eyes;
    const std::string circleTag = tags::Circle;
};

// On a trigger volume in the enemy's hierarchy.
class EnemyDoor : public gh::Component {
public:
    gh::Ref<gh::Component> doorScript; // the door in the volume, while one is

    void Awake();
    void OnTriggerEnter(gh::Collider* other);
    void OnTriggerExit(gh::Collider* other);
    static void Fields(auto&) {}

private:
    gh::Ref<Enemy> enemy;
};

// On a security camera's trigger volume, with an audio source.
class CCTV_Trigger : public gh::Component {
public:
    bool camIsWorking = true;
    gh::AssetRef<gh::AudioClip> suspenseClip;
    std::string stingCaption = "caption.camera_alarm"; // the captions' words for it (a key of the language tables)

    void Start();
    void OnTriggerEnter(gh::Collider* other);

    static void Fields(auto& f) { f("suspenseClip", &CCTV_Trigger::suspenseClip); }

private:
    gh::Ref<gh::AudioSource> source;
};

} // namespace game
