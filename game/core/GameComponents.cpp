// The game's component types, by the names scene files use.
#include "GameComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "game/core/SaveManager.h"
#include "game/core/SceneLoader.h"

namespace game {

void RegisterGameComponents()
{
    gh::RegisterComponent<SaveManager>("SaveManager");
    gh::RegisterComponent<SceneLoader::SceneLoaderMono>("SceneLoaderMono");
}

} // namespace game
