// WAV reading, Ogg Vorbis decoding and the clip loader.
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <cstdio>

#include <vorbis/vorbisfile.h>

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/scene/Assets.h"

namespace gh {

// Turns WAV or Ogg Vorbis bytes into clips of interleaved 16-bit samples, and registers the loader
// that finds them by name. The loader calls FromFile, which reads the whole file into memory and
// picks FromOgg or FromWav by extension; both end in Create once their checks pass. Bad data comes
// back as a failed Result with the sound's name in the message. Only the loader turns such a
// failure into a silent clip.
std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int channels, int frequency, std::vector<int16_t> samples)
{
    auto c = std::make_shared<AudioClip>();
    c->name = std::move(name);
    c->channels = channels;
    c->frequency = frequency;
    c->samples = std::move(samples);
    return c;
}

// Builds the number byte by byte, so it needs no alignment and gives the same result on any byte
// order: 44 AC 00 00 reads as 0xAC44, which is 44100. Each byte is widened to unsigned first,
// because shifting a set top bit into an int's sign would be trouble.
static uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
static uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

Result<std::shared_ptr<AudioClip>> AudioClip::FromWav(const std::vector<uint8_t>& b, const std::string& name)
{
    using R = Result<std::shared_ptr<AudioClip>>;
    auto fail = [&](const std::string& why) { return R::Fail("sound " + name + ": " + why); };
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return fail("not a RIFF WAVE file");
    int format = 0, channels = 0, rate = 0, bits = 0;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    // Walks the chunks after the 12-byte RIFF header. Each has a 4-byte tag, a 4-byte size and a
    // body; unknown tags are skipped. The loop condition guarantees a whole chunk header, so the
    // subtraction for avail cannot wrap below zero.
    for (size_t at = 12; at + 8 <= b.size();) {
        const uint8_t* chunk = b.data() + at;
        size_t size = U32(chunk + 4);
        size_t avail = std::min(size, b.size() - at - 8); // a cut-off file keeps what it has
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (avail < 16) return fail("the fmt chunk is cut short");
            format = U16(chunk + 8);
            channels = U16(chunk + 10);
            rate = int(U32(chunk + 12));
            bits = U16(chunk + 22);
            // The sub-format sits 24 bytes into the chunk body, so it is read only when the body
            // has the full 40 bytes of the extensible layout. Otherwise 0xFFFE stays and is
            // refused below.
            if (format == 0xFFFE && avail >= 40) format = U16(chunk + 8 + 24); // extensible: the sub-format's tag
        } else if (std::memcmp(chunk, "data", 4) == 0 && !data) {
            data = chunk + 8;
            dataSize = avail;
        }
        // Chunk bodies are padded to an even length, and the padding is not part of the size: a
        // 5-byte body moves on by 8 + 5 + 1 = 14 bytes.
        at += 8 + size + (size & 1);
    }
    if (!format) return fail("no fmt chunk");
    if (!data) return fail("no data chunk");
    if (channels < 1 || channels > 2) return fail("only mono and stereo are supported, not " + std::to_string(channels) + " channels");
    // A stored rate above the int range turns negative in the conversion and is refused here along
    // with zero.
    if (rate <= 0) return fail("bad sample rate");
    bool isFloat = format == 3 && bits == 32;
    if (!(format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) && !isFloat)
        return fail("unsupported sample format " + std::to_string(format) + " with " + std::to_string(bits) + " bits");
    size_t bytesPer = size_t(bits / 8);
    // Counts single samples but rounds down to whole frames, so left and right stay paired. Ten
    // bytes of 16-bit stereo give 5 samples, cut to 4. The format and channel checks above keep
    // both divisors from being zero.
    size_t count = dataSize / bytesPer / size_t(channels) * size_t(channels);
    // A data chunk shorter than one frame (0 or 1 bytes) holds no sound at all.
    if (count == 0) return fail("the data chunk holds no whole sample frame");
    std::vector<int16_t> out(count);
    if (format == 1 && bits == 16) {
        // Already what clips hold (little-endian, as every machine the game runs on).
        std::memcpy(out.data(), data, count * 2);
        return Create(name, channels, rate, std::move(out));
    }
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* s = data + i * bytesPer;
        int32_t v = 0;
        if (isFloat) {
            float f;
            std::memcpy(&f, s, 4);
            // Clamping first keeps the conversion in range: 1.5 becomes 32767 and -1 becomes
            // -32767. NaN and infinities become 0, as converting them to an integer is undefined.
            v = std::isfinite(f) ? int32_t(std::max(-1.0f, std::min(1.0f, f)) * 32767.0f) : 0;
        } else if (bits == 8) {
            // 8-bit WAV samples are unsigned with 128 as silence: 128 gives 0, 0 gives -32768 and
            // 255 gives 32512.
            v = (int32_t(s[0]) - 128) << 8;
        } else if (bits == 16) {
            v = int16_t(U16(s));
        } else if (bits == 24) {
            // Puts the 24 bits at the top of the word so that the sign bit lands in place, then
            // keeps the upper 16: 0x123456 becomes 0x12345600, then 0x1234.
            v = int32_t(uint32_t(s[0]) << 8 | uint32_t(s[1]) << 16 | uint32_t(s[2]) << 24) >> 16;
        } else {
            v = int32_t(U32(s)) >> 16;
        }
        out[i] = int16_t(v);
    }
    return Create(name, channels, rate, std::move(out));
}

