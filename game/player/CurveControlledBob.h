// The walking head bob: the camera swings sideways and up and down along one
// curve, advanced by the distance walked, so faster walking bobs faster.
// A plain record held by the first-person controller; scenes may override its values.
#pragma once

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Math.h"

namespace gh {
class Camera;
}

namespace game {

struct CurveControlledBob {
    float HorizontalBobRange = 0.33f;   // units, sideways amplitude
    float VerticalBobRange = 0.33f;     // units, vertical amplitude
    // One full period over curve time 0..2: up, back, down, back.
    gh::AnimationCurve Bobcurve{{{0.0f, 0.0f}, {0.5f, 1.0f}, {1.0f, 0.0f}, {1.5f, -1.0f}, {2.0f, 0.0f}}};
    float VerticaltoHorizontalRatio = 1; // speed of the vertical cycle relative to the sideways one

    float m_CyclePositionX = 0;
    float m_CyclePositionY = 0;
    float m_BobBaseInterval = 0;        // units of travel per curve unit; set by Setup
    gh::Vec3 m_OriginalCameraPosition;  // the camera's local rest position; set by Setup
    float m_Time = 0;                   // time of the curve's last key; set by Setup

    void Setup(const gh::Camera& camera, float bobBaseInterval);
    // Once per physics step while moving on the ground: the camera's new local position,
    // with z = 0. `speed` is in units per second, advanced over this step's time.
    gh::Vec3 DoHeadBob(float speed);

    static void Fields(auto& f)
    {
        f("HorizontalBobRange", &CurveControlledBob::HorizontalBobRange);
        f("VerticalBobRange", &CurveControlledBob::VerticalBobRange);
        f("Bobcurve", &CurveControlledBob::Bobcurve);
        f("VerticaltoHorizontalRatio", &CurveControlledBob::VerticaltoHorizontalRatio);
    }
};

} // namespace game
