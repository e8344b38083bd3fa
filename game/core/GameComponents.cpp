// The game's component types, by the names scene files use.
#include "GameComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "game/core/SaveManager.h"
#include "game/core/SceneLoader.h"
#include "game/core/Settings.h"
#include "game/enemy/Enemy.h"
#include "game/enemy/EnemySenses.h"
#include "game/player/CrosshairGUI.h"
#include "game/player/GrabObject.h"
#include "game/player/FirstPersonController.h"
#include "game/player/InputManager.h"
#include "game/player/PlayerManager.h"
#include "game/props/Door.h"
#include "game/props/PadLock.h"
#include "game/props/Randomize.h"
#include "game/services/MonetizationManager.h"
#include "game/ui/AudioManager.h"
#include "game/ui/FadingText.h"
#include "game/ui/FPSDisplay.h"
#include "game/ui/MenuStarter.h"
#include "game/ui/UI_GamePlay.h"

namespace game {

// Each string is the name a scene file uses for the type, so renaming a class must leave its
// string alone unless the scenes change with it. The headers of the higher folders are included in
// this .cpp and not in GameComponents.h, which keeps callers of this function from depending on
// them.
void RegisterGameComponents()
{
    gh::RegisterComponent<SaveManager>("SaveManager");
    // The type is nested in SceneLoader but goes by its bare name in scenes, so the string leaves
    // out the outer class. This and the entries for SaveManager, Settings and InputManager use the
    // same names as RegisterCoreComponents, so a name changed here must change there too.
    gh::RegisterComponent<SceneLoader::SceneLoaderMono>("SceneLoaderMono");
    gh::RegisterComponent<Settings>("Settings");
    gh::RegisterComponent<InputManager>("InputManager");
    gh::RegisterComponent<AudioManager>("AudioManager");
    gh::RegisterComponent<FadingText>("FadingText");
    gh::RegisterComponent<FPSDisplay>("FPSDisplay");
    gh::RegisterComponent<Enemy>("Enemy");
    gh::RegisterComponent<PlayerManager>("PlayerManager");
    gh::RegisterComponent<FirstPersonController>("FirstPersonController");
    gh::RegisterComponent<CrosshairGUI>("CrosshairGUI");
    // Interacting, like DynamicBody, Sway, Drawer and PadKey further on, has no header of its own
    // name among the includes; it arrives through one of the others.
    gh::RegisterComponent<Interacting>("Interacting");
    gh::RegisterComponent<GrabObject>("GrabObject");
    gh::RegisterComponent<DynamicBody>("DynamicBody");
    gh::RegisterComponent<Sway>("Sway");
    gh::RegisterComponent<Randomize>("Randomize");
    gh::RegisterComponent<Door>("Door");
    gh::RegisterComponent<Drawer>("Drawer");
    gh::RegisterComponent<DoorsKey>("DoorsKey");
    gh::RegisterComponent<EnemyTarget>("EnemyTarget");
    gh::RegisterComponent<EnemyDoor>("EnemyDoor");
    gh::RegisterComponent<CCTV_Trigger>("CCTV_Trigger");
    gh::RegisterComponent<PadLock>("PadLock");
    gh::RegisterComponent<PadKey>("PadKey");
    gh::RegisterComponent<MenuStarter>("MenuStarter");
    gh::RegisterComponent<UI_GamePlay>("UI_GamePlay");
    gh::RegisterComponent<PlayerDeath>("PlayerDeath");
    gh::RegisterComponent<MonetizationManager>("MonetizationManager");
}

} // namespace game
