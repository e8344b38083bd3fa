// Switches between the scenes of the build, at once or asynchronously behind
// an optional progress bar, with an optional action run once the new scene is
// loaded and just before it is shown. The loading routine runs on a runner
// object, "Scene Loader", made on demand in the active scene.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/ui/Slider.h"

namespace game {

class SceneLoader {
public:
    // Hosts the loading routines; no fields, no behaviour of its own.
    class SceneLoaderMono : public gh::Component {
    public:
        static void Fields(auto&) {}
    };

    static inline gh::Ref<SceneLoaderMono> SceneLoaderInstance;

    static void Init();
    static void LoadInstantLevel(int sceneIndex);
    static void LoadInstantLevel(const std::string& sceneName);
    static std::string GetCurrentSceneName();
    static int GetCurrentSceneIndex();
    static void LoadAsyncLevel(int sceneIndex, gh::Ref<gh::Slider> slider, std::function<void()> onProgressComplete);
    static void LoadAsyncLevel(const std::string& sceneName, gh::Ref<gh::Slider> slider,
                               std::function<void()> onProgressComplete);
    static gh::Routine LoadAsyncScene(int sceneIndex, gh::Ref<gh::Slider> slider, std::function<void()> onProgressComplete);
    static int SceneIndexFromName(const std::string& sceneName);
    static std::string NameFromIndex(int BuildIndex);

    SceneLoader() = delete;
};

} // namespace game
