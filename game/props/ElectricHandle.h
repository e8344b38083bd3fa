// The electric handle: it fits the wall panel, and mounted there it switches
// off the shocks of a cage.
#pragma once

#include "engine/physics/Colliders.h"
#include "engine/scene/Fields.h"

namespace game {

class GrabObject;

class ElectricHandle : public gh::Component {
public:
    gh::Ref<gh::GameObject> jailShocks;  // the cage's shocks, switched off by the handle
    gh::Ref<gh::Collider> panelCollider; // the panel (tagged "Interact"); its first child is the mounted handle

    void Start();
    void Update();
    void HandleMehanics();

    static void Fields(auto& f)
    {
        f("jailShocks", &ElectricHandle::jailShocks);
        f("panelCollider", &ElectricHandle::panelCollider);
    }

private:
    gh::Ref<GrabObject> grab;
};

} // namespace game
