// Eases, the tween facade and the tween system's stepping.
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/tween/TweenSystem.h"

namespace gh {

// ---- eases ---------------------------------------------------------------------

static float OutBounce(float t)
{
    // Four arcs of one parabola, each shifted to its own lowest point. They join without a jump
    // because n equals d * d: at t = 1/d the first arc gives 1, and the second gives 0.25 + 0.75 =
    // 1. The last arc also ends on 1.
    const float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) { t -= 1.5f / d; return n * t * t + 0.75f; }
    if (t < 2.5f / d) { t -= 2.25f / d; return n * t * t + 0.9375f; }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// Maps linear progress to eased progress. The ends are returned exactly, since some curves miss
// them: InExpo would give 2^-10 at 0. In between, the Back and Elastic curves leave 0..1, for
// example InBack is about -0.088 at 0.5, so users of the result must cope with overshoot.
float EaseValue(Ease e, float t)
{
    t = Clamp01(t);
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    const float c1 = 1.70158f, c2 = c1 * 1.525f, c3 = c1 + 1;
    const float c4 = 2 * kPi / 3, c5 = 2 * kPi / 4.5f;
    switch (e) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
    // The InOut curves join two halves at 0.5: here 2 * 0.25 = 0.5 from the left and 1 - 1/2 = 0.5
    // from the right.
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1 - std::pow(1 - t, 3.0f);
    case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
    case Ease::InQuart: return t * t * t * t;
    case Ease::OutQuart: return 1 - std::pow(1 - t, 4.0f);
    case Ease::InOutQuart: return t < 0.5f ? 8 * t * t * t * t : 1 - std::pow(-2 * t + 2, 4.0f) / 2;
    case Ease::InSine: return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine: return std::sin(t * kPi / 2);
    case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
    case Ease::InExpo: return std::pow(2.0f, 10 * t - 10);
    case Ease::OutExpo: return 1 - std::pow(2.0f, -10 * t);
    case Ease::InOutExpo: return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
    case Ease::InBack: return c3 * t * t * t - c1 * t * t;
    case Ease::OutBack: return 1 + c3 * std::pow(t - 1, 3.0f) + c1 * std::pow(t - 1, 2.0f);
    case Ease::InOutBack:
        return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((c2 + 1) * 2 * t - c2)) / 2
                        : (std::pow(2 * t - 2, 2.0f) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
    case Ease::InElastic: return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * c4);
    case Ease::OutElastic: return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * c4) + 1;
    case Ease::InOutElastic:
        return t < 0.5f ? -(std::pow(2.0f, 20 * t - 10) * std::sin((20 * t - 11.125f) * c5)) / 2
                        : (std::pow(2.0f, -20 * t + 10) * std::sin((20 * t - 11.125f) * c5)) / 2 + 1;
    // The In form is the Out form turned round in both time and value; InOut squeezes one of each
    // into half the time and half the height.
    case Ease::InBounce: return 1 - OutBounce(1 - t);
    case Ease::OutBounce: return OutBounce(t);
    case Ease::InOutBounce: return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
    }
    return t;
}

// ---- the facade ------------------------------------------------------------------

static TweenSystem* System()
{
    Engine* e = Engine::Current();
    TweenSystem* s = e ? e->GetSystem<TweenSystem>() : nullptr;
    if (!s) {
        // Queries and cancels come through here too, possibly every frame, so the error is logged
        // once only.
        static bool warned = false;
        if (!warned) Log::Error("Tweens were started but no tween system is installed; they do nothing");
        warned = true;
    }
    return s;
}

// Only the id leaves this function. The pointer from Add may dangle as soon as another tween is
// added, so handles look their tween up again by id.
static TweenHandle Start(TweenData t)
{
    TweenSystem* s = System();
    if (!s) return {};
    if (t.duration < 0) t.duration = 0;
    return TweenHandle{s->Add(std::move(t))->id};
}

