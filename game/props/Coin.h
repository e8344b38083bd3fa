// A coin for the drink dispenser.
#pragma once

#include "engine/scene/Fields.h"

namespace game {

class GrabObject;

class Coin : public gh::Component {
public:
    void Start();
    void Update();

    static void Fields(auto&) {}

private:
    gh::Ref<GrabObject> grab;
};

} // namespace game
