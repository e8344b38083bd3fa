// The animator's parameters, state machine, pose sampling and events, and the animation system.
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/scene/ComponentRegistry.h"

namespace gh {

// ---- binding -----------------------------------------------------------------------

static void Register(Animator* a, bool& registered)
{
    // The flag keeps an animator from being added twice. Without an engine or an animator system
    // it stays false, so a later call tries again.
    if (registered) return;
    Engine* e = Engine::Current();
    if (AnimatorSystem* s = e ? e->GetSystem<AnimatorSystem>() : nullptr) {
        s->Add(a);
        registered = true;
    }
}

// The reset flagged by OnDisable is carried out here, so the state is already the default one when
// other code asks for it before the next Step.
void Animator::OnEnable()
{
    Register(this, m_registered);
    if (m_needsReset) reset();
}

void Animator::OnDisable()
{
    // Like a rig bound afresh, a re-enabled animator starts from its default state.
    if (!keepStateOnDisable) m_needsReset = true;
}

// Makes the runtime state match the assigned controller; false means there is none. Methods that
// read m_bound, m_params or m_state go through this first. A changed controller is noticed here by
// comparing pointers, and everything derived from the old one is dropped.
bool Animator::ensureBound()
{
    const AnimatorController* c = controller.asset.get();
    if (!c) return false;
    if (c != m_bound) {
        m_bound = c;
        m_params.clear();
        // m_params runs parallel to the controller's parameters, so an index from FindParameter
        // serves both. Triggers start unset whatever their default says.
        for (const AnimParamDef& d : c->parameters) m_params.push_back({d.type, d.type == AnimParamType::Trigger ? 0.0f : d.defaultValue});
        m_targets.clear();
        m_bindings.clear();
        // The empty table is the sign by which Step knows that bind has to run again.
        m_stateCurveBinding.clear();
        m_state = c->defaultState;
        m_time = 0;
        m_fadeFrom = -1;
        m_needsReset = false;
    }
    return true;
}

// Goes back to the default state at time 0 and clears pending triggers. Float, int and bool
// parameters keep the values the game has set.
void Animator::reset()
{
    m_needsReset = false;
    if (!ensureBound()) return;
    m_state = m_bound->defaultState;
    m_time = 0;
    m_fadeFrom = -1;
    for (size_t i = 0; i < m_params.size(); ++i)
        if (m_params[i].type == AnimParamType::Trigger) m_params[i].value = 0;
    // The parts keep the rest pose of their first binding, so a rig that comes back
    // starts from the pose it was built with, not from wherever it was left.
}

// Resolves the curves of all states to objects and components once, so that sampling needs no path
// lookups. Each object becomes one target, and each animated component of it one binding shared by
// every state that moves it. The rest pose is read from the transforms now, so this has to run
// before the first pose is applied.
void Animator::bind()
{
    const AnimatorController& c = *m_bound;
    m_stateCurveBinding.assign(c.states.size(), {});
    for (size_t s = 0; s < c.states.size(); ++s) {
        const AnimationClip* clip = c.states[s].clip.get();
        if (!clip) continue;
        for (const ClipCurve& cc : clip->curves) {
            Transform* t = cc.path.empty() ? &transform() : transform().Find(cc.path);
            if (!t) {
                Log::Warning("Animator on " + gameObject().name + ": clip " + clip->name + " animates \"" + cc.path +
                             "\", which is not a part of this object; that curve is skipped");
                // The placeholder keeps the table parallel to the clip's curves; sample skips
                // negative entries.
                m_stateCurveBinding[s].push_back(-1);
                continue;
            }
            GameObject* go = &t->gameObject();
            int target = -1;
            for (size_t i = 0; i < m_targets.size(); ++i)
                if (m_targets[i].object.get() == go) target = int(i);
            if (target < 0) {
                Target nt;
                nt.object = go;
                nt.rest[0] = t->localPosition();
                nt.rest[1] = t->localEulerAngles();
                nt.rest[2] = t->localScale();
                m_targets.push_back(nt);
                target = int(m_targets.size()) - 1;
            }
            int comp = int(cc.property);
            int binding = -1;
            for (size_t i = 0; i < m_bindings.size(); ++i)
                if (m_bindings[i].target == target && m_bindings[i].component == comp) binding = int(i);
            if (binding < 0) {
                m_bindings.push_back({target, comp});
                // The mask gathers components over all states. A part whose position is animated
                // in one state therefore has its position written in every state, from the rest
                // pose where the clip has no such curve.
                m_targets[size_t(target)].mask |= uint16_t(1u << comp);
                binding = int(m_bindings.size()) - 1;
            }
            m_stateCurveBinding[s].push_back(binding);
        }
    }
    // Group the bindings target by target, so that the pose is written one part at a time.
    std::vector<int> order(m_bindings.size()), newIndex(m_bindings.size());
    // `order` lists old indices in their new sequence and `newIndex` is its inverse. Bindings with
    // targets 0, 1, 0 give order 0, 2, 1, so old binding 1 moves to place 2 and the state tables
    // are rewritten to match.
    for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return m_bindings[size_t(a)].target < m_bindings[size_t(b)].target; });
    std::vector<Binding> sorted;
    for (size_t i = 0; i < order.size(); ++i) {
        sorted.push_back(m_bindings[size_t(order[i])]);
        newIndex[size_t(order[i])] = int(i);
    }
    m_bindings = std::move(sorted);
    for (auto& map : m_stateCurveBinding)
        for (int& b : map)
            if (b >= 0) b = newIndex[size_t(b)];
    m_values.resize(m_bindings.size());
    m_fadeValues.resize(m_bindings.size());
}