// Leaves the start value open: apply reads it from the object at the first step after the delay,
// unless setFrom supplied one. The tween therefore begins wherever the object is by then.
static TweenHandle StartTransform(TweenKind kind, GameObject* go, Vec3 target, float seconds)
{
    if (!go) {
        Log::Warning("A transform tween was started without an object; ignored");
        return {};
    }
    TweenData t;
    t.kind = kind;
    t.owner = go;
    t.hasOwner = true;
    t.to = target;
    t.duration = seconds;
    return Start(std::move(t));
}

TweenHandle Tween::Value(float from, float to, float seconds, std::function<void(float)> onUpdate)
{
    return Value(nullptr, from, to, seconds, std::move(onUpdate));
}

TweenHandle Tween::Value(GameObject* owner, float from, float to, float seconds, std::function<void(float)> onUpdate)
{
    TweenData t;
    t.kind = TweenKind::Value;
    t.owner = owner;
    // Kept apart from owner so that a tween that never had an object can be told from one whose
    // object is gone; the latter must end.
    t.hasOwner = owner != nullptr;
    t.from = {from, 0, 0};
    t.to = {to, 0, 0};
    // There is no transform to read a start from, so the given one counts. Single numbers travel
    // in x.
    t.fromGiven = true;
    t.duration = seconds;
    t.onUpdate = std::move(onUpdate);
    return Start(std::move(t));
}

TweenHandle Tween::Move(GameObject* go, Vec3 p, float s) { return StartTransform(TweenKind::Move, go, p, s); }
TweenHandle Tween::MoveLocal(GameObject* go, Vec3 p, float s) { return StartTransform(TweenKind::MoveLocal, go, p, s); }
TweenHandle Tween::Rotate(GameObject* go, Vec3 e, float s) { return StartTransform(TweenKind::Rotate, go, e, s); }
TweenHandle Tween::RotateLocal(GameObject* go, Vec3 e, float s) { return StartTransform(TweenKind::RotateLocal, go, e, s); }
TweenHandle Tween::Scale(GameObject* go, Vec3 sc, float s) { return StartTransform(TweenKind::Scale, go, sc, s); }

TweenHandle Tween::DelayedCall(float seconds, std::function<void()> fn) { return DelayedCall(nullptr, seconds, std::move(fn)); }

// The wait is the duration and fn is the completion. So setOnComplete on the returned handle
// replaces fn, and cancelling with callOnComplete runs it early.
TweenHandle Tween::DelayedCall(GameObject* owner, float seconds, std::function<void()> fn)
{
    TweenData t;
    t.kind = TweenKind::Call;
    t.owner = owner;
    t.hasOwner = owner != nullptr;
    t.duration = seconds;
    t.onComplete = std::move(fn);
    return Start(std::move(t));
}

bool Tween::IsTweening(int id)
{
    TweenSystem* s = System();
    return s && s->Find(id);
}
bool Tween::IsTweening(const GameObject* go)
{
    TweenSystem* s = System();
    return s && go && s->AnyOn(go);
}
void Tween::Cancel(int id, bool callOnComplete)
{
    if (TweenSystem* s = System()) s->Cancel(id, callOnComplete);
}
void Tween::Cancel(const GameObject* go, bool callOnComplete)
{
    // A null object is ignored here, because inside the system it would match tweens whose object
    // is gone.
    if (TweenSystem* s = System(); s && go) s->Cancel(go, callOnComplete);
}
void Tween::CancelAll(bool callOnComplete)
{
    if (TweenSystem* s = System()) s->CancelAll(callOnComplete);
}
int Tween::RunningCount()
{
    TweenSystem* s = System();
    return s ? s->runningCount() : 0;
}

// ---- handle setters ----------------------------------------------------------------

template <class F>
static TweenHandle Modify(TweenHandle h, F&& f)
{
    // Looks the system up directly rather than through System(), so setters chained onto an empty
    // handle log nothing. The handle comes back even when its tween has ended, which keeps chains
    // working; the setting is then dropped.
    Engine* e = Engine::Current();
    TweenSystem* s = e ? e->GetSystem<TweenSystem>() : nullptr;
    if (TweenData* t = s ? s->Find(h.id) : nullptr) f(*t);
    return h;
}

