// Stepping the sources, opening devices, and the module's set-up.
#include "engine/audio/AudioSystem.h"

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/ProjectSettings.h"

namespace gh {

AudioSystem* AudioSystem::Current()
{
    Engine* e = Engine::Current();
    return e ? e->GetSystem<AudioSystem>() : nullptr;
}

void AudioSystem::OnLateUpdate(float)
{
    // Sound runs in real time: a time scale of 0 does not stop it; the listener's pause does.
    float dt = Time::unscaledDeltaTime();
    bool anyDone = false;
    // Goes by index and reads the size anew each time, so a source added while another advances
    // does not upset the loop. Finished slots are only nulled here and erased afterwards, so no
    // entry shifts and gets skipped.
    for (size_t i = 0; i < m_sources.size(); ++i) {
        AudioSource* s = m_sources[i].get();
        if (!s) { anyDone = true; continue; }
        s->Advance(dt);
        if (!s->m_mainActive && s->m_oneShots.empty()) {
            // Cleared together with the slot: listInSystem adds a source only while this is false,
            // so a stale true would keep its next sound from ever advancing.
            s->m_listed = false;
            m_sources[i] = nullptr;
            anyDone = true;
        }
    }
    if (anyDone) std::erase_if(m_sources, [](const Ref<AudioSource>& r) { return !r; });
    // Advance reported into m_heardNext; the swap publishes the full set at once, and readers keep
    // it until the next update.
    m_heard.swap(m_heardNext);
    m_heardNext.clear();
}

bool AudioSystem::OpenDefaultDevice()
{
    // An open output is kept, but a loopback device is replaced.
    if (m_device && !m_device->loopback()) return true;
    m_device = AudioDevice::OpenDefault();
    if (!m_device) {
        Log::Info("No audio output device could be opened; sounds keep time silently");
        return false;
    }
    Log::Info("Audio output: " + m_device->name());
    // Applies a wish made before this device was open; -1 leaves the device's own choice.
    if (m_hrtfWish >= 0) SetHrtf(m_hrtfWish == 1);
    return true;
}

bool AudioSystem::SetHrtf(bool on)
{
    // Stored before the device check, so a call without a device returns false but still counts
    // later.
    m_hrtfWish = on ? 1 : 0;
    if (!m_device) return false;
    if (m_device->hrtf() == on) return true;
    bool done = m_device->SetHrtf(on);
    if (!done && on) Log::Info("The audio output cannot play binaural (HRTF) sound; it stays as it is");
    return done;
}

bool AudioSystem::OpenLoopback(int frequency, int channels)
{
    m_device.reset();
    m_device = AudioDevice::OpenLoopback(frequency, channels);
    if (!m_device) Log::Info("OpenAL has no loopback device here; sounds keep time silently");
    return m_device != nullptr;
}

bool AudioSystem::Render(std::vector<int16_t>& out, int frames)
{
    if (!m_device || !m_device->loopback()) return false;
    // Sized for two channels even on a mono device: 512 frames give 1024 samples, zeroed
    // beforehand.
    out.assign(size_t(frames) * 2, 0); // room for stereo
    return m_device->Render(out.data(), frames);
}

void RegisterAudioComponents()
{
    RegisterAudioClipLoader();
    RegisterComponent<AudioSource>("AudioSource");
    RegisterComponent<AudioListener>("AudioListener");
}

void InstallAudio(Engine& engine, bool wantDevice)
{
    RegisterAudioClipLoader(); // survives loader resets between runs
    AudioMixer::Configure(ProjectSettings::Section("audio"));
    // A repeated call keeps the system with its sources and device, while the mixer above starts
    // afresh. Without wantDevice, a device already open stays open.
    AudioSystem* sys = engine.GetSystem<AudioSystem>();
    if (!sys) sys = engine.AddSystem(std::make_unique<AudioSystem>(), 500);
    if (wantDevice) sys->OpenDefaultDevice();
}

} // namespace gh
