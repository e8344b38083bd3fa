// The hammer: swung with the fire action, it damages what the crosshair is on.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/scene/Fields.h"

namespace game {

class GrabObject;

class Hammer : public gh::Component {
public:
    gh::Ref<gh::Animator> anim;           // triggers "Use" and "Reset"
    gh::Ref<gh::GameObject> hammerButton; // the on-screen swing button, shown while held

    void Start();
    void Update();

    static void Fields(auto& f)
    {
        f("anim", &Hammer::anim);
        f("hammerButton", &Hammer::hammerButton);
    }

private:
    gh::Ref<GrabObject> grab;
};

} // namespace game
