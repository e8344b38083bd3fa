// The controller, the crosshair, carrying and the player's fate.
#include "PlayerComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "game/player/Bullet.h"
#include "game/player/CrosshairGUI.h"
#include "game/player/FirstPersonController.h"
#include "game/player/GrabObject.h"
#include "game/player/PlayerManager.h"
#include "game/player/StressLayers.h"
#include "game/player/Weapon.h"

namespace game {

// Ties the player's component classes to string keys in the registry it is given, one call per
// class, and keeps no state of its own. The key is a separate literal from the class name, so a
// class can be renamed freely while its string must stay as the scenes spell it.
void RegisterPlayerComponents(gh::ComponentRegistry& registry)
{
    gh::RegisterComponent<PlayerManager>("PlayerManager", registry);
    gh::RegisterComponent<FirstPersonController>("FirstPersonController", registry);
    gh::RegisterComponent<CrosshairGUI>("CrosshairGUI", registry);
    gh::RegisterComponent<Interacting>("Interacting", registry);
    gh::RegisterComponent<GrabObject>("GrabObject", registry);
    gh::RegisterComponent<DynamicBody>("DynamicBody", registry);
    gh::RegisterComponent<Sway>("Sway", registry);
    // Declared in PlayerManager.h with no fields; registered so that a scene naming it still finds
    // a type.
    gh::RegisterComponent<PlayerDeath>("PlayerDeath", registry);
    gh::RegisterComponent<Weapon>("Weapon", registry);
    gh::RegisterComponent<StressLayers>("StressLayers", registry);
    gh::RegisterComponent<Bullet>("Bullet", registry);
}

} // namespace game
