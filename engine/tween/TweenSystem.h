// The engine system that owns and steps every tween once per frame, after the
// components' Update. Tweens live here, ordered by id; callers hold ids.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/EngineSystem.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"

namespace gh {

enum class TweenKind { Value, Move, MoveLocal, Rotate, RotateLocal, Scale, Call };

struct TweenData {
    int id = 0;
    TweenKind kind = TweenKind::Value;
    Ref<GameObject> owner;
    bool hasOwner = false;      // an owner that goes away ends the tween silently
    Vec3 from, to;              // value tweens use x
    bool fromGiven = false;     // transform tweens capture `from` at their first step otherwise
    float duration = 0;         // seconds per pass
    float delay = 0;            // seconds left before the first pass
    float elapsed = 0;          // seconds into the current pass
    Ease ease = Ease::Default;
    int loops = 1;              // passes in all, -1 endless
    bool pingPong = false;
    int passesDone = 0;
    bool started = false;
    bool dead = false;
    bool unscaled = false;
    std::function<void(float)> onUpdate;
    std::function<void()> onComplete;
};

class TweenSystem : public EngineSystem {
public:
    void OnUpdate(float dt) override;

    TweenData* Add(TweenData t);         // assigns the id
    TweenData* Find(int id);             // live tweens only
    bool AnyOn(const GameObject* go) const;
    void Cancel(int id, bool callOnComplete);
    void Cancel(const GameObject* go, bool callOnComplete);
    void CancelAll(bool callOnComplete);
    int runningCount() const;

private:
    // Applies the tween at its current progress; false when its target is gone.
    bool apply(TweenData& t, float progress);
    void finish(size_t index, bool inIncoming, bool callOnComplete);
    void merge();

    std::vector<TweenData> m_tweens;   // ascending ids
    std::vector<TweenData> m_incoming; // started while stepping; joins after the step
    int m_busy = 0; // stepping or cancelling: new tweens wait in m_incoming, nothing is erased
    int m_nextId = 1;
};

} // namespace gh
