// Doors, drawers, keys, the padlock, the puzzles and start-up placement.
#include "PropsComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "game/props/AmbientSounds.h"
#include "game/props/BrokenGlass.h"
#include "game/props/Coin.h"
#include "game/props/ElectricHandle.h"
#include "game/props/Fan.h"
#include "game/props/Hammer.h"
#include "game/props/HidingPlace.h"
#include "game/props/ItemSafetyNet.h"
#include "game/props/KeyPad.h"
#include "game/props/LightFlicker.h"
#include "game/props/PaperPass.h"
#include "game/props/Rod.h"
#include "game/props/SimpleDoorTrigger.h"
#include "game/props/Soda.h"
#include "game/props/SodaMachine.h"
#include "game/props/Door.h"
#include "game/props/KeySymbol.h"
#include "game/props/PadLock.h"
#include "game/props/Randomize.h"

namespace game {

// Binds each component class of the props to a text name by one RegisterComponent call per type,
// all on the registry the caller passes in. The function keeps no state of its own and creates no
// components. The class is the template argument and the name a separate string, so renaming a
// class in C++ leaves its string, and the scenes that use it, as they were.
void RegisterPropsComponents(gh::ComponentRegistry& registry)
{
    gh::RegisterComponent<AmbientSounds>("AmbientSounds", registry);
    // Randomizer, the element type of this component's list, has no entry because it is a plain
    // struct with its own Fields, not a gh::Component.
    gh::RegisterComponent<Randomize>("Randomize", registry);
    gh::RegisterComponent<Door>("Door", registry);
    gh::RegisterComponent<Drawer>("Drawer", registry);
    gh::RegisterComponent<DoorsKey>("DoorsKey", registry);
    gh::RegisterComponent<PadLock>("PadLock", registry);
    // The names in gh::EnumNames for keyType follow the enum's values: index 2 is "Blue", as
    // KeyType::Blue is 2. A new colour needs its name at the matching index.
    gh::RegisterComponent<PadKey>("PadKey", registry);
    gh::RegisterComponent<KeySymbol>("KeySymbol", registry);
    gh::RegisterComponent<BrokenGlass>("BrokenGlass", registry);
    gh::RegisterComponent<Coin>("Coin", registry);
    gh::RegisterComponent<ElectricHandle>("ElectricHandle", registry);
    gh::RegisterComponent<Fan>("Fan", registry);
    gh::RegisterComponent<Hammer>("Hammer", registry);
    gh::RegisterComponent<HidingPlace>("HidingPlace", registry);
    gh::RegisterComponent<ItemSafetyNet>("ItemSafetyNet", registry);
    // Not to be confused with PadKey above: KeyPad takes the typed code, PadKey is the coloured
    // key. Both are components, so swapped strings would still compile.
    gh::RegisterComponent<KeyPad>("KeyPad", registry);
    gh::RegisterComponent<LightFlicker>("LightFlicker", registry);
    gh::RegisterComponent<PaperPass>("PaperPass", registry);
    gh::RegisterComponent<Rod>("Rod", registry);
    gh::RegisterComponent<SimpleDoorTrigger>("SimpleDoorTrigger", registry);
    gh::RegisterComponent<Soda>("Soda", registry);
    gh::RegisterComponent<SodaMachine>("SodaMachine", registry);
}

} // namespace game
