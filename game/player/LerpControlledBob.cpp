// The landing dip.
#include "game/player/LerpControlledBob.h"

#include "engine/core/Math.h"
#include "engine/core/Time.h"

namespace game {

gh::Routine LerpControlledBob::DoBobCycle()
{
    float t = 0;
    // A BobDuration of 0 skips both loops, so the division never sees a zero.
    while (t < BobDuration) {
        m_Offset = gh::LerpF(0.0f, BobAmount, t / BobDuration);
        t += gh::Time::deltaTime();
        co_await gh::NextFixedStep{};
    }

    t = 0;
    while (t < BobDuration) {
        m_Offset = gh::LerpF(BobAmount, 0.0f, t / BobDuration);
        t += gh::Time::deltaTime();
        co_await gh::NextFixedStep{};
    }
    // The loop stops short of zero: with a duration of 0.25 and steps of 0.1, a fifth of BobAmount
    // would remain.
    m_Offset = 0;
}

} // namespace game
