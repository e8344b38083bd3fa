// An eye lying in the house: using it adds one eye to the eye power's stock.
#pragma once

#include "engine/render/ParticleSystem.h"
#include "engine/scene/Fields.h"
#include "game/core/Interfaces.h"
#include "game/enemy/EyeFunction.h"

namespace game {

class CollectEye : public gh::Component, public IInteractable {
public:
    gh::Ref<EyeFunction> eyeFunc;          // the stock; none: the first active one in the scenes
    gh::Ref<gh::ParticleSystem> particle;  // the pickup's glint; none: the first on the pickup or below

    void Start();
    void OnInteract() override;

    static void Fields(auto& f)
    {
        f("eyeFunc", &CollectEye::eyeFunc);
        f("particle", &CollectEye::particle);
    }
};

} // namespace game
