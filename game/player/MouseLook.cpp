// Look rotation from the look axes.
#include "game/player/MouseLook.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "game/core/InputManager.h"
#include "game/core/OptionsManager.h"

namespace game {

void MouseLook::Init(const gh::Transform& character, const gh::Transform& camera)
{
    m_CharacterTargetRot = character.localRotation();
    m_CameraTargetRot = camera.localRotation();
}

void MouseLook::LookRotation(gh::Transform& character, gh::Transform& camera)
{
    InputManager* input = InputManager::Instance();
    float yRot = input ? input->MouseX() * XSensitivity : 0.0f;
    float xRot = input ? input->MouseY() * YSensitivity : 0.0f;
    if (OptionsManager::Current().invertLook) xRot = -xRot; // the player's choice: only the vertical look flips

    m_CharacterTargetRot = m_CharacterTargetRot * gh::Quat::Euler(0, yRot, 0);
    // A positive turn about +X looks down, so pushing the axis up turns by its negative.
    m_CameraTargetRot = m_CameraTargetRot * gh::Quat::Euler(-xRot, 0, 0);

    if (clampVerticalRotation) m_CameraTargetRot = ClampRotationAroundXAxis(m_CameraTargetRot);

    if (smooth) {
        float t = gh::Clamp01(smoothTime * gh::Time::deltaTime());
        character.setLocalRotation(gh::Quat::Slerp(character.localRotation(), m_CharacterTargetRot.normalized(), t));
        camera.setLocalRotation(gh::Quat::Slerp(camera.localRotation(), m_CameraTargetRot.normalized(), t));
    } else {
        character.setLocalRotation(m_CharacterTargetRot);
        camera.setLocalRotation(m_CameraTargetRot);
    }
}

gh::Quat MouseLook::ClampRotationAroundXAxis(gh::Quat q) const
{
    // w is cos(angle/2): at a half turn it vanishes and the division below would
    // fill the camera with infinities. A half turn is as far past a limit as a pitch goes.
    if (std::fabs(q.w) < 1e-6f) {
        float limit = q.x >= 0 ? MaximumX : MinimumX;
        return {std::tan(0.5f * gh::kDeg2Rad * limit), 0, 0, 1};
    }
    q.x /= q.w;
    q.y /= q.w;
    q.z /= q.w;
    q.w = 1.0f;

    float angleX = 2.0f * gh::kRad2Deg * std::atan(q.x);
    // Max after min, so a scene that swaps the limits gets a fixed pitch rather than undefined behaviour.
    angleX = std::min(std::max(angleX, MinimumX), MaximumX);
    q.x = std::tan(0.5f * gh::kDeg2Rad * angleX);
    return q;
}

} // namespace game
