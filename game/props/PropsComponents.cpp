// Doors, drawers, keys, the padlock and start-up placement.
#include "PropsComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "game/props/BrokenGlass.h"
#include "game/props/Door.h"
#include "game/props/KeySymbol.h"
#include "game/props/PadLock.h"
#include "game/props/Randomize.h"

namespace game {

void RegisterPropsComponents(gh::ComponentRegistry& registry)
{
    gh::RegisterComponent<Randomize>("Randomize", registry);
    gh::RegisterComponent<Door>("Door", registry);
    gh::RegisterComponent<Drawer>("Drawer", registry);
    gh::RegisterComponent<DoorsKey>("DoorsKey", registry);
    gh::RegisterComponent<PadLock>("PadLock", registry);
    gh::RegisterComponent<PadKey>("PadKey", registry);
    gh::RegisterComponent<KeySymbol>("KeySymbol", registry);
    gh::RegisterComponent<BrokenGlass>("BrokenGlass", registry);
}

} // namespace game
