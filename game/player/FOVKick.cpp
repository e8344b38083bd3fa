// The field-of-view kick.
#include "game/player/FOVKick.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/render/Camera.h"

namespace game {

// Moves a camera's field of view between its resting value and FOVIncrease beyond it, shaped by
// IncreaseCurve and advanced once per frame. Setup must run before the routines, as it stores the
// camera and the resting value. Both routines write the same field, so only one should run at a
// time.
void FOVKick::Setup(gh::Camera* camera)
{
    // Checked before anything is stored, so a throw leaves the previous camera and resting value
    // in place.
    CheckStatus(camera);
    Camera = camera;
    originalFov = camera->fieldOfView;
}

void FOVKick::CheckStatus(gh::Camera* camera) const
{
    if (camera == nullptr) throw FOVKickError("FOVKick camera is null, please supply the camera to the constructor");
    if (IncreaseCurve.keys.empty())
        throw FOVKickError("FOVKick Increase curve is null, please define the curve for the field of view kicks");
}

float FOVKick::kickPosition(const gh::Camera& camera) const
{
    // A kick of no height has nowhere to continue from.
    if (FOVIncrease == 0) return 0;
    // With a resting field of 60 and FOVIncrease 3, a current field of 61.5 gives 0.5.
    return std::fabs((camera.fieldOfView - originalFov) / FOVIncrease);
}

gh::Routine FOVKick::FOVKickUp()
{
    gh::Camera* camera = Camera.get();
    if (!camera) co_return;
    float t = kickPosition(*camera);
    while (t < TimeToIncrease) {
        camera->fieldOfView = originalFov + IncreaseCurve.Evaluate(t / TimeToIncrease) * FOVIncrease;
        t += gh::Time::deltaTime();
        co_await gh::EndOfFrame{};
        // The camera may be destroyed during the wait, so the pointer is fetched again before the
        // next write.
        if (!(camera = Camera.get())) co_return;
    }
}

gh::Routine FOVKick::FOVKickDown()
{
    gh::Camera* camera = Camera.get();
    if (!camera) co_return;
    float t = kickPosition(*camera);
    while (t > 0) {
        camera->fieldOfView = originalFov + IncreaseCurve.Evaluate(t / TimeToDecrease) * FOVIncrease;
        t -= gh::Time::deltaTime();
        co_await gh::EndOfFrame{};
        if (!(camera = Camera.get())) co_return;
    }
    // The loop stops once t reaches 0 or less without writing that last position, so the resting
    // value is set exactly and no remainder builds up over repeated kicks.
    camera->fieldOfView = originalFov;
}

} // namespace game
