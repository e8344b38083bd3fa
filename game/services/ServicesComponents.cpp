// The ad facade with its identifiers and adapters, the monetization record and its keeper, the remote values.
#include "ServicesComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "game/services/AdUnitID.h"
#include "game/services/GameData.h"
#include "game/services/KestroMonetization.h"
#include "game/services/MonetizationManager.h"
#include "game/services/OstrelMonetization.h"
#include "game/services/PersistentDataManager.h"
#include "game/services/RemoteConfigManager.h"

namespace game {

// Binds each component type to a name string and then installs the loader for the GameData asset.
// The strings are what scenes refer to, so renaming a class is harmless while changing its string
// is not.
void RegisterServicesComponents(gh::ComponentRegistry& registry)
{
    gh::RegisterComponent<MonetizationManager>("MonetizationManager", registry);
    gh::RegisterComponent<AdUnitID>("AdUnitID", registry);
    gh::RegisterComponent<KestroMonetization>("KestroMonetization", registry);
    gh::RegisterComponent<OstrelMonetization>("OstrelMonetization", registry);
    gh::RegisterComponent<PersistentDataManager>("PersistentDataManager", registry);
    gh::RegisterComponent<RemoteConfigManager>("RemoteConfigManager", registry);
    // GameData is fetched through gh::Assets and is no component, so it is registered by its own
    // function.
    RegisterGameDataLoader();
}

} // namespace game