TweenHandle TweenHandle::setEase(Ease e) const { return Modify(*this, [&](TweenData& t) { t.ease = e; }); }
// The delay is checked at every step, so setting one on a tween already under way pauses it for
// that long.
TweenHandle TweenHandle::setDelay(float s) const { return Modify(*this, [&](TweenData& t) { t.delay = std::max(s, 0.0f); }); }
TweenHandle TweenHandle::setOnComplete(std::function<void()> fn) const
{
    return Modify(*this, [&](TweenData& t) { t.onComplete = std::move(fn); });
}
TweenHandle TweenHandle::setOnUpdate(std::function<void(float)> fn) const
{
    return Modify(*this, [&](TweenData& t) { t.onUpdate = std::move(fn); });
}
TweenHandle TweenHandle::setLoopCount(int n) const
{
    // A negative count repeats without end, and 0 is taken as a single pass.
    return Modify(*this, [&](TweenData& t) { t.loops = n == 0 ? 1 : n; t.pingPong = false; });
}
TweenHandle TweenHandle::setLoopPingPong(int n) const
{
    // Counts single passes, not round trips: 2 goes there and back, 3 ends at the target. Unlike
    // setLoopCount, 0 means endless.
    return Modify(*this, [&](TweenData& t) { t.loops = n == 0 ? -1 : n; t.pingPong = true; });
}
TweenHandle TweenHandle::setIgnoreTimeScale(bool ignore) const { return Modify(*this, [&](TweenData& t) { t.unscaled = ignore; }); }
TweenHandle TweenHandle::setFrom(float from) const
{
    // Setting fromGiven stops apply from overwriting this with the object's current value.
    return Modify(*this, [&](TweenData& t) { t.from = {from, 0, 0}; t.fromGiven = true; });
}
TweenHandle TweenHandle::setFrom(Vec3 from) const
{
    return Modify(*this, [&](TweenData& t) { t.from = from; t.fromGiven = true; });
}
bool TweenHandle::running() const { return id != 0 && Tween::IsTweening(id); }

// ---- the system ----------------------------------------------------------------------

TweenData* TweenSystem::Add(TweenData t)
{
    // Ids only rise and new tweens go to the end, so both lists stay sorted by id, which FindIn
    // relies on. While m_busy is set, additions wait in m_incoming so that m_tweens doesn't move
    // under a running loop.
    t.id = m_nextId++;
    auto& list = m_busy ? m_incoming : m_tweens;
    list.push_back(std::move(t));
    return &list.back();
}

// Binary search, valid only while the list is sorted by id. Dead entries stay in the list until
// merge but count as not found.
static TweenData* FindIn(std::vector<TweenData>& list, int id)
{
    auto it = std::lower_bound(list.begin(), list.end(), id, [](const TweenData& t, int i) { return t.id < i; });
    return it != list.end() && it->id == id && !it->dead ? &*it : nullptr;
}

TweenData* TweenSystem::Find(int id)
{
    if (id <= 0) return nullptr;
    if (TweenData* t = FindIn(m_tweens, id)) return t;
    return FindIn(m_incoming, id);
}

bool TweenSystem::AnyOn(const GameObject* go) const
{
    for (auto* list : {&m_tweens, &m_incoming})
        for (const TweenData& t : *list)
            if (!t.dead && t.hasOwner && t.owner.get() == go) return true;
    return false;
}

// Includes tweens still waiting out their delay and those not yet merged.
int TweenSystem::runningCount() const
{
    int n = 0;
    for (auto* list : {&m_tweens, &m_incoming})
        for (const TweenData& t : *list) n += t.dead ? 0 : 1;
    return n;
}

// Callers hold m_busy, so the entry stays at its index until the merge. It is marked dead before
// the callback runs, so a completion that cancels its own tween or its object's tweens can't run
// twice.
void TweenSystem::finish(size_t index, bool inIncoming, bool callOnComplete)
{
    TweenData& t = (inIncoming ? m_incoming : m_tweens)[index];
    t.dead = true;
    if (!callOnComplete || !t.onComplete) return;
    // The callback may start or cancel tweens, which can move this one: call a copy.
    auto fn = std::move(t.onComplete);
    fn();
}

