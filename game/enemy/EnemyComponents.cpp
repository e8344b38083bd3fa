// The enemy and its senses in the world.
#include "EnemyComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "game/enemy/Enemy.h"
#include "game/enemy/EnemySenses.h"

namespace game {

void RegisterEnemyComponents(gh::ComponentRegistry& registry)
{
    gh::RegisterComponent<Enemy>("Enemy", registry);
    gh::RegisterComponent<EnemyTarget>("EnemyTarget", registry);
    gh::RegisterComponent<EnemyDoor>("EnemyDoor", registry);
    gh::RegisterComponent<CCTV_Trigger>("CCTV_Trigger", registry);
}

} // namespace game
