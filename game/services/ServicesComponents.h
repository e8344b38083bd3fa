// Registers the component types of game/services with the scene loader, by the names scenes use.
#pragma once

namespace gh { class ComponentRegistry; }

namespace game {
void RegisterServicesComponents(gh::ComponentRegistry& registry);
}
