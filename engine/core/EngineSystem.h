// An engine module that runs at the frame's moments (physics, audio, tweens,
// animation, navigation, rendering, input). Systems run in ascending order.
#pragma once

namespace gh {

struct SceneInfo;
class GameObject;

class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void OnFrameBegin() {}           // before any component moment: input, window events
    virtual void OnFixedStep(float) {}       // after the components' FixedUpdate, once per physics step
    virtual void OnUpdate(float) {}          // after Update and the routines' frame waits
    virtual void OnLateUpdate(float) {}      // after LateUpdate
    virtual void OnRender() {}               // drawing the scene, before the GUI pass
    virtual void OnGUIBegin() {}             // around the components' OnGUI
    virtual void OnGUIEnd() {}
    virtual void OnFrameEnd() {}             // after the destruction sweep
    virtual void OnFocus(bool) {}
};

} // namespace gh
