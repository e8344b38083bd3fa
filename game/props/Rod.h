// The rod that jams its fan: held and used on the fan's blades.
#pragma once

#include "engine/scene/Fields.h"

namespace game {

class GrabObject;

class Rod : public gh::Component {
public:
    gh::Ref<gh::GameObject> fan; // the object carrying the Fan this rod jams

    void Start();
    void Update();

    static void Fields(auto& f) { f("fan", &Rod::fan); }

private:
    gh::Ref<GrabObject> grab;
};

} // namespace game
