// The field-of-view kick: the view widens along a curve when running starts and
// narrows back when it stops. A plain record held by the first-person controller;
// its routines run as the controller's. Its set-up check is the one place where
// the game raises an error: a controller without a camera or a kick curve is a
// broken scene, and the error ends that controller's set-up.
#pragma once

#include <stdexcept>
#include <string>

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace gh {
class Camera;
}

namespace game {

// Raised by FOVKick::CheckStatus; caught where the controller's set-up pass ends.
class FOVKickError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct FOVKick {
    gh::Ref<gh::Camera> Camera;      // the camera whose field of view is driven; set by Setup
    float originalFov = 0;           // degrees, the field of view at rest; set by Setup
    float FOVIncrease = 3;           // degrees added at the top of the kick
    float TimeToIncrease = 1;        // seconds
    float TimeToDecrease = 1;        // seconds
    gh::AnimationCurve IncreaseCurve; // normalised time 0..1 to 0..1; required (no keys: missing)

    // CheckStatus first (which may throw FOVKickError), then takes the camera and its rest field of view.
    void Setup(gh::Camera* camera);
    void CheckStatus(gh::Camera* camera) const;
    void ChangeCamera(gh::Camera* camera) { Camera = camera; }
    // Both continue from the field of view the camera already has, stepping once per frame
    // at its end. They end early when the camera is gone.
    gh::Routine FOVKickUp();
    gh::Routine FOVKickDown();

    static void Fields(auto& f)
    {
        f("FOVIncrease", &FOVKick::FOVIncrease);
        f("TimeToIncrease", &FOVKick::TimeToIncrease);
        f("TimeToDecrease", &FOVKick::TimeToDecrease);
        f("IncreaseCurve", &FOVKick::IncreaseCurve);
    }

private:
    // How far into the kick the camera's field of view already is.
    float kickPosition(const gh::Camera& camera) const;
};

} // namespace game
