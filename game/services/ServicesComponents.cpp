// The ad facade.
#include "ServicesComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "game/services/MonetizationManager.h"

namespace game {

void RegisterServicesComponents(gh::ComponentRegistry& registry)
{
    gh::RegisterComponent<MonetizationManager>("MonetizationManager", registry);
}

} // namespace game
