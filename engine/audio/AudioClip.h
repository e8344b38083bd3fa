// Audio clips: decoded 16-bit PCM sound kept in memory, loaded by name from
// sounds/NAME.wav (RIFF PCM, read here) or sounds/NAME.ogg (Ogg Vorbis, via libvorbisfile).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Result.h"

namespace gh {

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
    // By extension (.wav or .ogg).
    static Result<std::shared_ptr<AudioClip>> FromFile(const std::string& path, const std::string& name);
};

// Registers the clip loader (Assets::FindFile("sounds", name, {".wav", ".ogg"})).
void RegisterAudioClipLoader();

} // namespace gh
