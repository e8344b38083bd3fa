// An animator's state machine as data: parameters, states playing clips, and
// transitions on parameter conditions, from a state or from any state.
// File assets/animators/NAME.json (or the same object inline in an Animator's "controller"):
//   { "parameters": [ {"name": "isWalking", "type": "Bool"}, {"name": "RunSpeed", "type": "Float", "default": 1},
//                     {"name": "isAttacking", "type": "Trigger"} ],
//     "defaultState": "Idle",
//     "states": [ {"name": "Idle", "clip": "EnemyIdle"},
//                 {"name": "Run", "clip": "EnemyRun", "speed": 1, "speedParameter": "RunSpeed"},
//                 {"name": "Pose", "clip": { ...an inline clip... }} ],
//     "transitions": [ {"from": "Idle", "to": "Run", "conditions": [ {"parameter": "isChasing", "mode": "If"} ],
//                       "duration": 0.25, "hasExitTime": false, "exitTime": 1},
//                      {"from": "Any", "to": "Dead", "conditions": [ {"parameter": "isDead", "mode": "If"} ]} ] }
// Modes: If, IfNot (bools and triggers), Greater, Less (numbers), Equals, NotEqual (integers), with "threshold".
// "duration" is the crossfade in seconds; "exitTime" is in normalised time of the source state;
// transitions from "Any" skip their own target unless "canTransitionToSelf" is true.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"

namespace gh {

enum class AnimParamType { Float, Int, Bool, Trigger };
enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimParamDef {
    std::string name;
    AnimParamType type = AnimParamType::Float;
    float defaultValue = 0; // bools and ints as numbers
};

struct AnimCondition {
    int parameter = -1; // index into parameters
    ConditionMode mode = ConditionMode::If;
    float threshold = 0;
};

struct AnimTransition {
    int from = -1; // -1: any state
    int to = 0;
    std::vector<AnimCondition> conditions;
    float duration = 0.1f; // seconds of crossfade
    bool hasExitTime = false;
    float exitTime = 1;    // normalised time of the source state
    bool canTransitionToSelf = false;
};

struct AnimState {
    std::string name;
    std::shared_ptr<AnimationClip> clip; // may be empty: the state holds the pose
    float speed = 1;
    int speedParameter = -1; // a float parameter multiplying the speed
};

struct AnimatorController {
    std::string name;
    std::vector<AnimParamDef> parameters;
    std::vector<AnimState> states;
    std::vector<AnimTransition> transitions;
    int defaultState = 0;
    json source; // the data it was read from, for dumps of inline controllers

    int FindState(const std::string& name) const;
    int FindParameter(const std::string& name) const;
    static Result<std::shared_ptr<AnimatorController>> FromJson(const json& j, const std::string& name);
};

// The Animator's "controller" field: an asset name or an inline controller.
struct ControllerRef {
    std::string name; // empty for an inline controller
    std::shared_ptr<AnimatorController> asset;
    explicit operator bool() const { return asset != nullptr; }
};

template <> struct FieldTraits<ControllerRef> {
    static bool Read(const json& j, ControllerRef& v, ReadContext& c);
    static json Write(const ControllerRef& v, WriteContext& c);
};

// Registers the controller loader (assets/animators/NAME.json).
void RegisterAnimatorControllerLoader();

} // namespace gh