// ---- parameters -------------------------------------------------------------------------

int Animator::param(const std::string& name, AnimParamType want, const char* what)
{
    // Shared lookup of the setters and getters: returns the index into m_params, or -1 after a
    // warning when there is no controller, no such name or another type. Callers must check for -1
    // before indexing.
    Register(this, m_registered);
    if (!ensureBound()) {
        Log::Warning("Animator on " + gameObject().name + " has no controller; " + what + " \"" + name + "\" ignored");
        return -1;
    }
    int i = m_bound->FindParameter(name);
    if (i < 0) {
        Log::Warning("Animator on " + gameObject().name + ": parameter '" + name + "' does not exist");
        return -1;
    }
    if (m_params[size_t(i)].type != want) {
        Log::Warning("Animator on " + gameObject().name + ": parameter '" + name + "' is not of the type " + what + " uses");
        return -1;
    }
    return i;
}

void Animator::SetFloat(const std::string& n, float v)
{
    if (!std::isfinite(v)) {
        // A speed or blend that is not a number would carry into every clip time.
        Log::Warning(Str("Animator: SetFloat(\"", n, "\", ", v, ") ignored; the value must be finite"));
        return;
    }
    if (int i = param(n, AnimParamType::Float, "SetFloat"); i >= 0) m_params[size_t(i)].value = v;
}
void Animator::SetInteger(const std::string& n, int v)
{
    // Integers are kept as float, which is exact up to 16777216 in size; larger values may be
    // rounded.
    if (int i = param(n, AnimParamType::Int, "SetInteger"); i >= 0) m_params[size_t(i)].value = float(v);
}
void Animator::SetBool(const std::string& n, bool v)
{
    if (int i = param(n, AnimParamType::Bool, "SetBool"); i >= 0) m_params[size_t(i)].value = v ? 1.0f : 0.0f;
}
void Animator::SetTrigger(const std::string& n)
{
    // The value stays 1 until a transition that tests this trigger fires, or until ResetTrigger or
    // a reset clears it.
    if (int i = param(n, AnimParamType::Trigger, "SetTrigger"); i >= 0) m_params[size_t(i)].value = 1;
}
void Animator::ResetTrigger(const std::string& n)
{
    if (int i = param(n, AnimParamType::Trigger, "ResetTrigger"); i >= 0) m_params[size_t(i)].value = 0;
}
float Animator::GetFloat(const std::string& n)
{
    int i = param(n, AnimParamType::Float, "GetFloat");
    return i >= 0 ? m_params[size_t(i)].value : 0.0f;
}
int Animator::GetInteger(const std::string& n)
{
    int i = param(n, AnimParamType::Int, "GetInteger");
    return i >= 0 ? int(m_params[size_t(i)].value) : 0;
}
bool Animator::GetBool(const std::string& n)
{
    // A trigger may be read as a bool, so it is looked up first without a warning. Other cases go
    // on to param, which does the type check and reports problems.
    int i = ensureBound() ? m_bound->FindParameter(n) : -1;
    if (i >= 0 && m_params[size_t(i)].type == AnimParamType::Trigger) return m_params[size_t(i)].value != 0;
    i = param(n, AnimParamType::Bool, "GetBool");
    return i >= 0 && m_params[size_t(i)].value != 0;
}
// Asks without logging, unlike the getters, and answers false when no controller is assigned.
bool Animator::HasParameter(const std::string& n) { return ensureBound() && m_bound->FindParameter(n) >= 0; }

