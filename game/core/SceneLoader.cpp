// Scene switching for the menus.
#include "SceneLoader.h"

#include "engine/core/Log.h"
#include "engine/scene/SceneManager.h"

namespace game {

// Wraps the engine's scene manager for the menus. The instant calls pass straight through, while
// both asynchronous ones first make sure a runner exists and then start one shared routine on it,
// a scene name being turned into its build index beforehand. That routine polls the load once a
// frame, feeds the slider and holds the new scene back until the action has run.
void SceneLoader::Init()
{
    if (SceneLoaderInstance) return;
    gh::GameObject* go = gh::Engine::Get().CreateGameObject("Scene Loader");
    SceneLoaderInstance = go->AddComponent<SceneLoaderMono>();
}

void SceneLoader::LoadInstantLevel(int sceneIndex) { gh::SceneManager::LoadScene(sceneIndex); }

void SceneLoader::LoadInstantLevel(const std::string& sceneName) { gh::SceneManager::LoadScene(sceneName); }

std::string SceneLoader::GetCurrentSceneName()
{
    gh::SceneInfo* s = gh::SceneManager::GetActiveScene();
    return s ? s->name : std::string();
}

int SceneLoader::GetCurrentSceneIndex()
{
    gh::SceneInfo* s = gh::SceneManager::GetActiveScene();
    return s ? s->buildIndex : -1;
}

void SceneLoader::LoadAsyncLevel(int sceneIndex, gh::Ref<gh::Slider> slider, std::function<void()> onProgressComplete)
{
    Init();
    SceneLoaderInstance->StartRoutine(LoadAsyncScene(sceneIndex, slider, std::move(onProgressComplete)));
}

void SceneLoader::LoadAsyncLevel(const std::string& sceneName, gh::Ref<gh::Slider> slider,
                                 std::function<void()> onProgressComplete)
{
    Init();
    int index = SceneIndexFromName(sceneName);
    if (index < 0) return; // warned; no load, the slider and the action are left alone
    SceneLoaderInstance->StartRoutine(LoadAsyncScene(index, slider, std::move(onProgressComplete)));
}

gh::Routine SceneLoader::LoadAsyncScene(int sceneIndex, gh::Ref<gh::Slider> slider, std::function<void()> onProgressComplete)
{
    auto op = gh::SceneManager::LoadSceneAsync(sceneIndex);
    op->allowSceneActivation = false;
    // Frame by frame, not by game time: loads started from the pause menu complete.
    for (;;) {
        if (op->isDone) co_return;
        // Progress of 0.9 counts as fully loaded: 0.45 shows as 0.5, and 0.9 or more is clamped to
        // exactly 1, the value the test below waits for.
        float progress = gh::Clamp01(op->progress / 0.9f);
        // The slider is looked up again each frame, so a load without one, or whose slider has
        // gone, still completes.
        if (gh::Slider* s = slider.get()) s->SetValue(progress);
        if (progress == 1.0f) {
            if (onProgressComplete) onProgressComplete();
            op->allowSceneActivation = true;
            co_return;
        }
        co_await gh::NextFrame{};
    }
}

int SceneLoader::SceneIndexFromName(const std::string& sceneName)
{
    int index = gh::SceneManager::BuildIndexByName(sceneName);
    // The negative index is still returned; the by-name LoadAsyncLevel relies on it to stop before
    // a routine starts.
    if (index < 0) gh::Log::Warning("Incorrect Scene : \"" + sceneName + "\"");
    return index;
}

std::string SceneLoader::NameFromIndex(int BuildIndex)
{
    // Outside the build list there is no path, and so no name.
    return gh::SceneManager::NameOfPath(gh::SceneManager::GetScenePathByBuildIndex(BuildIndex));
}

} // namespace game
