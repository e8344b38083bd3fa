// Registers the component types of game/enemy with the scene loader, by the names scenes use.
#pragma once

namespace gh { class ComponentRegistry; }

namespace game {
void RegisterEnemyComponents(gh::ComponentRegistry& registry);
}
