// Registers the component types of game/player with the scene loader, by the names scenes use.
#pragma once

namespace gh { class ComponentRegistry; }

namespace game {
void RegisterPlayerComponents(gh::ComponentRegistry& registry);
}
