// The drink dispenser: a coin used on it puts a drink in its tray, with the
// dispensing sound, which the enemy comes to look at.
#pragma once

#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/Fields.h"

namespace game {

class SodaMachine : public gh::Component {
public:
    gh::Ref<gh::GameObject> sodaTemplate;        // an inactive drink copied for each coin
    gh::AssetRef<gh::AudioClip> sodaMachineClip; // the dispensing sound
    std::string dispenseCaption = "caption.dispenser"; // the captions' words for it (a key of the language tables)
    gh::Vec3 sodaPosition{25, 285, 132};          // where a drink appears, in the dispenser's own units
    gh::Vec3 sodaRotation{0, 0, 90};              // its Euler angles there

    void Start();
    // Dispenses one drink; returns it (null without a template).
    gh::GameObject* CreateSoda();

    static void Fields(auto& f)
    {
        f("sodaTemplate", &SodaMachine::sodaTemplate);
        f("sodaMachineClip", &SodaMachine::sodaMachineClip);
        f("dispenseCaption", &SodaMachine::dispenseCaption);
        f("sodaPosition", &SodaMachine::sodaPosition);
        f("sodaRotation", &SodaMachine::sodaRotation);
    }

private:
    gh::Ref<gh::AudioSource> source;
};

} // namespace game
