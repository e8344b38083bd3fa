// Tweens: values, positions, rotations and scales eased from one value to
// another over game time, with loops, ping-pong, start delays, per-step and
// completion callbacks, and delayed calls. Callers keep a TweenHandle (a unique
// id), never a pointer: a handle to an ended tween simply reads as not running.
#pragma once

#include <functional>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace gh {

enum class Ease {
    Linear,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InSine, OutSine, InOutSine,
    InExpo, OutExpo, InOutExpo,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
    Default = OutQuad, // what a tween uses unless told otherwise
};

// The eased progress for t in [0, 1]; 0 maps to 0 and 1 to 1 for every ease.
float EaseValue(Ease ease, float t);

// A started tween, by id. Setters apply to the tween while it lives and are
// ignored once it has ended; each returns a copy, so chains end in a value:
//     TweenHandle h = Tween::Move(go, target, 0.75f).setEase(Ease::InOutCubic).setOnComplete(fn);
// Setters belong to the frame that started the tween (before its first step).
struct TweenHandle {
    int id = 0; // 0: no tween

    TweenHandle setEase(Ease ease) const;
    TweenHandle setDelay(float seconds) const;             // game seconds before the first step
    TweenHandle setOnComplete(std::function<void()> fn) const;
    TweenHandle setOnUpdate(std::function<void(float)> fn) const; // the eased value (value tweens) or progress
    // Loops: count = number of passes, -1 = endless. Ping-pong reverses each pass,
    // so a ping-pong with count 2 goes there and back and ends where it started.
    TweenHandle setLoopCount(int count) const;
    TweenHandle setLoopPingPong(int count = -1) const;
    TweenHandle setIgnoreTimeScale(bool ignore = true) const; // run on unscaled time (menus while paused)
    TweenHandle setFrom(float from) const;                 // value tweens: replaces the start value
    TweenHandle setFrom(Vec3 from) const;                  // move/rotate/scale: replaces the captured start
    bool running() const;
};

class Tween {
public:
    // Value tweens; the callback gets each step's value. With an owner the tween
    // counts as the owner's (tests and cancellation by object) and ends silently
    // when the owner is destroyed.
    static TweenHandle Value(float from, float to, float seconds, std::function<void(float)> onUpdate);
    static TweenHandle Value(GameObject* owner, float from, float to, float seconds, std::function<void(float)> onUpdate);
    // Transform tweens start from the pose found when their delay has passed.
    static TweenHandle Move(GameObject* go, Vec3 worldTarget, float seconds);
    static TweenHandle MoveLocal(GameObject* go, Vec3 localTarget, float seconds);
    // Euler degrees; each angle turns the shorter way.
    static TweenHandle Rotate(GameObject* go, Vec3 worldEuler, float seconds);
    static TweenHandle RotateLocal(GameObject* go, Vec3 localEuler, float seconds);
    static TweenHandle Scale(GameObject* go, Vec3 localScale, float seconds);
    // Calls fn once after `seconds` of game time.
    static TweenHandle DelayedCall(float seconds, std::function<void()> fn);
    static TweenHandle DelayedCall(GameObject* owner, float seconds, std::function<void()> fn);

    static bool IsTweening(int id);
    static bool IsTweening(const GameObject* go);
    // Cancelled tweens stop where they are; their completion runs only when asked.
    static void Cancel(int id, bool callOnComplete = false);
    static void Cancel(const GameObject* go, bool callOnComplete = false);
    static void CancelAll(bool callOnComplete = false);
    static int RunningCount();
};

// Installs the tween system (order 100, after Update) into the engine; safe to call again.
void InstallTween(Engine& engine);

} // namespace gh
