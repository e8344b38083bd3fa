// The test fixture's world: a fresh engine set up like the game, scenes loaded
// from files or strings, objects built by hand, frames and physics steps
// stepped at a fixed rate, input injected, and the log read back.
#pragma once

#include <memory>
#include <string>

#include "app/Runtime.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/scene/SceneBuilder.h"
#include "engine/scene/SceneManager.h"

namespace grimhold::test {

// A hidden window with a real GL context through SDL's offscreen driver (EGL, no display
// needed), for the GL tests and the render bench. Platform::Shutdown closes it.
gh::Status OpenOffscreenWindow(int width, int height, const std::string& title, const std::string& version = "");

class TestWorld {
public:
    explicit TestWorld(RuntimeOptions options = {});
    ~TestWorld();

    gh::Engine& engine() { return *m_engine; }
    gh::LogCapture& log() { return m_log; }

    // Loads a scene from JSON text; fails the calling test on error.
    gh::Status LoadSceneText(const std::string& json, const std::string& name = "test");
    gh::Status LoadSceneFile(const std::string& path);
    gh::Status LoadBuildScene(int index);

    gh::GameObject* Create(const std::string& name = "GameObject") { return m_engine->CreateGameObject(name); }
    gh::GameObject* Find(const std::string& name) const;

    // One frame of 1/60 s (or dt), as the headless runner steps.
    void Step(float dt = 1.0f / 60.0f);
    void StepFrames(int n, float dt = 1.0f / 60.0f);
    // Steps frames until `seconds` of real frame time passed.
    void StepSeconds(float seconds, float dt = 1.0f / 60.0f);

    // Input as the touch layer or a key would give it, applied from the next frame on.
    void HoldKey(gh::KeyCode k, bool held = true) { gh::Input::SetKey(k, held); }

private:
    gh::LogCapture m_log;
    std::unique_ptr<gh::Engine> m_engine;
};

} // namespace grimhold::test
