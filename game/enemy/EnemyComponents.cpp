// The enemy and its senses in the world.
#include "EnemyComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "game/enemy/CollectEye.h"
#include "game/enemy/Enemy.h"
#include "game/enemy/EnemySenses.h"
#include "game/enemy/EyeFunction.h"

namespace game {

// Binds six component types to the name strings that scenes refer to them by. Changing a string
// breaks the scenes that use it, while a new component type of this folder needs its own line
// here.
void RegisterEnemyComponents(gh::ComponentRegistry& registry)
{
    gh::RegisterComponent<Enemy>("Enemy", registry);
    gh::RegisterComponent<EnemyTarget>("EnemyTarget", registry);
    gh::RegisterComponent<EnemyDoor>("EnemyDoor", registry);
    gh::RegisterComponent<CCTV_Trigger>("CCTV_Trigger", registry);
    gh::RegisterComponent<EyeFunction>("EyeFunction", registry);
    gh::RegisterComponent<CollectEye>("CollectEye", registry);
}

} // namespace game
