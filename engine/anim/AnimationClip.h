// Animation clips: keyframed transform curves of the parts of a rig (child
// objects by relative path) and events that call a method by name at a time.
// File assets/animations/NAME.json:
//   { "length": 1.0, "loop": true,
//     "curves": [ {"path": "Body/LeftLeg", "property": "localEulerAngles.x",
//                  "keys": [[0, 0, 0, 0], [0.5, 30, 0, 0], [1, 0, 0, 0]]} ],
//     "events": [ {"time": 0.25, "function": "playFootSteps", "float": 1} ] }
// "path" "" is the animator's own object; "keys" takes either curve form.
// A clip may also move a model's skeleton: "skeletal": "Enemy/Walk" names the
// animation "Walk" of models/Enemy.glb; its length is the clip's unless given.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationCurve.h"
#include "engine/anim/Skeleton.h"
#include "engine/core/Result.h"

namespace gh {

// What a curve drives: three vectors of three components, index = vector * 3 + axis.
enum class AnimProperty {
    PositionX, PositionY, PositionZ,
    EulerX, EulerY, EulerZ,
    ScaleX, ScaleY, ScaleZ,
};

struct ClipCurve {
    std::string path;
    AnimProperty property = AnimProperty::PositionX;
    AnimationCurve curve;
};

// Calls `function` on the animator's object with its argument (a number unless
// "int" or "string" is given), once each time the clip's time passes `time`.
struct AnimationEvent {
    float time = 0;
    std::string function;
    MethodArg arg = 0.0f;
};

struct AnimationClip {
    std::string name;
    float length = 0; // seconds; 0 takes the last key's time
    bool loop = false;
    std::vector<ClipCurve> curves;
    std::vector<AnimationEvent> events; // ascending times
    std::shared_ptr<SkeletalAnimation> skeletal; // empty: curves only

    static Result<std::shared_ptr<AnimationClip>> FromJson(const json& j, const std::string& name);
};

// Registers the clip loader (assets/animations/NAME.json).
void RegisterAnimationClipLoader();

} // namespace gh
