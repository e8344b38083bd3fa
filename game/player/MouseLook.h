// The player's look: the look axes turn the body about its up axis (yaw) and
// the camera about its own right axis (pitch), each towards a target rotation
// that accumulates the input, with an optional pitch limit and easing.
// A plain record held by the first-person controller; scenes may override its values.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/Transform.h"

namespace game {

struct MouseLook {
    float XSensitivity = 2;           // degrees of yaw per unit of the horizontal look axis
    float YSensitivity = 2;           // degrees of pitch per unit of the vertical look axis
    bool clampVerticalRotation = true;
    float MinimumX = -90;             // degrees, lowest pitch
    float MaximumX = 90;              // degrees, highest pitch
    bool smooth = false;
    float smoothTime = 5;             // per second: fraction of the way covered per frame = smoothTime × frame time

    // Targets, taken from the transforms by Init. The camera's target is left as the pitch
    // limit returns it (not unit length); it is normalised where it is applied.
    gh::Quat m_CharacterTargetRot;
    gh::Quat m_CameraTargetRot;

    void Init(const gh::Transform& character, const gh::Transform& camera);
    // Once per frame: reads the look axes through the input facade; the axis values are
    // this frame's degrees (divided by nothing), as the touch look area reports travel.
    void LookRotation(gh::Transform& character, gh::Transform& camera);
    gh::Quat ClampRotationAroundXAxis(gh::Quat q) const;

    static void Fields(auto& f)
    {
        f("XSensitivity", &MouseLook::XSensitivity);
        f("YSensitivity", &MouseLook::YSensitivity);
        f("clampVerticalRotation", &MouseLook::clampVerticalRotation);
        f("MinimumX", &MouseLook::MinimumX);
        f("MaximumX", &MouseLook::MaximumX);
        f("smooth", &MouseLook::smooth);
        f("smoothTime", &MouseLook::smoothTime);
    }
};

} // namespace game
