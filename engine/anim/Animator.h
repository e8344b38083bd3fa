// The Animator component: parameters (float, int, bool, trigger) that game code
// sets, a state machine from its controller that picks a clip, crossfades
// between states, and writes the clip's curves to the rig's child transforms.
// It steps in the animation system's update on game time (still at time scale 0).
// Disabling the component freezes the pose; re-enabling it (or re-activating its
// object) starts again from the default state, as a freshly bound rig does.
#pragma once

#include <string>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Component.h"
#include "engine/core/EngineSystem.h"

namespace gh {

class Engine;

class Animator : public Component {
public:
    ControllerRef controller;
    float speed = 1;                 // multiplies every state's speed
    bool keepStateOnDisable = false; // true: re-enabling continues where it stopped

    static void Fields(auto& f)
    {
        f("controller", &Animator::controller);
        f("speed", &Animator::speed);
        f("keepStateOnDisable", &Animator::keepStateOnDisable);
    }

    void OnEnable();
    void OnDisable();

    // Unknown names log a warning and do nothing (getters read 0 / false).
    void SetFloat(const std::string& name, float v);
    void SetInteger(const std::string& name, int v);
    void SetBool(const std::string& name, bool v);
    void SetTrigger(const std::string& name); // stays set until a transition uses it
    void ResetTrigger(const std::string& name);
    float GetFloat(const std::string& name);
    int GetInteger(const std::string& name);
    bool GetBool(const std::string& name);
    bool HasParameter(const std::string& name);

    // Jumps to a state at once, from its start (normalised time t).
    void Play(const std::string& state, float normalizedTime = 0);
    void CrossFade(const std::string& state, float seconds);
    std::string GetCurrentStateName();
    bool IsInState(const std::string& state) { return GetCurrentStateName() == state; }
    float GetCurrentStateNormalizedTime(); // passes completed plus the fraction of this one
    bool IsInTransition() const { return m_fadeFrom >= 0; }

    // One step of dt game seconds (the animation system calls it).
    void Step(float dt);

    // The skeleton's pose from the current state's skeletal clip (crossfaded with
    // the state fading out), one entry per node of the clip's model; empty when no
    // skeletal clip has played. poseVersion() changes whenever the pose does.
    const std::vector<NodePose>& skeletalPose() const { return m_skelPose; }
    uint32_t poseVersion() const { return m_poseVersion; }

private:
    struct Param {
        AnimParamType type = AnimParamType::Float;
        float value = 0;
    };
    struct Binding {          // one animated component of one part
        int target = 0;       // index into m_targets
        int component = 0;    // AnimProperty
    };
    struct Target {
        Ref<GameObject> object;
        Vec3 rest[3];         // position, euler, scale at bind time
        uint16_t mask = 0;    // animated components
    };

    bool ensureBound();
    void bind();
    void reset();
    int param(const std::string& name, AnimParamType want, const char* what);
    bool conditionsHold(const AnimTransition& t) const;
    void evaluateTransitions();
    void startState(int state, float fade);
    float stateSpeed(int state) const;
    void sample(int state, float time, float* out) const;
    void collectEvents(int state, float t0, float t1);
    void applyPose();
    void applySkeletalPose();

    const AnimatorController* m_bound = nullptr;
    std::vector<Param> m_params;
    std::vector<Target> m_targets;
    std::vector<Binding> m_bindings;
    std::vector<std::vector<int>> m_stateCurveBinding; // per state, per clip curve: binding index or -1
    std::vector<float> m_values, m_fadeValues;
    int m_state = 0;
    float m_time = 0;     // seconds into the state (unwrapped)
    int m_fadeFrom = -1;  // the state fading out, or -1
    float m_fadeFromTime = 0;
    float m_fadeElapsed = 0, m_fadeDuration = 0;
    bool m_needsReset = false;
    std::vector<const AnimationEvent*> m_pendingEvents;
    std::vector<NodePose> m_skelPose, m_skelFade;
    uint32_t m_poseVersion = 0;
    bool m_registered = false;
};

// Steps every enabled animator once per frame with game time.
class AnimatorSystem : public EngineSystem {
public:
    void OnUpdate(float dt) override;
    void Add(Animator* a) { m_animators.push_back(a); }

private:
    std::vector<Ref<Animator>> m_animators;
};

// Registers "Animator" with the component registry and the clip and controller loaders; once per process.
void RegisterAnimComponents();
// Installs the animation system (order 200) into the engine; safe to call again.
void InstallAnim(Engine& engine);

} // namespace gh