// ---- states ---------------------------------------------------------------------------------

void Animator::Play(const std::string& state, float normalizedTime)
{
    Register(this, m_registered);
    if (!ensureBound()) return;
    int s = m_bound->FindState(state);
    if (s < 0) {
        Log::Warning("Animator on " + gameObject().name + ": no state \"" + state + "\" to play");
        return;
    }
    startState(s, 0);
    const AnimationClip* clip = m_bound->states[size_t(s)].clip.get();
    // Must follow startState, which sets the time to 0. A normalized time of 0.5 in a 2-second
    // clip starts at 1.0; a state without a clip or length counts as one second long.
    m_time = normalizedTime * (clip && clip->length > 0 ? clip->length : 1.0f);
}

void Animator::CrossFade(const std::string& state, float seconds)
{
    Register(this, m_registered);
    if (!ensureBound()) return;
    int s = m_bound->FindState(state);
    if (s < 0) {
        Log::Warning("Animator on " + gameObject().name + ": no state \"" + state + "\" to cross-fade to");
        return;
    }
    // A time of 0 or less switches at once, with no blend.
    startState(s, seconds);
}

std::string Animator::GetCurrentStateName()
{
    return ensureBound() ? m_bound->states[size_t(m_state)].name : std::string();
}

float Animator::GetCurrentStateNormalizedTime()
{
    if (!ensureBound()) return 0;
    const AnimationClip* clip = m_bound->states[size_t(m_state)].clip.get();
    // The state's time is not wrapped, so a looping clip in its third pass reports a value between
    // 2 and 3.
    return m_time / (clip && clip->length > 0 ? clip->length : 1.0f);
}

void Animator::startState(int state, float fade)
{
    // The outgoing state and its time have to be saved before they are overwritten below. A fade
    // begun during another one starts from the current state, and the older source is dropped.
    if (fade > 0) {
        m_fadeFrom = m_state;
        m_fadeFromTime = m_time;
        m_fadeElapsed = 0;
        m_fadeDuration = fade;
    } else {
        m_fadeFrom = -1;
    }
    m_state = state;
    m_time = 0;
}

float Animator::stateSpeed(int state) const
{
    const AnimState& s = m_bound->states[size_t(state)];
    float k = speed * s.speed;
    if (s.speedParameter >= 0) k *= m_params[size_t(s.speedParameter)].value;
    return k;
}

