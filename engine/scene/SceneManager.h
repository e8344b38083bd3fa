// Scenes by build index or name: the build list (index 0 the menu, 1 the game),
// immediate loads, and asynchronous loads whose progress rises to 0.9 while
// the data is read and whose activation waits until it is allowed. A scene
// change replaces every loaded object except those marked to survive.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Result.h"

namespace gh {

struct AsyncOperation {
    float progress = 0;                // 0..0.9 while reading, 1 once activated
    bool isDone = false;
    bool allowSceneActivation = true;
    std::string error;                 // set when the scene could not be loaded
    // What each stage cost, measured as it ran: reading the file, parsing it, and building the
    // scene (its objects, components and first moments, in the one frame of activation).
    double readSeconds = 0, parseSeconds = 0, buildSeconds = 0;
    // And the scene's first frame after it (its Starts, first updates and first drawing), set at
    // the end of that frame.
    double firstFrameSeconds = 0;
};

class SceneManager {
public:
    // Scene files of the build, in order.
    static void SetBuildList(std::vector<std::string> paths);
    static const std::vector<std::string>& buildList();
    static int sceneCountInBuildSettings();
    static std::string GetScenePathByBuildIndex(int index);   // empty outside the list
    // The file name without folders and extension.
    static std::string NameOfPath(const std::string& path);
    static int BuildIndexByName(const std::string& name);       // -1 when not in the list

    static SceneInfo* GetActiveScene();

    // Replaces the loaded scenes at once (start-up, tests, the headless runner).
    static Status LoadSceneNow(int buildIndex);
    static Status LoadSceneFileNow(const std::string& path, int buildIndex = -1);
    // The engine's immediate load: takes effect at the end of this frame.
    static void LoadScene(int buildIndex);
    static void LoadScene(const std::string& name);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);

    // Installs the per-frame worker and the template loader into the current engine.
    static void Install(Engine& engine);
};

} // namespace gh
