// Registers the component types of game/props with the scene loader, by the names scenes use.
#pragma once

namespace gh { class ComponentRegistry; }

namespace game {
void RegisterPropsComponents(gh::ComponentRegistry& registry);
}
