// Audio sources and listeners: the playback clock, gains, and the OpenAL voices behind them.
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#if __has_include(<AL/alext.h>)
#include <AL/alext.h> // AL_SOURCE_RADIUS: OpenAL Soft's, not the browser's
#endif

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace gh {

// ---- listener ---------------------------------------------------------------------

namespace {
// Per-engine state: the listeners in the order they were enabled, and the fallback view hook used
// when none of them is active.
struct ListenerList {
    std::vector<Ref<AudioListener>> listeners;
    AudioListener::ViewSource view;
};
} // namespace

AudioListener::Settings& AudioListener::settings() { return EngineState<Settings>(); }

static std::vector<Ref<AudioListener>>& Listeners() { return EngineState<ListenerList>().listeners; }

void AudioListener::OnEnable() { Listeners().push_back(this); }

void AudioListener::OnDisable()
{
    auto& l = Listeners();
    // Entries whose listener is gone are swept out along with this one.
    std::erase_if(l, [&](const Ref<AudioListener>& r) { return !r || r.get() == this; });
}

AudioListener* AudioListener::active()
{
    auto& l = Listeners();
    // Walks from the back, because OnEnable appends: the last enabled comes first. Dead or
    // inactive entries are passed over, so an earlier listener takes over.
    for (auto it = l.rbegin(); it != l.rend(); ++it)
        if (AudioListener* a = it->get(); a && a->isActiveAndEnabled()) return a;
    return nullptr;
}

void AudioListener::SetViewSource(ViewSource source) { EngineState<ListenerList>().view = std::move(source); }

const Transform* AudioListener::hearingTransform()
{
    if (AudioListener* l = active()) return &l->transform();
    const ViewSource& view = EngineState<ListenerList>().view;
    // An empty std::function throws when called, hence the test.
    return view ? view() : nullptr;
}

// ---- source -------------------------------------------------------------------------

void AudioSource::OnEnable()
{
    // The clip test keeps a source without a clip from logging Play's warning each time it is
    // enabled.
    if (playOnAwake && clip) Play();
}

// Stop also rewinds and drops the one-shots, so enabling the source again starts from the
// beginning and does not resume.
void AudioSource::OnDisable() { Stop(); }

void AudioSource::listInSystem()
{
    if (m_listed) return;
    m_occlusionKnown = false; // not followed while silent: a new sound takes the walls as they are now
    AudioSystem* s = AudioSystem::Current();
    if (!s) {
        static bool warned = false;
        if (!warned) Log::Warning("An audio source played but no audio system is installed; its time stands still");
        warned = true;
        return;
    }
    s->Add(this);
    m_listed = true;
}

void AudioSource::startVoice(Voice& v)
{
    v.position = 0;
    v.paused = false;
    v.alPlaying = false;
    v.captionWait = 0;
    AudioSystem* s = AudioSystem::Current();
    if (s && s->device() && v.clip) {
        if (!v.al || v.al.device() != s->device().get()) v.al = AlSource(s->device());
        if (v.al) {
            alSourceStop(v.al.id());
            alSourcei(v.al.id(), AL_BUFFER, ALint(s->device()->BufferFor(v.clip)));
            alSourcei(v.al.id(), AL_SOURCE_RELATIVE, AL_TRUE);
            alSourcei(v.al.id(), AL_LOOPING, v.loop ? AL_TRUE : AL_FALSE);
            // A soft panning law: the sound covers an arc instead of a point (AL_EXT_SOURCE_RADIUS).
#ifdef AL_SOURCE_RADIUS
            float radius = s->hrtf() ? kHrtfSpreadRadius : kSpreadRadius;
            alSourcef(v.al.id(), AL_SOURCE_RADIUS, spatialBlend > 0 ? radius : 0.0f);
#endif
            alGetError(); // without the extension the radius is just not there
            alSourcef(v.al.id(), AL_GAIN, 0); // the next audio update sets the real gain and starts it
        }
    }
    listInSystem();
}

void AudioSource::Play()
{
    if (!clip) {
        Log::Warning("AudioSource on " + gameObject().name + ": Play without a clip");
        return;
    }
    // The voice takes copies, so changing clip, loop or caption on the component has no effect on
    // the running sound until the next Play. volume and pitch, in contrast, are read at each
    // Advance.
    m_main.clip = clip.asset;
    m_main.loop = loop;
    m_main.volumeScale = 1;
    m_main.caption = caption;
    m_mainActive = true;
    startVoice(m_main);
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& c, float volumeScale)
{
    if (!c) {
        Log::Warning("AudioSource on " + gameObject().name + ": PlayOneShot without a clip");
        return;
    }
    PlayOneShot(c, volumeScale, caption);
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& c, float volumeScale, std::string captionText)
{
    if (!c) {
        Log::Warning("AudioSource on " + gameObject().name + ": PlayOneShot without a clip");
        return;
    }
    Voice v;
    v.clip = c;
    v.volumeScale = volumeScale;
    v.caption = std::move(captionText);
    m_oneShots.push_back(std::move(v));
    // Started after the push, so the OpenAL source is set up in the stored voice and not in the
    // moved-from local.
    startVoice(m_oneShots.back());
}

// Called once per update for each voice that is not held. A looping voice heard throughout with dt
// 0.25 reports on its first update, sets the wait to 1, and reports again four updates later when
// the wait reaches 0.
void AudioSource::reportCaption(Voice& v, float gain, Vec3 direction, float dt)
{
    if (v.caption.empty()) return;
    // Only a sound the player can hear gets a caption: one too far, muted or turned
    // down to nothing gets none. A sound played once is never reported later; a looping
    // one (a fan's hum) is while the player is within earshot.
    bool audible = gain * std::max(v.volumeScale, 0.0f) >= HeardCaption::kAudibleGain;
    v.captionWait -= dt;
    if (audible && v.captionWait <= 0) {
        if (AudioSystem* sys = AudioSystem::Current()) sys->ReportCaption({v.caption, direction, gain * v.volumeScale, spatialBlend > 0});
        v.captionWait = kLoopCaptionSeconds;
    }
    if (!audible) v.captionWait = 0; // reported at once when it comes back within earshot
    // Clearing the caption ends reporting for a sound played once, whether or not this first
    // update found it audible.
    if (!v.loop) v.caption.clear();
}

// The main voice keeps its OpenAL source for the next Play, while clearing the one-shots destroys
// theirs.
void AudioSource::Stop()
{
    m_mainActive = false;
    m_main.position = 0;
    m_main.paused = false;
    if (m_main.al) alSourceStop(m_main.al.id());
    m_main.alPlaying = false;
    m_oneShots.clear();
}

void AudioSource::Pause()
{
    // One-shots are not affected, and pausing while nothing plays leaves no flag behind.
    if (m_mainActive) m_main.paused = true;
}

void AudioSource::UnPause() { m_main.paused = false; }

bool AudioSource::isPlaying() const { return (m_mainActive && !m_main.paused) || !m_oneShots.empty(); }

float AudioSource::time() const { return m_mainActive ? float(m_main.position) : 0.0f; }

void AudioSource::setTime(float seconds)
{
    if (!m_mainActive || !m_main.clip) return;
    // Clamped to the clip: 5 seconds into a 2 second clip becomes 2, and the next unpaused Advance
    // then ends it, or wraps it to the start when looping. The OpenAL offset is moved as well, so
    // sound and clock agree.
    m_main.position = std::clamp(double(seconds), 0.0, double(m_main.clip->length()));
    if (m_main.al) alSourcef(m_main.al.id(), AL_SEC_OFFSET, float(m_main.position));
}

void AudioSource::syncVoice(Voice& v, float gain, bool heldByListener, float highs)
{
    if (!v.al) return;
    ALuint id = v.al.id();
    alSourcef(id, AL_GAIN, gain * v.volumeScale);
    v.al.SetLowpass(1, highs);
    alSourcef(id, AL_PITCH, std::max(pitch, 0.01f));
    bool shouldPlay = !heldByListener && !v.paused;
    if (shouldPlay && !v.alPlaying) {
        ALint state = 0;
        alGetSourcei(id, AL_SOURCE_STATE, &state);
        if (state != AL_PAUSED) alSourcef(id, AL_SEC_OFFSET, float(v.position));
        alSourcePlay(id);
        v.alPlaying = true;
    } else if (!shouldPlay && v.alPlaying) {
        alSourcePause(id);
        v.alPlaying = false;
    }
}

// Distance attenuation and the listener-relative direction for 3D sound.
static float Attenuation(const AudioSource& s, float d)
{
    // The lower bounds prevent division by zero and keep maxD from falling below minD. With min 1
    // and max 11, a distance of 6 gives 0.5 in linear mode. The logarithmic mode gives 1/4 at
    // distance 4 and stays at 1/11 beyond 11.
    float minD = std::max(s.minDistance, 1e-3f), maxD = std::max(s.maxDistance, minD);
    if (s.rolloffMode == AudioRolloff::Linear) return Clamp01(1.0f - (d - minD) / std::max(maxD - minD, 1e-3f));
    d = std::clamp(d, minD, maxD);
    return minD / d;
}

// What the ears get of the distance law beyond it: the inverse law holds to 60% of
// maxDistance, then fades to nothing at maxDistance, so a sound far off is never heard
// as if it were only a few rooms away.
static float FarFade(const AudioSource& s, float d)
{
    if (s.rolloffMode != AudioRolloff::Logarithmic) return 1;
    float maxD = std::max(s.maxDistance, std::max(s.minDistance, 1e-3f));
    float x = Clamp01((d - 0.6f * maxD) / (0.4f * maxD));
    return 1.0f - x * x * (3.0f - 2.0f * x);
}

void AudioSource::Advance(float dt)
{
    bool held = AudioListener::settings().pause && !ignoreListenerPause;
    float gain = mute ? 0.0f : std::max(volume, 0.0f) * AudioMixer::GroupGain(outputAudioMixerGroup) * AudioListener::settings().volume;
    Vec3 alPos, heardFrom;
    float heard = gain, highs = 1;
    if (spatialBlend > 0) {
        if (const Transform* ears = AudioListener::hearingTransform()) {
            Vec3 rel = ears->InverseTransformPoint(transform().position());
            float blend = Clamp01(spatialBlend);
            gain *= LerpF(1.0f, Attenuation(*this, rel.length()), blend);
            Vec3 dir = rel.normalized() * blend;
            alPos = {dir.x, dir.y, -dir.z}; // OpenAL looks down -Z with +X right
            heardFrom = rel.normalized();
            // Walls and shut doors between: quieter and duller, eased over a few frames so a
            // door swinging shut or a corner passed does not click.
            float target = 0;
            if (AudioSystem* sys = AudioSystem::Current(); sys && sys->device()) target = std::max(0.0f, sys->Occlusion(ears->position(), transform().position()));
            float k = m_occlusionKnown ? Clamp01(dt / 0.12f) : 1.0f;
            m_occlusion += (target - m_occlusion) * k;
            m_occlusionKnown = true;
            float through = blend * m_occlusion;
            heard = gain * LerpF(1.0f, FarFade(*this, rel.length()), blend) * std::pow(kOccludedGain, through);
            highs = std::pow(kOccludedHighs, through);
        }
    }
    m_gain = held ? 0.0f : gain; // what is heard now
    m_heardGain = held ? 0.0f : heard;

    float step = held ? 0.0f : dt * std::max(pitch, 0.0f);
    if (m_mainActive) {
        Voice& v = m_main;
        if (!v.paused) v.position += step;
        float len = v.clip ? v.clip->length() : 0.0f;
        if (v.position >= len) {
            if (v.loop && len > 0) {
                v.position = std::fmod(v.position, double(len));
            } else {
                m_mainActive = false;
                v.position = 0;
                if (v.al) alSourceStop(v.al.id());
                v.alPlaying = false;
            }
        }
        if (m_mainActive) {
            if (!held) reportCaption(v, gain, heardFrom, dt);
            syncVoice(v, heard, held, highs);
            if (v.al) alSource3f(v.al.id(), AL_POSITION, alPos.x, alPos.y, alPos.z);
        }
    }
    for (Voice& v : m_oneShots) v.position += step;
    std::erase_if(m_oneShots, [](const Voice& v) { return !v.clip || v.position >= v.clip->length(); });
    for (Voice& v : m_oneShots) {
        if (!held) reportCaption(v, gain, heardFrom, dt);
        syncVoice(v, heard, held, highs);
        if (v.al) alSource3f(v.al.id(), AL_POSITION, alPos.x, alPos.y, alPos.z);
    }
}

} // namespace gh
