// Registers the component types of game/core with the scene loader, by the names scenes use.
#pragma once

namespace gh { class ComponentRegistry; }

namespace game {
void RegisterCoreComponents(gh::ComponentRegistry& registry);
}
