// The audio system: advances every playing source once per frame in real
// (unscaled) time after LateUpdate, so listener and sources have moved, and
// feeds OpenAL when a device is open. Without a device it keeps the same clock.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/EngineSystem.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace gh {

class Engine;

// A sound with a caption that the player heard start, as the audio update found it.
struct HeardCaption {
    // Below this gain (volume, mixer, listener volume and distance together) a sound counts as unheard.
    static constexpr float kAudibleGain = 0.03f;
    std::string text;
    Vec3 direction;       // unit vector in the listener's space (x right, y up, z ahead); zero for 2D sounds
    float gain = 0;
    bool spatial = false; // placed in the world (else heard everywhere alike)
};

class AudioSystem : public EngineSystem {
public:
    void OnLateUpdate(float dt) override;

    // The audio system of the current engine, or null.
    static AudioSystem* Current();
    // Opens the default device; false (clock-only) when there is none.
    bool OpenDefaultDevice();
    // Opens a loopback device that mixes only when Render is called (tests).
    bool OpenLoopback(int frequency = 22050, int channels = 1);
    // Loopback only: mixes `frames` frames into out (resized).
    bool Render(std::vector<int16_t>& out, int frames);
    const std::shared_ptr<AudioDevice>& device() const { return m_device; }

    void Add(AudioSource* s) { m_sources.push_back(s); }

    // What lies between the ears and a sound in the world: 0 a clear line, 1 a wall or a shut
    // door, 2 two of them. The game hands in the world's walls (rays through its physics);
    // without a query nothing is occluded.
    using OcclusionQuery = std::function<float(Vec3 ears, Vec3 source)>;
    void SetOcclusionQuery(OcclusionQuery q) { m_occlusion = std::move(q); }
    float Occlusion(Vec3 ears, Vec3 source) const { return m_occlusion ? m_occlusion(ears, source) : 0.0f; }

    // Binaural sound for headphones (OpenAL Soft's HRTF), applied at once; false when the
    // output cannot (or there is none). The wish is kept and applied to a device opened later.
    bool SetHrtf(bool on);
    bool hrtf() const { return m_device && m_device->hrtf(); }

    // The captioned sounds heard in the latest audio update (kept until the next one).
    const std::vector<HeardCaption>& heardCaptions() const { return m_heard; }
    void ReportCaption(HeardCaption c) { m_heardNext.push_back(std::move(c)); }
    size_t playingCount() const { return m_sources.size(); }

private:
    std::shared_ptr<AudioDevice> m_device;
    std::vector<Ref<AudioSource>> m_sources; // those with something playing
    std::vector<HeardCaption> m_heard, m_heardNext;
    OcclusionQuery m_occlusion;
    int m_hrtfWish = -1; // -1: as the device chose, else 0 or 1
};

// Registers "AudioSource" and "AudioListener" and the clip loader; once per process.
void RegisterAudioComponents();
// Installs the audio system (order 500) and configures the mixer from the project's "audio"
// settings; with wantDevice it opens the default output, else (or when there is none) it
// keeps time only. Resets the listener's pause and volume. Safe to call again.
void InstallAudio(Engine& engine, bool wantDevice);

} // namespace gh
