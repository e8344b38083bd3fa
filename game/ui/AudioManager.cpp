// Named sounds: creation of their sources, playback and fades.
#include "AudioManager.h"

#include "engine/tween/Tween.h"
#include "game/core/Names.h"

namespace game {

// Gives each sound that has a clip its own child object with an audio source, then plays, stops
// and fades sounds by clip name. Awake has to run first, because it sets the names and sources the
// other methods look up. Fades and ramps run as tweens on the source's volume and leave the
// sound's configured volume untouched. The manager remembers one fade, the latest, while each
// sound remembers its own ramp.
void AudioManager::Awake()
{
    RegisterInstance();
    // A duplicate builds its sources too; they go with its object at the end of the frame.
    for (size_t i = 0; i < sounds.size(); ++i) {
        Sound& s = sounds[i];
        if (!s.clip) {
            gh::Log::Warning(gh::Str("AudioManager on ", gameObject().name, ": sound ", i + 1, " of ", sounds.size(),
                                     " has no clip; skipped"));
            // The entry stays in the list without a source, which is why the methods below test
            // for one.
            continue;
        }
        gh::GameObject* holder = gh::Engine::Get().CreateGameObject(s.clip.name);
        holder->transform().SetParent(&transform(), false);
        gh::AudioSource* src = holder->AddComponent<gh::AudioSource>();
        src->playOnAwake = false;
        src->clip = s.clip;
        src->volume = s.volume;
        src->loop = s.loop;
        src->ignoreListenerPause = s.ignoreListnerPause;
        src->outputAudioMixerGroup = s.group.empty() ? mainMixer : s.group;
        src->caption = s.caption;
        s.source = src;
        // Lookups go by the clip's name, whatever name the entry had before.
        s.name = s.clip.name;
    }
}

// Returns the first match, so of two entries with the same clip only the first can be reached by
// name. The pointer leads into the list and must not be kept across a change to it.
Sound* AudioManager::getSound(const std::string& name)
{
    for (Sound& s : sounds)
        if (s.name == name) return &s;
    gh::Log::Warning("Sound :" + name + " is not found!");
    return nullptr;
}

void AudioManager::PlaySound(const std::string& name)
{
    Sound* s = getSound(name);
    if (!s || !s->source) return;
    // A fade or ramp may have left the source quiet: after a fade-out from 0.8 it stands at 0, and
    // this puts it back to 0.8.
    s->source->volume = s->volume;
    s->source->Play();
}

void AudioManager::PlaySound(const std::string& name, bool stopCurrentPlaying)
{
    // Cancelled before playing, otherwise a running fade-out would go on lowering the volume and
    // then stop the sound.
    if (stopCurrentPlaying && gh::Tween::IsTweening(fadeTweenID)) gh::Tween::Cancel(fadeTweenID);
    PlaySound(name);
}

void AudioManager::StopSound(const std::string& name)
{
    Sound* s = getSound(name);
    if (s && s->source) s->source->Stop();
}

void AudioManager::StopAllSounds()
{
    for (Sound& s : sounds)
        if (s.source) s.source->Stop();
}

// Moves between 0 and the configured volume, wherever the source's volume stands now. Fading in
// does not start playback; the sound has to be played separately.
void AudioManager::FadeSound(const std::string& name, bool fadeIn, float duration)
{
    Sound* s = getSound(name);
    if (!s) return;
    // The tween outlives this call, so it holds a reference it can test on each step rather than a
    // bare pointer.
    gh::Ref<gh::AudioSource> src = s->source;
    auto setVolume = [src](float v) {
        if (gh::AudioSource* a = src.get()) a->volume = v;
    };
    gh::TweenHandle h;
    if (fadeIn) {
        h = gh::Tween::Value(0.0f, s->volume, duration, setVolume);
    } else {
        h = gh::Tween::Value(s->volume, 0.0f, duration, setVolume).setOnComplete([src] {
            if (gh::AudioSource* a = src.get()) a->Stop();
        });
    }
    fadeTweenID = h.id;
}

void AudioManager::Ramp(const std::string& name, float volume, float duration, bool stopAtEnd)
{
    Sound* s = getSound(name);
    if (!s || !s->source) return;
    gh::Ref<gh::AudioSource> src = s->source;
    if (gh::Tween::IsTweening(s->rampTweenID)) gh::Tween::Cancel(s->rampTweenID); // its end (a stop) does not run
    // Starts from the present volume, so a ramp that replaces another at 0.5 continues from 0.5
    // without a jump.
    auto h = gh::Tween::Value(src->volume, volume, duration, [src](float v) {
        if (gh::AudioSource* a = src.get()) a->volume = v;
    });
    if (stopAtEnd)
        h.setOnComplete([src] {
            if (gh::AudioSource* a = src.get()) a->Stop();
        });
    s->rampTweenID = h.id;
}

void AudioManager::MuteBG(bool mute)
{
    if (mute) PlaySound(sounds::GameTheme);
    else StopSound(sounds::GameTheme);
}

// An unknown name gives false, and also logs the lookup's warning on each call.
bool AudioManager::isPlaying(const std::string& name)
{
    Sound* s = getSound(name);
    return s && s->source && s->source->isPlaying();
}

} // namespace game
