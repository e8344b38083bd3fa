// The OpenAL side of audio: the device and context, clip buffers and sources as
// move-only owners. Sources keep the device alive, so teardown order cannot
// leave a source without its context. Only one device is open at a time.
// Through OpenAL Soft's extensions a device also gives each source a low-pass
// filter (EFX, for sounds heard through walls) and turns HRTF on or off.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <AL/al.h>
#include <AL/alc.h>

#include "engine/audio/AudioClip.h"

namespace gh {

class AudioDevice {
public:
    // The system's default output, or null when there is none (no sound card).
    static std::shared_ptr<AudioDevice> OpenDefault();
    // Starts opening the default output on a worker thread (finding it probes sound servers
    // and cards, which takes a while); the next OpenDefault() takes that device. Every call
    // must be followed by an OpenDefault().
    static void OpenDefaultAhead();
    // A device that renders only when asked (ALC_SOFT_loopback), or null without the extension.
    static std::shared_ptr<AudioDevice> OpenLoopback(int frequency, int channels);
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // The buffer holding a clip's samples, made on first use and kept while the device lives.
    ALuint BufferFor(const std::shared_ptr<AudioClip>& clip);
    // Loopback devices: mixes `frames` sample frames of 16-bit output.
    bool Render(int16_t* out, int frames);
    bool loopback() const { return m_loopback; }
    const std::string& name() const { return m_name; }

    // Binaural rendering for headphones (ALC_SOFT_HRTF): asks the device to reset with HRTF
    // on or off; false when the device cannot do it. hrtf() says whether it is on now.
    bool SetHrtf(bool on);
    bool hrtf() const;
    // Whether sources get low-pass filters (the EFX extension).
    bool filters() const { return m_genFilters != nullptr; }

private:
    friend class AlSource;
    AudioDevice() = default;
    static std::shared_ptr<AudioDevice> OpenDefaultNow();
    bool makeContext(const ALCint* attrs);
    void loadExtensions();

    ALCdevice* m_device = nullptr;
    ALCcontext* m_context = nullptr;
    bool m_loopback = false;
    std::string m_name;
    struct Buffer {
        std::weak_ptr<AudioClip> clip;
        ALuint id = 0;
    };
    std::map<const AudioClip*, Buffer> m_buffers;
    void (*m_render)(ALCdevice*, ALCvoid*, ALCsizei) = nullptr;
    std::vector<ALCint> m_attrs; // what the context was made with (a loopback's format), for resets
    // EFX, looked up once the context is current.
    void (*m_genFilters)(ALsizei, ALuint*) = nullptr;
    void (*m_deleteFilters)(ALsizei, const ALuint*) = nullptr;
    void (*m_filteri)(ALuint, ALenum, ALint) = nullptr;
    void (*m_filterf)(ALuint, ALenum, ALfloat) = nullptr;
};

// One OpenAL source, owned.
class AlSource {
public:
    AlSource() = default;
    explicit AlSource(std::shared_ptr<AudioDevice> device);
    ~AlSource();
    AlSource(AlSource&& o) noexcept;
    AlSource& operator=(AlSource&& o) noexcept;
    AlSource(const AlSource&) = delete;
    AlSource& operator=(const AlSource&) = delete;

    explicit operator bool() const { return m_id != 0; }
    ALuint id() const { return m_id; }
    AudioDevice* device() const { return m_device.get(); }
    // The direct path's low-pass: gain of the whole and of the highs (0..1 each); a no-op
    // without EFX.
    void SetLowpass(float gain, float gainHf);

private:
    void release();
    std::shared_ptr<AudioDevice> m_device;
    ALuint m_id = 0;
    ALuint m_filter = 0;
    float m_lowpass[2] = {-1, -1}; // what the filter holds, to skip repeated calls
};

} // namespace gh
