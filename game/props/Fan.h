// A ceiling fan spinning fast with a key on a blade: the key cannot be taken
// while it spins. Jammed with its rod, the blades snap back to rest with the
// rod stuck in them, sparks fly, the stop sound calls the enemy, and the key
// can be taken off the blade.
#pragma once

#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Routine.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Fields.h"

namespace game {

class Fan : public gh::Component {
public:
    gh::Ref<gh::GameObject> fanToRotate; // the blades; their collider, tagged "Interact", is the rod's target
    gh::Ref<gh::GameObject> childRod;    // the rod stuck in the blades, hidden until the jam
    float rotSpeed = 1000;               // degrees a second about the blades' own x axis
    gh::Ref<gh::GameObject> key;         // the key riding the blades (may be none)
    bool isJammed = false;
    gh::Ref<gh::ParticleSystem> particle; // sparks at the jam
    gh::AssetRef<gh::AudioClip> fanClip;  // the hum, looped
    gh::AssetRef<gh::AudioClip> stopClip; // the jam, once
    std::string fanCaption = "caption.fan_whirs"; // the captions' words for the hum (each time it is in earshot; keys of the language tables)
    std::string stopCaption = "caption.fan_jams";

    void Start();
    void disableFan() { isJammed = true; }
    void turnOff();

    static void Fields(auto& f)
    {
        f("fanToRotate", &Fan::fanToRotate);
        f("childRod", &Fan::childRod);
        f("rotSpeed", &Fan::rotSpeed);
        f("key", &Fan::key);
        f("particle", &Fan::particle);
        f("fanClip", &Fan::fanClip);
        f("stopClip", &Fan::stopClip);
        f("fanCaption", &Fan::fanCaption);
        f("stopCaption", &Fan::stopCaption);
    }

private:
    gh::Routine rotateFan();

    gh::Vec3 tempPos;
    gh::Quat tempRot;
    gh::Ref<gh::AudioSource> source;
};

} // namespace game
