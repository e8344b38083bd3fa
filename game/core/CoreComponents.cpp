// The settings store, the settings controls, the input facade, the player's options and the scene loader's runner.
#include "CoreComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "game/core/InputManager.h"
#include "game/core/OptionsManager.h"
#include "game/core/SaveManager.h"
#include "game/core/SceneLoader.h"
#include "game/core/Settings.h"

namespace game {

void RegisterCoreComponents(gh::ComponentRegistry& registry)
{
    gh::RegisterComponent<SaveManager>("SaveManager", registry);
    gh::RegisterComponent<SceneLoader::SceneLoaderMono>("SceneLoaderMono", registry);
    gh::RegisterComponent<Settings>("Settings", registry);
    gh::RegisterComponent<InputManager>("InputManager", registry);
    gh::RegisterComponent<OptionsManager>("OptionsManager", registry);
}

} // namespace game
