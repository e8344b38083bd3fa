// Opening OpenAL Soft devices and owning its objects.
#include "engine/audio/AudioDevice.h"

#include <future>

// OpenAL Soft's extensions (the loopback device, EFX filters, HRTF); the browser's OpenAL (on
// Web Audio) has none of them: there sounds through walls are only quieter, and HRTF is off.
#if __has_include(<AL/alext.h>)
#include <AL/alext.h>
#include <AL/efx.h>
#define GH_AL_SOFT_EXTENSIONS 1
#endif

#include "engine/core/Log.h"
#include "engine/core/Threads.h"

namespace gh {

// Opens the default or a loopback OpenAL device, uploads clips into cached buffers, and owns
// sources with their optional low-pass filters. Each opener creates the device, then calls
// makeContext, which makes the context current before looking up the filter functions, as AL calls
// act on the current context. An opener that fails part way returns null and leaves the cleanup to
// the destructor. Sources share ownership of the device, so it closes only after the last of them
// is released.
bool AudioDevice::makeContext(const ALCint* attrs)
{
    m_context = alcCreateContext(m_device, attrs);
    if (!m_context || !alcMakeContextCurrent(m_context)) return false;
    // Attenuation is worked out by the sources themselves (it must match the clock-only mode).
    alDistanceModel(AL_NONE);
    loadExtensions();
    return true;
}

void AudioDevice::loadExtensions()
{
#ifdef GH_AL_SOFT_EXTENSIONS
    if (!alcIsExtensionPresent(m_device, "ALC_EXT_EFX")) return;
    m_genFilters = reinterpret_cast<LPALGENFILTERS>(alGetProcAddress("alGenFilters"));
    m_deleteFilters = reinterpret_cast<LPALDELETEFILTERS>(alGetProcAddress("alDeleteFilters"));
    m_filteri = reinterpret_cast<LPALFILTERI>(alGetProcAddress("alFilteri"));
    m_filterf = reinterpret_cast<LPALFILTERF>(alGetProcAddress("alFilterf"));
    // The four functions are used as a set. Clearing this one is enough to turn filters off,
    // because filters() tests only this pointer.
    if (!m_genFilters || !m_deleteFilters || !m_filteri || !m_filterf) m_genFilters = nullptr;
#endif
}

bool AudioDevice::SetHrtf(bool on)
{
#ifndef GH_AL_SOFT_EXTENSIONS
    // Without the extension, HRTF is already off, so asking for off succeeds and asking for on
    // fails.
    return !on;
#else
    if (!alcIsExtensionPresent(m_device, "ALC_SOFT_HRTF")) return false;
    auto reset = reinterpret_cast<LPALCRESETDEVICESOFT>(alcGetProcAddress(m_device, "alcResetDeviceSOFT"));
    if (!reset) return false;
    std::vector<ALCint> attrs;
    // Rebuilds the attribute list of key and value pairs without any earlier HRTF pair, so
    // repeated calls do not pile them up. A loopback's 6 entries become 9 with the new pair and
    // the closing 0, and 8 are stored.
    for (size_t i = 0; i + 1 < m_attrs.size(); i += 2)
        if (m_attrs[i] != ALC_HRTF_SOFT) attrs.insert(attrs.end(), {m_attrs[i], m_attrs[i + 1]});
    attrs.insert(attrs.end(), {ALC_HRTF_SOFT, on ? ALC_TRUE : ALC_FALSE, 0});
    if (!reset(m_device, attrs.data())) return false;
    // The terminator is dropped before storing, so the next call can append after the pairs. A
    // failed reset returns earlier and leaves the stored list as it was.
    attrs.pop_back();
    m_attrs = attrs;
    // A device may accept the reset and still not turn HRTF on, so the actual state is asked for.
    return hrtf() == on;
#endif
}

bool AudioDevice::hrtf() const
{
#ifndef GH_AL_SOFT_EXTENSIONS
    return false;
#else
    if (!alcIsExtensionPresent(m_device, "ALC_SOFT_HRTF")) return false;
    ALCint on = 0;
    alcGetIntegerv(m_device, ALC_HRTF_SOFT, 1, &on);
    return on == ALC_TRUE;
#endif
}

namespace {
std::future<std::shared_ptr<AudioDevice>>& Ahead()
{
    static std::future<std::shared_ptr<AudioDevice>> f;
    return f;
}
} // namespace

void AudioDevice::OpenDefaultAhead()
{
    if (!kThreadsAvailable) return; // opened when asked for, then
    // A valid future means an opening is already pending, so a second call does not open another
    // device. launch::async forces a thread; the default policy could delay the work until get().
    if (!Ahead().valid()) Ahead() = std::async(std::launch::async, [] { return OpenDefaultNow(); });
}

std::shared_ptr<AudioDevice> AudioDevice::OpenDefault()
{
    // Waits for the worker if it is still busy. get() also empties the future, so a later call
    // opens a device afresh. A null from the worker is passed on without a second try.
    if (Ahead().valid()) return Ahead().get();
    return OpenDefaultNow();
}

std::shared_ptr<AudioDevice> AudioDevice::OpenDefaultNow()
{
    // The constructor is private, so make_shared cannot reach it. Holding the device here at once
    // lets every early return close what was opened.
    std::shared_ptr<AudioDevice> d(new AudioDevice());
    d->m_device = alcOpenDevice(nullptr);
    if (!d->m_device) return nullptr;
    if (!d->makeContext(nullptr)) return nullptr;
    const ALCchar* n = alcGetString(d->m_device, ALC_DEVICE_SPECIFIER);
    d->m_name = n ? n : "";
    return d;
}

std::shared_ptr<AudioDevice> AudioDevice::OpenLoopback(int frequency, int channels)
{
#ifndef GH_AL_SOFT_EXTENSIONS
    (void)frequency;
    (void)channels;
    return nullptr;
#else
    // Asked with a null device, since the extension is needed to open one in the first place.
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return nullptr;
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!open || !render) return nullptr;
    std::shared_ptr<AudioDevice> d(new AudioDevice());
    d->m_device = open(nullptr);
    if (!d->m_device) return nullptr;
    d->m_loopback = true;
    d->m_render = render;
    d->m_name = "loopback";
    // A loopback device has no output format of its own, so the context must be given one. Any
    // channel count other than 2 means mono. The stored list has no closing 0; only the copy
    // passed to OpenAL gets it.
    d->m_attrs = {ALC_FORMAT_CHANNELS_SOFT, channels == 2 ? ALC_STEREO_SOFT : ALC_MONO_SOFT,
                  ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT, ALC_FREQUENCY, frequency};
    std::vector<ALCint> attrs = d->m_attrs;
    attrs.push_back(0);
    if (!d->makeContext(attrs.data())) return nullptr;
    return d;
#endif
}