namespace {
// Vorbis reads from bytes in memory.
struct OggBytes {
    const std::string* bytes;
    size_t at = 0;
    // Follows fread's contract: returns whole items read, fewer near the end and 0 at the end. The
    // position never passes the end of the string, so `left` cannot wrap.
    static size_t Read(void* to, size_t size, size_t n, void* self)
    {
        auto* o = static_cast<OggBytes*>(self);
        size_t want = size * n, left = o->bytes->size() - o->at;
        size_t got = std::min(want, left);
        std::memcpy(to, o->bytes->data() + o->at, got);
        o->at += got;
        return size ? got / size : 0;
    }
    static int Seek(void* self, ogg_int64_t offset, int whence)
    {
        auto* o = static_cast<OggBytes*>(self);
        ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? ogg_int64_t(o->at) : ogg_int64_t(o->bytes->size());
        ogg_int64_t to = base + offset;
        // Landing exactly on the end is allowed, as the library seeks there to learn the length. A
        // refused seek leaves the position unchanged.
        if (to < 0 || to > ogg_int64_t(o->bytes->size())) return -1;
        o->at = size_t(to);
        return 0;
    }
    static long Tell(void* self) { return long(static_cast<OggBytes*>(self)->at); }
};
} // namespace

Result<std::shared_ptr<AudioClip>> AudioClip::FromOggFile(const std::string& path, const std::string& name)
{
    auto bytes = ReadTextFile(path, kMaxSoundFileBytes);
    if (!bytes) return Result<std::shared_ptr<AudioClip>>::Fail("sound " + name + ": " + bytes.error());
    return FromOgg(bytes.value(), path, name);
}

Result<std::shared_ptr<AudioClip>> AudioClip::FromOgg(const std::string& bytes, const std::string& path, const std::string& name)
{
    using R = Result<std::shared_ptr<AudioClip>>;
    OggVorbis_File vf;
    OggBytes source{&bytes};
    // The close callback is null because the bytes belong to the caller; `source` and `bytes` only
    // have to outlive `vf`.
    ov_callbacks io{&OggBytes::Read, &OggBytes::Seek, nullptr, &OggBytes::Tell};
    if (ov_open_callbacks(&source, &vf, nullptr, 0, io) != 0)
        return R::Fail("sound " + name + ": " + path + " is not a readable Ogg Vorbis file");
    // Channels and rate are copied out now, since the info belongs to `vf` and is gone after
    // ov_clear.
    vorbis_info* info = ov_info(&vf, -1);
    int channels = info ? info->channels : 0;
    int rate = info ? int(info->rate) : 0;
    std::vector<int16_t> samples;
    char buf[16384];
    int section = 0;
    bool bad = false;
    for (;;) {
        // Asks for signed 16-bit samples. The result is a byte count, usually well short of the
        // buffer, so the loop runs until 0 (the end) or a negative error: 4096 bytes add 2048
        // samples.
        long n = ov_read(&vf, buf, sizeof buf, 0 /*little endian*/, 2, 1, &section);
        if (n == 0) break;
        if (n < 0) { bad = true; break; }
        size_t at = samples.size();
        samples.resize(at + size_t(n) / 2);
        std::memcpy(samples.data() + at, buf, size_t(n) / 2 * 2);
    }
    // Both failure checks come after this call, so each way out of the loop frees the decoder.
    ov_clear(&vf);
    if (bad) return R::Fail("sound " + name + ": " + path + " is damaged");
    if (channels < 1 || channels > 2 || rate <= 0) return R::Fail("sound " + name + ": only mono and stereo Vorbis is supported");
    return Create(name, channels, rate, std::move(samples));
}

Result<std::shared_ptr<AudioClip>> AudioClip::FromFile(const std::string& path, const std::string& name)
{
    // Read without blocking, and only a plain file of bounded size (a pipe in its place cannot hang a load).
    auto bytes = ReadTextFile(path, kMaxSoundFileBytes);
    if (!bytes) return Result<std::shared_ptr<AudioClip>>::Fail("sound " + name + ": " + bytes.error());
    const std::string& b = bytes.value();
    // The comparison is case-sensitive, and every other extension goes to the WAV reader, which
    // checks the header itself.
    if (path.size() >= 4 && path.compare(path.size() - 4, 4, ".ogg") == 0) return FromOgg(b, path, name);
    return FromWav(std::vector<uint8_t>(b.begin(), b.end()), name);
}

std::shared_ptr<AudioClip> AudioClip::Silent(const std::string& name)
{
    return Create(name, 1, 22050, std::vector<int16_t>(2205, 0)); // a tenth of a second
}

void RegisterAudioClipLoader()
{
    Assets::RegisterLoader<AudioClip>([](const std::string& name) -> Result<std::shared_ptr<AudioClip>> {
        std::string path = Assets::FindFile("sounds", name, {".wav", ".ogg"});
        // A missing file is a real failure, unlike a broken one: a wrong name is reported to the
        // caller instead of playing as silence.
        if (path.empty()) return Result<std::shared_ptr<AudioClip>>::Fail("no sound \"" + name + "\" in sounds/ (.wav or .ogg)");
        auto clip = AudioClip::FromFile(path, name);
        if (clip) return clip;
        // A sound that is there but broken should not stop a scene: it plays as silence.
        Log::Error(clip.error() + " (" + path + "); it plays as silence");
        return AudioClip::Silent(name);
    });
}

} // namespace gh