// All conditions must hold, so a transition with none depends on its exit time alone, or holds at
// once if it has none.
bool Animator::conditionsHold(const AnimTransition& t) const
{
    for (const AnimCondition& c : t.conditions) {
        float v = m_params[size_t(c.parameter)].value;
        bool ok = false;
        switch (c.mode) {
        case ConditionMode::If: ok = v != 0; break;
        case ConditionMode::IfNot: ok = v == 0; break;
        case ConditionMode::Greater: ok = v > c.threshold; break;
        case ConditionMode::Less: ok = v < c.threshold; break;
        case ConditionMode::Equals: ok = v == c.threshold; break;
        case ConditionMode::NotEqual: ok = v != c.threshold; break;
        }
        if (!ok) return false;
    }
    if (t.hasExitTime) {
        const AnimationClip* clip = m_bound->states[size_t(m_state)].clip.get();
        float len = clip && clip->length > 0 ? clip->length : 1.0f;
        // Exit time counts clip lengths from the state's start: 0.9 of a 2-second clip is reached
        // at 1.8 seconds. As the time is not wrapped, it stays reached in later loops.
        if (m_time / len < t.exitTime) return false;
    }
    return true;
}

void Animator::evaluateTransitions()
{
    if (m_fadeFrom >= 0) return; // a crossfade runs to its end first
    const AnimTransition* fire = nullptr;
    // The first pass tries transitions from any state (from -1), the second those of the current
    // state. Any-state ones thus win, and within a pass the controller's order decides.
    for (int pass = 0; pass < 2 && !fire; ++pass) {
        for (const AnimTransition& t : m_bound->transitions) {
            if (pass == 0 ? t.from != -1 : t.from != m_state) continue;
            // Without this check an any-state transition whose condition stays true would restart
            // its own target state over and over.
            if (t.from == -1 && t.to == m_state && !t.canTransitionToSelf) continue;
            if (conditionsHold(t)) { fire = &t; break; }
        }
    }
    if (!fire) return;
    // The transition uses up the triggers it waited for.
    for (const AnimCondition& c : fire->conditions)
        if (m_params[size_t(c.parameter)].type == AnimParamType::Trigger) m_params[size_t(c.parameter)].value = 0;
    // The new state becomes current at once, even when fading, so later condition checks measure
    // its time.
    startState(fire->to, fire->duration);
}

// ---- stepping -----------------------------------------------------------------------------------

void Animator::sample(int state, float time, float* out) const
{
    // Writes only the bindings this clip has curves for. The caller must fill `out` with the rest
    // pose first, or other entries keep the values of an earlier sample.
    const AnimationClip* clip = m_bound->states[size_t(state)].clip.get();
    if (!clip) return;
    float len = clip->length;
    float t = len <= 0 ? 0 : clip->loop ? std::fmod(time, len) : std::min(time, len);
    // A loop played backwards gives a negative remainder: -0.25 in a 1-second clip becomes 0.75.
    if (t < 0) t += len;
    const std::vector<int>& map = m_stateCurveBinding[size_t(state)];
    for (size_t i = 0; i < clip->curves.size(); ++i)
        if (map[i] >= 0) out[map[i]] = clip->curves[i].curve.Evaluate(t);
}

void Animator::collectEvents(int state, float t0, float t1)
{
    const AnimationClip* clip = m_bound->states[size_t(state)].clip.get();
    // Time that stands still or runs backwards raises no events.
    if (!clip || clip->events.empty() || !(t1 > t0)) return;
    float len = clip->length;
    for (const AnimationEvent& e : clip->events) {
        if (clip->loop && len > 0) {
            // Each pass over the clip passes the event once: times e.time + k * len in [t0, t1).
            long kmin = long(std::ceil((t0 - e.time) / len)), kmax = long(std::ceil((t1 - e.time) / len)) - 1;
            // With length 1 and an event at 0.25, a step from 0.9 to 1.3 gives kmin and kmax of 1,
            // so it fires once. The half-open range keeps an event on a step boundary from firing
            // twice. Passes before the state's start are left out, and the count for one step is
            // capped.
            for (long k = std::max(kmin, 0L); k <= kmax && k - kmin < 64; ++k) m_pendingEvents.push_back(&e);
        } else {
            // An event placed beyond the end is moved to it. A held clip's time keeps growing past
            // its length, so the end is crossed once.
            float et = std::min(e.time, len);
            if (t0 <= et && et < t1) m_pendingEvents.push_back(&e);
        }
    }
}