void TweenSystem::Cancel(int id, bool callOnComplete)
{
    // A counter and not a flag, because a completion may cancel again. Only the outermost call
    // brings it back to 0 and merges; an inner merge would shift entries under the outer loop.
    ++m_busy; // completions run here may start or cancel tweens
    for (bool incoming : {false, true}) {
        auto& list = incoming ? m_incoming : m_tweens;
        if (TweenData* t = FindIn(list, id)) {
            finish(size_t(t - list.data()), incoming, callOnComplete);
            break;
        }
    }
    if (--m_busy == 0) merge();
}

void TweenSystem::Cancel(const GameObject* go, bool callOnComplete)
{
    ++m_busy; // completions run here may start or cancel tweens
    // Only tweens running at the call: those that completions start meanwhile go on.
    const size_t counts[2] = {m_tweens.size(), m_incoming.size()};
    for (bool incoming : {false, true}) {
        auto& list = incoming ? m_incoming : m_tweens;
        // Nothing is erased while m_busy is set, so the counts stay valid. Each entry is reached
        // through list[i] again because a completion that starts a tween can reallocate
        // m_incoming.
        for (size_t i = 0; i < counts[incoming]; ++i)
            if (!list[i].dead && list[i].hasOwner && list[i].owner.get() == go) finish(i, incoming, callOnComplete);
    }
    if (--m_busy == 0) merge();
}

void TweenSystem::CancelAll(bool callOnComplete)
{
    ++m_busy; // completions run here may start or cancel tweens
    // Without these counts, a completion that starts a new tween would see it cancelled too, and
    // one that keeps doing so could hold the loop forever.
    const size_t counts[2] = {m_tweens.size(), m_incoming.size()};
    for (bool incoming : {false, true}) {
        auto& list = incoming ? m_incoming : m_tweens;
        for (size_t i = 0; i < counts[incoming]; ++i)
            if (!list[i].dead) finish(i, incoming, callOnComplete);
    }
    if (--m_busy == 0) merge();
}

// Must not run while a loop walks the lists. Waiting tweens have higher ids than those in
// m_tweens, so appending keeps the order: 1, 2 (dead), 3 with 4 waiting becomes 1, 3, 4.
void TweenSystem::merge()
{
    std::erase_if(m_tweens, [](const TweenData& t) { return t.dead; });
    for (TweenData& t : m_incoming)
        if (!t.dead) m_tweens.push_back(std::move(t));
    m_incoming.clear();
}

static Vec3 LerpAngles(Vec3 a, Vec3 b, float p)
{
    // Each axis moves by DeltaAngle's result instead of the plain difference, so the end is a plus
    // that delta and may be written differently from b.
    return {a.x + DeltaAngle(a.x, b.x) * p, a.y + DeltaAngle(a.y, b.y) * p, a.z + DeltaAngle(a.z, b.z) * p};
}

// Puts the tween at eased progress p, which may lie outside 0..1. False means its object is gone
// or about to go. That check precedes the kinds, so owned delayed calls and value tweens also end
// with their object.
bool TweenSystem::apply(TweenData& t, float p)
{
    GameObject* go = t.owner.get();
    if (t.hasOwner && (!go || go->destroyRequested())) return false;
    if (t.kind == TweenKind::Call) return true;
    if (t.kind == TweenKind::Value) {
        float v = LerpF(t.from.x, t.to.x, p);
        if (t.onUpdate) t.onUpdate(v);
        return true;
    }
    // go can't be null here: the remaining kinds are started by StartTransform, which insists on
    // an object, and a lost one has returned above.
    Transform& tr = go->transform();
    if (!t.fromGiven) {
        switch (t.kind) {
        case TweenKind::Move: t.from = tr.position(); break;
        case TweenKind::MoveLocal: t.from = tr.localPosition(); break;
        case TweenKind::Rotate: t.from = tr.eulerAngles(); break;
        case TweenKind::RotateLocal: t.from = tr.localEulerAngles(); break;
        case TweenKind::Scale: t.from = tr.localScale(); break;
        default: break;
        }
        // Read once only; later passes of a loop start from the same value and not from where the
        // last one ended.
        t.fromGiven = true;
    }
    switch (t.kind) {
    case TweenKind::Move: tr.setPosition(Lerp(t.from, t.to, p)); break;
    case TweenKind::MoveLocal: tr.setLocalPosition(Lerp(t.from, t.to, p)); break;
    case TweenKind::Rotate: tr.setEulerAngles(LerpAngles(t.from, t.to, p)); break;
    case TweenKind::RotateLocal: tr.setLocalEulerAngles(LerpAngles(t.from, t.to, p)); break;
    case TweenKind::Scale: tr.setLocalScale(Lerp(t.from, t.to, p)); break;
    default: break;
    }
    // Transform tweens report the eased progress, whereas value tweens report the interpolated
    // value.
    if (t.onUpdate && t.kind != TweenKind::Value) t.onUpdate(p);
    return true;
}

