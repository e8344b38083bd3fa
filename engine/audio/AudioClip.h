// Audio clips: decoded 16-bit PCM sound kept in memory, loaded by name from
// sounds/NAME.wav (RIFF PCM, read here) or sounds/NAME.ogg (Ogg Vorbis, via libvorbisfile).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Result.h"

namespace gh {

// Sound files larger than this are not read.
constexpr size_t kMaxSoundFileBytes = size_t(64) << 20;

struct AudioClip {
    std::string name;
    int channels = 1;
    int frequency = 22050;        // sample frames per second
    std::vector<int16_t> samples; // interleaved by channel

    int frames() const { return channels > 0 ? int(samples.size() / size_t(channels)) : 0; }
    float length() const { return frequency > 0 ? float(frames()) / float(frequency) : 0.0f; } // seconds

    static std::shared_ptr<AudioClip> Create(std::string name, int channels, int frequency, std::vector<int16_t> samples);
    // RIFF WAVE bytes: integer PCM of 8, 16, 24 or 32 bits, or 32-bit float.
    static Result<std::shared_ptr<AudioClip>> FromWav(const std::vector<uint8_t>& bytes, const std::string& name);
    static Result<std::shared_ptr<AudioClip>> FromOggFile(const std::string& path, const std::string& name);
    // Ogg Vorbis bytes (`path` names them in errors).
    static Result<std::shared_ptr<AudioClip>> FromOgg(const std::string& bytes, const std::string& path, const std::string& name);
    // By extension (.wav or .ogg), from a plain file of at most kMaxSoundFileBytes.
    static Result<std::shared_ptr<AudioClip>> FromFile(const std::string& path, const std::string& name);
    // A tenth of a second of silence: what a sound file that does not read plays as.
    static std::shared_ptr<AudioClip> Silent(const std::string& name);
};

// Registers the clip loader (Assets::FindFile("sounds", name, {".wav", ".ogg"})); a file that
// is there but does not read is logged and plays as silence.
void RegisterAudioClipLoader();

} // namespace gh