void Animator::applyPose()
{
    if (m_bindings.empty()) return;
    // Each step starts from the rest pose, so components the current clip does not move return to
    // it instead of keeping the last state's values.
    for (size_t i = 0; i < m_bindings.size(); ++i) {
        const Binding& b = m_bindings[i];
        m_values[i] = m_targets[size_t(b.target)].rest[b.component / 3][b.component % 3];
    }
    sample(m_state, m_time, m_values.data());
    if (m_fadeFrom >= 0) {
        m_fadeValues = m_values;
        for (size_t i = 0; i < m_bindings.size(); ++i) {
            const Binding& b = m_bindings[i];
            m_fadeValues[i] = m_targets[size_t(b.target)].rest[b.component / 3][b.component % 3];
        }
        sample(m_fadeFrom, m_fadeFromTime, m_fadeValues.data());
        float w = m_fadeDuration > 0 ? Clamp01(m_fadeElapsed / m_fadeDuration) : 1.0f;
        for (size_t i = 0; i < m_bindings.size(); ++i) {
            float a = m_fadeValues[i], b = m_values[i];
            bool angle = m_bindings[i].component / 3 == 1;
            // Angles are not mixed as plain numbers: halfway between 350 and 10 degrees a plain
            // mix would give 180, the opposite direction.
            m_values[i] = angle ? a + DeltaAngle(a, b) * w : LerpF(a, b, w);
        }
    }
    // Bindings were made target by target, so each target's components are contiguous.
    size_t i = 0;
    while (i < m_bindings.size()) {
        int target = m_bindings[i].target;
        Target& t = m_targets[size_t(target)];
        // The setters take whole vectors, so axes without a binding are filled from the rest pose.
        Vec3 pose[3] = {t.rest[0], t.rest[1], t.rest[2]};
        for (; i < m_bindings.size() && m_bindings[i].target == target; ++i)
            pose[m_bindings[i].component / 3][m_bindings[i].component % 3] = m_values[i];
        GameObject* go = t.object.get();
        // The inner loop has already moved past this target's bindings, so a part that no longer
        // exists can be skipped without stalling the outer loop.
        if (!go) continue;
        Transform& tr = go->transform();
        // The mask has one bit per component: EulerY is bit 4 and falls in the rotation group. A
        // vector with no animated axis is not written, which leaves it to other code.
        if (t.mask & 0b000000111) tr.setLocalPosition(pose[0]);
        if (t.mask & 0b000111000) tr.setLocalEulerAngles(pose[1]);
        if (t.mask & 0b111000000) tr.setLocalScale(pose[2]);
    }
}

// Clip time as sampled: wrapped for loops, held at the end otherwise.
static float ClipTime(const AnimationClip& clip, float time)
{
    float len = clip.length;
    // Returning early avoids std::fmod with a zero length, which would give NaN.
    if (len <= 0) return 0;
    float t = clip.loop ? std::fmod(time, len) : std::min(time, len);
    return t < 0 ? t + len : t;
}

void Animator::applySkeletalPose()
{
    const AnimationClip* clip = m_bound->states[size_t(m_state)].clip.get();
    const SkeletalAnimation* cur = clip ? clip->skeletal.get() : nullptr;
    if (!cur) return; // a state without a skeletal clip holds the last pose
    cur->Sample(ClipTime(*clip, m_time), m_skelPose);
    const AnimationClip* from = m_fadeFrom >= 0 ? m_bound->states[size_t(m_fadeFrom)].clip.get() : nullptr;
    // Poses can be blended only joint by joint. If the outgoing state has no skeletal clip or a
    // different joint count, the new pose shows at once.
    if (from && from->skeletal && from->skeletal->rest.size() == cur->rest.size()) {
        from->skeletal->Sample(ClipTime(*from, m_fadeFromTime), m_skelFade);
        float w = m_fadeDuration > 0 ? Clamp01(m_fadeElapsed / m_fadeDuration) : 1.0f;
        BlendPoses(m_skelFade, m_skelPose, w, m_skelPose);
    }
    // The version changes only when a pose was written; the early return above leaves it as it
    // was.
    ++m_poseVersion;
}

