// Encodes Grimhold's rendered clips as 16-bit PCM mono RIFF/WAVE files, the
// simplest format every audio backend the game might use can read.
#pragma once

#include <cstdint>
#include <vector>

#include "dsp.hpp"

namespace grimhold::wav {

// Full file contents (header and data) for `samples` in [-1, 1].
std::vector<std::uint8_t> encodePcm16Mono(const dsp::Buffer& samples, std::uint32_t sampleRate);

}  // namespace grimhold::wav
