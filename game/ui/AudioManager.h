// The named sound player: music and stings by name ("MainMenu", "GameTheme",
// "ChasePlayer", "KillPlayer", "Thunder"). Each sound gets its own audio
// source on a child object when the manager is created; any part can then
// play, stop, fade or query a sound by its name. Each sound plays on a bus of
// the mix (its group, else mainMixer), where the game's mix sets its level.
#pragma once

#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/Fields.h"
#include "game/core/Singleton.h"

namespace game {

struct Sound {
    std::string name;                   // set on creation to the clip's asset name
    gh::AssetRef<gh::AudioClip> clip;
    float volume = 1;                   // 0..1; every play restores it
    bool loop = false;
    bool ignoreListnerPause = false;    // keeps playing while the listener is paused
    gh::Ref<gh::AudioSource> source;    // made on creation, owned by the manager
    std::string caption;                // shown when captions are on and the sound is heard starting; "" none
    std::string group;                  // the mix's bus for this sound ("Theme", "Chase", "Stings"); "" the manager's mainMixer
    int rampTweenID = 0;                // the sound's running Ramp, which a new Ramp replaces

    static void Fields(auto& f)
    {
        f("clip", &Sound::clip);
        f("group", &Sound::group);
        f("volume", &Sound::volume);
        f("loop", &Sound::loop);
        f("ignoreListnerPause", &Sound::ignoreListnerPause);
        f("caption", &Sound::caption);
    }
};

class AudioManager : public Singleton<AudioManager> {
public:
    std::string mainMixer = "Music";    // the mixer group every sound plays through
    std::vector<Sound> sounds;

    void Awake();

    void PlaySound(const std::string& name);
    void PlaySound(const std::string& name, bool stopCurrentPlaying);
    void StopSound(const std::string& name);
    void StopAllSounds();
    void FadeSound(const std::string& name, bool fadeIn, float duration);
    void MuteBG(bool mute);
    bool isPlaying(const std::string& name);
    Sound* getSound(const std::string& name);
    // A volume ramp of its own, from the source's current volume to `volume` over `duration`
    // seconds, stopping the sound at the end when `stopAtEnd`: for beds that come and go
    // (the blackout's) without touching the fade that PlaySound(name, true) cancels.
    void Ramp(const std::string& name, float volume, float duration, bool stopAtEnd);
    int lastFadeTween() const { return fadeTweenID; }

    static void Fields(auto& f)
    {
        f("mainMixer", &AudioManager::mainMixer);
        f("sounds", &AudioManager::sounds);
    }
    static void Methods(auto& m) { m("MuteBG", &AudioManager::MuteBG); }

private:
    int fadeTweenID = 0;
};

} // namespace game
