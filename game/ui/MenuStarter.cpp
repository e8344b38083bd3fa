// Starting the game from the menu scene.
#include "MenuStarter.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/Time.h"
#include "engine/platform/Platform.h"
#include "engine/tween/Tween.h"
#include "game/core/Names.h"
#include "game/core/SceneLoader.h"
#include "game/ui/AudioManager.h"

namespace game {

// Undoes the paused state a game may leave behind, starts the menu music, and on Play loads the
// scene whose index follows the menu's, so the scene order matters.
void MenuStarter::Start()
{
    // A game left from its pause menu arrives here paused.
    gh::Time::setTimeScale(1);
    gh::AudioListener::settings().pause = false;
    // Leaving relative mode gives the player a free pointer for the menu.
    gh::Platform::SetRelativeMouseMode(false);
    if (AudioManager* a = AudioManager::Instance()) {
        a->StopAllSounds();
        a->StopSound(sounds::GameTheme);
        a->PlaySound(sounds::MainMenu);
    }
}

void MenuStarter::Play()
{
    SceneLoader::LoadAsyncLevel(SceneLoader::GetCurrentSceneIndex() + 1, nullptr, [] {
        AudioManager* a = AudioManager::Instance();
        Sound* s = a ? a->getSound(sounds::MainMenu) : nullptr;
        if (!s || !s->source) return;
        gh::Ref<gh::AudioSource> src = s->source;
        // Fades from the present volume and touches only the source; the sound's configured volume
        // stays, so a later PlaySound is loud again.
        gh::Tween::Value(src->volume, 0.0f, 2.5f, [src](float v) {
            if (gh::AudioSource* x = src.get()) x->volume = v;
        });
    });
}

} // namespace game
