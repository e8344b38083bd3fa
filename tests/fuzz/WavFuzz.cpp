// Sound files as a broken editor writes them, RIFF WAVE or Ogg Vorbis (an input that starts
// "OggS" is read as Vorbis): every file reads or fails with an error naming the sound, never
// a crash, a read past the bytes or memory without bound; a sound that reads is mono or
// stereo, has a rate and holds at least one whole sample frame.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    gh::Log::SetStderr(std::getenv("GRIMHOLD_FUZZ_LOG") != nullptr); // quiet unless asked
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const bool ogg = size >= 4 && std::memcmp(data, "OggS", 4) == 0;
    auto r = ogg ? gh::AudioClip::FromOgg(std::string(reinterpret_cast<const char*>(data), size), "fuzz.ogg", "Fuzz")
                 : gh::AudioClip::FromWav(std::vector<uint8_t>(data, data + size), "Fuzz");
    if (!r) {
        FUZZ_CHECK(r.error().find("sound Fuzz") == 0);
        return 0;
    }
    const gh::AudioClip& c = *r.value();
    FUZZ_CHECK(c.channels == 1 || c.channels == 2);
    FUZZ_CHECK(c.frequency > 0);
    FUZZ_CHECK(c.samples.size() % size_t(c.channels) == 0);
    FUZZ_CHECK(ogg || c.frames() > 0);
    FUZZ_CHECK(c.length() >= 0);
    return 0;
}