AudioDevice::~AudioDevice()
{
    // Deleting buffers needs this context to be current. After that the order is fixed: let go of
    // the context, destroy it, then close the device.
    if (m_context) alcMakeContextCurrent(m_context);
    for (auto& [_, b] : m_buffers) alDeleteBuffers(1, &b.id);
    m_buffers.clear();
    if (m_context) {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(m_context);
    }
    if (m_device) alcCloseDevice(m_device);
}

ALuint AudioDevice::BufferFor(const std::shared_ptr<AudioClip>& clip)
{
    auto it = m_buffers.find(clip.get());
    if (it != m_buffers.end()) {
        // The map's key is a bare address, which a new clip can reuse after the old one is freed.
        // The weak pointer tells them apart without keeping the clip alive.
        if (it->second.clip.lock() == clip) return it->second.id;
        alDeleteBuffers(1, &it->second.id); // a new clip at a freed clip's address
        m_buffers.erase(it);
    }
    // Buffers of clips that are gone are dropped here; sources never hold them past their clip.
    for (auto i = m_buffers.begin(); i != m_buffers.end();) {
        if (i->second.clip.expired()) {
            alDeleteBuffers(1, &i->second.id);
            i = m_buffers.erase(i);
        } else {
            ++i;
        }
    }
    ALuint id = 0;
    alGenBuffers(1, &id);
    alBufferData(id, clip->channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, clip->samples.data(),
                 ALsizei(clip->samples.size() * sizeof(int16_t)), clip->frequency);
    if (alGetError() != AL_NO_ERROR) Log::Warning("OpenAL could not take the samples of sound " + clip->name);
    m_buffers[clip.get()] = {clip, id};
    return id;
}

