// The sound player, messages, the frame-time overlay and the menus.
#include "UiComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "game/ui/AudioManager.h"
#include "game/ui/CaptionDisplay.h"
#include "game/ui/FadingText.h"
#include "game/ui/FPSDisplay.h"
#include "game/ui/OptionsMenu.h"
#include "game/ui/RateAndShare.h"
#include "game/ui/UI_GamePlay.h"
#include "game/ui/UI_MainMenu.h"

namespace game {

// Fills the caller's registry, tying each class to the string that scenes know it by. A new
// component needs its header included above and a line here. When a class is renamed, its string
// has to stay as the scenes spell it, or their entries no longer match.
void RegisterUiComponents(gh::ComponentRegistry& registry)
{
    gh::RegisterComponent<AudioManager>("AudioManager", registry);
    gh::RegisterComponent<FadingText>("FadingText", registry);
    gh::RegisterComponent<FPSDisplay>("FPSDisplay", registry);
    gh::RegisterComponent<RateAndShare>("RateAndShare", registry);
    gh::RegisterComponent<UI_GamePlay>("UI_GamePlay", registry);
    gh::RegisterComponent<OptionsMenu>("OptionsMenu", registry);
    gh::RegisterComponent<CaptionDisplay>("CaptionDisplay", registry);
    gh::RegisterComponent<UI_MainMenu>("UI_MainMenu", registry);
}

} // namespace game