void Animator::Step(float dt)
{
    // One frame of animation in a fixed order: bind if needed, choose the state, advance time,
    // write the poses, then call event receivers. Receivers thus see the pose of this frame.
    if (!ensureBound()) return;
    if (m_needsReset) reset();
    if (m_stateCurveBinding.empty()) bind();
    evaluateTransitions();

    // Taken after the transitions, so a state entered in this step starts at 0 and its events at
    // time 0 are included.
    float t0 = m_time;
    m_time += dt * stateSpeed(m_state);
    collectEvents(m_state, t0, m_time);
    if (m_fadeFrom >= 0) {
        // During a fade the outgoing clip plays on at its own speed, but its events are not
        // collected. The fade itself runs on plain dt, untouched by state speeds.
        m_fadeFromTime += dt * stateSpeed(m_fadeFrom);
        m_fadeElapsed += dt;
        // Ending the fade before the pose is applied makes the last step show the new state alone.
        // A 0.25-second fade with steps of 0.1 ends in the third.
        if (m_fadeElapsed >= m_fadeDuration) m_fadeFrom = -1;
    }
    applyPose();
    applySkeletalPose();

    if (m_pendingEvents.empty()) return;
    // Receivers may change this animator (set triggers, swap its controller): copy the events out first.
    struct Call {
        std::string function;
        MethodArg arg;
    };
    std::vector<Call> calls;
    for (const AnimationEvent* e : m_pendingEvents) calls.push_back({e->function, e->arg});
    // Cleared before any call goes out, because the pointers lead into a clip that a receiver may
    // cause to be replaced.
    m_pendingEvents.clear();
    std::string clipName = m_bound->states[size_t(m_state)].clip ? m_bound->states[size_t(m_state)].clip->name : "";
    for (const Call& call : calls) {
        std::vector<Component*> receivers;
        // A receiver may add components, which could invalidate an iteration over the live list,
        // so the calls go through a copy.
        for (auto& c : gameObject().components()) receivers.push_back(c.get());
        bool received = false;
        for (Component* c : receivers) {
            if (c->destroyRequested()) continue;
            const ComponentType* type = ComponentRegistry::Get().TypeOf(*c);
            if (!type) continue;
            auto m = type->methods.find(call.function);
            if (m == type->methods.end()) continue;
            // Every component with a method of this name is called, not just the first.
            m->second(*c, call.arg);
            received = true;
        }
        if (!received)
            Log::Warning("Animator on " + gameObject().name + ": animation event '" + call.function + "' of clip " + clipName +
                         " has no receiver");
    }
}

void AnimatorSystem::OnUpdate(float dt)
{
    if (dt <= 0) return; // time scale 0: every pose stands still
    bool dead = false;
    // Stepping can run game code that enables further animators, so the loop goes by index and
    // reads the size afresh each time.
    for (size_t i = 0; i < m_animators.size(); ++i) {
        Animator* a = m_animators[i].get();
        if (!a) { dead = true; continue; }
        if (a->isActiveAndEnabled()) a->Step(dt);
    }
    // Entries whose animator is gone are removed after the loop, so that no index shifts while it
    // runs.
    if (dead) std::erase_if(m_animators, [](const Ref<Animator>& r) { return !r; });
}

void RegisterAnimComponents()
{
    RegisterAnimationClipLoader();
    RegisterAnimatorControllerLoader();
    RegisterComponent<Animator>("Animator");
}

void InstallAnim(Engine& engine)
{
    RegisterAnimationClipLoader(); // loaders are cheap to register again and survive cache clears
    RegisterAnimatorControllerLoader();
    // A second call renews the loaders but must not add another system, which would step animators
    // twice per frame.
    if (engine.GetSystem<AnimatorSystem>()) return;
    engine.AddSystem(std::make_unique<AnimatorSystem>(), 200);
    // Animators enabled before the system existed join it now.
    for (Animator* a : engine.FindObjectsOfType<Animator>(true))
        if (a->isActiveAndEnabled()) a->OnEnable();
}

} // namespace gh
