// The dip of the camera after a landing: down by BobAmount over BobDuration,
// then back up over the same time, stepped with the physics.
// A plain record held by the first-person controller; the routine runs as the controller's.
#pragma once

#include "engine/core/Routine.h"

namespace game {

struct LerpControlledBob {
    float BobDuration = 0;   // seconds, each half of the dip; set by the scene
    float BobAmount = 0;     // units, depth of the dip; set by the scene
    float m_Offset = 0;      // units, the current dip, subtracted from the camera height

    float Offset() const { return m_Offset; }
    // Runs on the controller (which owns this record and outlives its routines).
    gh::Routine DoBobCycle();

    static void Fields(auto& f)
    {
        f("BobDuration", &LerpControlledBob::BobDuration);
        f("BobAmount", &LerpControlledBob::BobAmount);
    }
};

} // namespace game
