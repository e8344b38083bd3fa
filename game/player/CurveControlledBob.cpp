// The walking head bob.
#include "game/player/CurveControlledBob.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"

namespace game {

void CurveControlledBob::Setup(const gh::Camera& camera, float bobBaseInterval)
{
    m_BobBaseInterval = bobBaseInterval;
    m_OriginalCameraPosition = camera.transform().localPosition();
    m_Time = Bobcurve.keys.empty() ? 0.0f : Bobcurve.keys.back().time;
}

gh::Vec3 CurveControlledBob::DoHeadBob(float speed)
{
    float xPos = m_OriginalCameraPosition.x + Bobcurve.Evaluate(m_CyclePositionX) * HorizontalBobRange;
    float yPos = m_OriginalCameraPosition.y + Bobcurve.Evaluate(m_CyclePositionY) * VerticalBobRange;

    // No interval (a scene without a step interval) holds the bob still instead of
    // sending the cycle to infinity.
    if (m_BobBaseInterval > 0) {
        float advance = speed * gh::Time::deltaTime() / m_BobBaseInterval;
        m_CyclePositionX += advance;
        m_CyclePositionY += advance * VerticaltoHorizontalRatio;
    }
    if (m_CyclePositionX > m_Time) m_CyclePositionX -= m_Time;
    if (m_CyclePositionY > m_Time) m_CyclePositionY -= m_Time;

    return {xPos, yPos, 0.0f};
}

} // namespace game
