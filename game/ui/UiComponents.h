// Registers the component types of game/ui with the scene loader, by the names scenes use.
#pragma once

namespace gh { class ComponentRegistry; }

namespace game {
void RegisterUiComponents(gh::ComponentRegistry& registry);
}
