// A pane of glass (a window, a cabinet door) that a shot or the hammer breaks,
// once: the pane goes and its shattered pieces take its place.
#pragma once

#include "engine/scene/Fields.h"
#include "game/core/Interfaces.h"

namespace game {

class BrokenGlass : public gh::Component, public IDamageable {
public:
    gh::Ref<gh::GameObject> glassPieces; // the shattered version, hidden until the glass breaks; may be none
    bool isBroken = false;

    void Start();
    void TakeDamage() override;

    static void Fields(auto& f) { f("glassPieces", &BrokenGlass::glassPieces); }
};

} // namespace game