// Steps each tween in order of id: use up the delay, add the time, count finished passes, apply
// the progress, then run the completion. The final value is thus in place before the completion
// sees it.
void TweenSystem::OnUpdate(float dt)
{
    if (m_tweens.empty() && m_incoming.empty()) return;
    merge();
    ++m_busy;
    const float unscaledDt = Time::unscaledDeltaTime();
    // Callbacks may add tweens (to m_incoming) or cancel any (marked dead), so
    // m_tweens keeps its size and order here; entries are re-read after each call.
    for (size_t i = 0; i < m_tweens.size(); ++i) {
        if (m_tweens[i].dead) continue;
        float step = m_tweens[i].unscaled ? unscaledDt : dt;
        // A tween that hasn't started still gets its first step at zero time, so it takes its
        // start value, and one without delay or duration can finish, even while time stands still.
        if (step <= 0 && m_tweens[i].started) continue; // time scale 0: stands still
        {
            TweenData& t = m_tweens[i];
            if (t.delay > 0) {
                t.delay -= step;
                if (t.delay > 0) continue;
                // With 0.1 s of delay left and a step of 0.25 s, the delay becomes -0.15 and 0.15
                // s go into the tween.
                step = -t.delay; // the rest of the frame goes into the first pass
                t.delay = 0;
            }
            t.started = true;
            t.elapsed += step;
        }
        bool done = false;
        float progress;
        {
            TweenData& t = m_tweens[i];
            // Whole passes finished within this frame (a long frame may span several).
            while (t.duration <= 0 || t.elapsed >= t.duration) {
                ++t.passesDone;
                if (t.loops >= 0 && t.passesDone >= t.loops) { done = true; break; }
                // Without duration nothing can be subtracted and the loop would not end, so such a
                // tween makes one pass per frame.
                if (t.duration <= 0) break;
                t.elapsed -= t.duration;
            }
            if (done) {
                // A ping-pong ends where its last pass ended: back at the start after an even count.
                progress = t.pingPong && t.passesDone % 2 == 0 ? 0.0f : 1.0f;
            } else {
                float eased = EaseValue(t.ease, t.duration > 0 ? t.elapsed / t.duration : 1.0f);
                // Odd passes run back. The eased value is mirrored, not the time, so the return
                // has the same rhythm: InQuad a quarter of the way back gives 1 - 0.0625 = 0.9375,
                // again a slow start.
                bool backwards = t.pingPong && t.passesDone % 2 == 1;
                progress = backwards ? 1.0f - eased : eased;
            }
        }
        if (!apply(m_tweens[i], progress)) {
            m_tweens[i].dead = true; // its object is gone: ends without its completion
            continue;
        }
        // The update callback in apply may have cancelled this tween, in which case its completion
        // has been dealt with already.
        if (done && !m_tweens[i].dead) finish(i, false, true);
    }
    // Tweens started by callbacks join the list here and take their first step in the next update.
    if (--m_busy == 0) merge();
}

void InstallTween(Engine& engine)
{
    // A second system would split the tweens, so installing again does nothing.
    if (engine.GetSystem<TweenSystem>()) return;
    engine.AddSystem(std::make_unique<TweenSystem>(), 100);
}

} // namespace gh
