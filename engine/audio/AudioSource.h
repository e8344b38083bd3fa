// AudioSource: plays a clip on its object: Play restarts the main clip,
// PlayOneShot overlaps extra clips, with volume, pitch, looping, mute, a mixer
// group, and a 2D/3D blend with distance attenuation from the listener.
// Playback time is kept by the source itself, so headless runs (no device)
// report isPlaying, time and clip ends exactly as a run with sound does.
// What the player hears of a 3D sound also fades out from 60% of maxDistance to
// nothing at it (far sounds stay far), is muffled by what lies between (AudioSystem's occlusion:
// quieter and duller through a wall or a shut door) and is spread over a
// small arc rather than a point, so no sound plays in one ear only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Component.h"
#include "engine/scene/Fields.h"

namespace gh {

enum class AudioRolloff { Logarithmic, Linear };
template <> struct EnumNames<AudioRolloff> {
    static constexpr const char* names[] = {"Logarithmic", "Linear"};
};

class AudioSource : public Component {
public:
    AssetRef<AudioClip> clip;          // the main clip that Play starts
    float volume = 1;                  // 0..1
    float pitch = 1;                   // playback speed factor, also on the clock
    bool loop = false;
    bool playOnAwake = true;           // starts the main clip whenever the source is enabled
    float spatialBlend = 0;            // 0: 2D, 1: fully 3D (attenuated and placed)
    float minDistance = 1;             // units within which a 3D sound is at full volume
    float maxDistance = 500;           // units beyond which it attenuates no further (linear: silent)
    AudioRolloff rolloffMode = AudioRolloff::Logarithmic;
    bool mute = false;
    bool ignoreListenerPause = false;  // keeps playing while AudioListener::settings().pause is set
    std::string outputAudioMixerGroup; // a mixer group's name; "" plays past the mixer
    std::string caption;               // what the captions say when a sound of this source is heard; "" none

    static void Fields(auto& f)
    {
        f("clip", &AudioSource::clip);
        f("volume", &AudioSource::volume);
        f("pitch", &AudioSource::pitch);
        f("loop", &AudioSource::loop);
        f("playOnAwake", &AudioSource::playOnAwake);
        f("spatialBlend", &AudioSource::spatialBlend);
        f("minDistance", &AudioSource::minDistance);
        f("maxDistance", &AudioSource::maxDistance);
        f("rolloffMode", &AudioSource::rolloffMode);
        f("mute", &AudioSource::mute);
        f("ignoreListenerPause", &AudioSource::ignoreListenerPause);
        f("outputAudioMixerGroup", &AudioSource::outputAudioMixerGroup);
        f("caption", &AudioSource::caption);
    }

    void OnEnable();
    void OnDisable();

    void setClip(std::shared_ptr<AudioClip> c) { clip.asset = c; clip.name = c ? c->name : std::string(); }
    // Starts the main clip from its beginning (a playing one restarts).
    void Play();
    // Plays a clip once alongside whatever plays, at volume × volumeScale.
    void PlayOneShot(const std::shared_ptr<AudioClip>& c, float volumeScale = 1);
    void PlayOneShot(const AssetRef<AudioClip>& c, float volumeScale = 1) { PlayOneShot(c.asset, volumeScale); }
    // The same with its own caption instead of the source's (one source, several meanings).
    void PlayOneShot(const std::shared_ptr<AudioClip>& c, float volumeScale, std::string captionText);
    // Stops the main clip and every one-shot.
    void Stop();
    // Pause holds the main clip where it is; UnPause goes on from there.
    void Pause();
    void UnPause();
    // True while the main clip or a one-shot plays (also while the listener pause holds it).
    bool isPlaying() const;
    // Seconds into the main clip.
    float time() const;
    void setTime(float seconds);
    // The gain the source plays at after the last audio update: volume, mixer, listener, distance, mute
    // (what the captions go by).
    float currentGain() const { return m_gain; }
    // The gain that reaches the ears: currentGain with the fade towards maxDistance and the occlusion.
    float heardGain() const { return m_heardGain; }
    // How much lies between the listener and the source after the last audio update (smoothed;
    // 0 a clear line, 1 a wall or a shut door, 2 two of them).
    float occlusion() const { return m_occlusion; }

    // A spatial sound's width, as a sphere's radius at one unit from the ears: half the circle,
    // so a sound straight to one side still reaches the far ear about 10 dB down.
    static constexpr float kSpreadRadius = 1.0f;
    // With HRTF on (headphones) each ear already hears the other side through the head's own
    // filters, and a narrow source keeps the direction sharp.
    static constexpr float kHrtfSpreadRadius = 0.25f;
    // Each wall or shut door between: the gain and the gain of the highs it lets through.
    static constexpr float kOccludedGain = 0.6f;
    static constexpr float kOccludedHighs = 0.25f;

    // Called by the audio system once per frame.
    void Advance(float dt);

private:
    friend class AudioSystem;
    struct Voice {
        std::shared_ptr<AudioClip> clip;
        double position = 0;  // seconds
        float volumeScale = 1;
        bool loop = false;
        bool paused = false;  // by Pause, not by the listener
        // Played once: reported at its first audio update if that can hear it, else never. Looping:
        // as it comes within earshot, and again every kLoopCaptionSeconds while heard.
        std::string caption;
        float captionWait = 0; // looping: seconds until it is reported again while heard
        AlSource al;
        bool alPlaying = false;
    };
    void startVoice(Voice& v);
    void syncVoice(Voice& v, float gain, bool heldByListener, float highs);
    void listInSystem();
    void reportCaption(Voice& v, float gain, Vec3 direction, float dt);
    // A looping sound in earshot (a fan's hum) is reported again this often, so that its caption
    // stays up, and shows where it is, as long as the player hears it.
    static constexpr float kLoopCaptionSeconds = 1;

    Voice m_main;
    bool m_mainActive = false;
    std::vector<Voice> m_oneShots;
    float m_gain = 0;
    float m_heardGain = 0;
    float m_occlusion = 0;
    bool m_occlusionKnown = false; // the first audio update takes the occlusion as it is
    bool m_listed = false;
};

} // namespace gh
