// A drink from the dispenser: drunk (interact while pointing at nothing usable),
// it lets the player run for a while.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/scene/Fields.h"

namespace game {

class FirstPersonController;
class GrabObject;

class Soda : public gh::Component {
public:
    gh::AssetRef<gh::AudioClip> drinkClip;  // its length is the wait before the run
    gh::AssetRef<gh::AudioClip> breathClip; // at the end of the run
    float normalSpeedTime = 10;             // seconds of running

    void Start();
    void Update();

    static void Fields(auto& f)
    {
        f("drinkClip", &Soda::drinkClip);
        f("breathClip", &Soda::breathClip);
        f("normalSpeedTime", &Soda::normalSpeedTime);
    }

private:
    gh::Ref<FirstPersonController> fps;
    gh::Ref<GrabObject> grab;
};

} // namespace game
