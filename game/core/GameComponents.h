// Registers the game's component types with the scene loader, by the names scenes use.
#pragma once

namespace game {
void RegisterGameComponents();
}