bool AudioDevice::Render(int16_t* out, int frames)
{
    // Only loopback devices set this pointer, so a default device returns false and leaves `out`
    // untouched.
    if (!m_render) return false;
    m_render(m_device, out, frames);
    return true;
}

AlSource::AlSource(std::shared_ptr<AudioDevice> device) : m_device(std::move(device))
{
    alGenSources(1, &m_id);
    // With id 0 the source tests as false. If only the filter fails below, the source still works
    // and SetLowpass does nothing.
    if (alGetError() != AL_NO_ERROR) m_id = 0;
#ifdef GH_AL_SOFT_EXTENSIONS
    if (m_id && m_device && m_device->filters()) {
        m_device->m_genFilters(1, &m_filter);
        if (alGetError() != AL_NO_ERROR) m_filter = 0;
        else m_device->m_filteri(m_filter, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
    }
#endif
}

void AlSource::SetLowpass(float gain, float gainHf)
{
    // The stored pair starts at -1, outside the 0..1 range, so the first real setting always goes
    // through.
    if (!m_filter || (gain == m_lowpass[0] && gainHf == m_lowpass[1])) return;
    m_lowpass[0] = gain;
    m_lowpass[1] = gainHf;
#ifdef GH_AL_SOFT_EXTENSIONS
    m_device->m_filterf(m_filter, AL_LOWPASS_GAIN, gain);
    m_device->m_filterf(m_filter, AL_LOWPASS_GAINHF, gainHf);
    alSourcei(m_id, AL_DIRECT_FILTER, ALint(m_filter)); // a filter's values are copied when it is set
#endif
}

AlSource::~AlSource() { release(); }

AlSource::AlSource(AlSource&& o) noexcept
    : m_device(std::move(o.m_device)), m_id(o.m_id), m_filter(o.m_filter), m_lowpass{o.m_lowpass[0], o.m_lowpass[1]}
{
    // Zeroed ids make the moved-from object's release() skip the OpenAL deletes, so each source
    // and filter is deleted once.
    o.m_id = 0;
    o.m_filter = 0;
}

AlSource& AlSource::operator=(AlSource&& o) noexcept
{
    if (this != &o) {
        // Must come before the members are overwritten, since the old filter is deleted through
        // the old device.
        release();
        m_device = std::move(o.m_device);
        m_id = o.m_id;
        m_filter = o.m_filter;
        m_lowpass[0] = o.m_lowpass[0];
        m_lowpass[1] = o.m_lowpass[1];
        o.m_id = 0;
        o.m_filter = 0;
    }
    return *this;
}

void AlSource::release()
{
    if (m_id) {
        alSourceStop(m_id);
        // Detaching the buffer lets the device delete it later; OpenAL refuses to delete a buffer
        // still attached to a source.
        alSourcei(m_id, AL_BUFFER, 0);
#ifdef GH_AL_SOFT_EXTENSIONS
        if (m_filter) alSourcei(m_id, AL_DIRECT_FILTER, AL_FILTER_NULL);
#endif
        alDeleteSources(1, &m_id);
    }
    if (m_filter && m_device) m_device->m_deleteFilters(1, &m_filter);
    m_filter = 0;
    m_id = 0;
    // Comes last because this may be the final owner: dropping it can destroy the context that the
    // calls above need.
    m_device.reset();
}

} // namespace gh
