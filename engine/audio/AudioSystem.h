// The audio system: advances every playing source once per frame in real
// (unscaled) time after LateUpdate, so listener and sources have moved, and
// feeds OpenAL when a device is open. Without a device it keeps the same clock.
#pragma once

#include <memory>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/EngineSystem.h"
#include "engine/core/Object.h"

namespace gh {

class Engine;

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
    size_t playingCount() const { return m_sources.size(); }

private:
    std::shared_ptr<AudioDevice> m_device;
    std::vector<Ref<AudioSource>> m_sources; // those with something playing
};

// Registers "AudioSource" and "AudioListener" and the clip loader; once per process.
void RegisterAudioComponents();
// Installs the audio system (order 500) and configures the mixer from the project's "audio"
// settings; with wantDevice it opens the default output, else (or when there is none) it
// keeps time only. Resets the listener's pause and volume. Safe to call again.
void InstallAudio(Engine& engine, bool wantDevice);

} // namespace gh
