// Ogg Vorbis clips: a tone encoded here with libvorbisenc decodes to a clip of its length.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include <vorbis/vorbisenc.h>

#include "engine/audio/AudioClip.h"
#include "engine/core/Math.h"

namespace {

// Encodes a mono 440 Hz sine of amplitude 0.4 and writes it page by page. Returns false when the
// file cannot be opened, before any encoder state exists to release.
bool WriteOgg(const std::string& path, int rate, int frames)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    vorbis_info vi;
    vorbis_info_init(&vi);
    vorbis_encode_init_vbr(&vi, 1, rate, 0.4f);
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1);
    ogg_packet h0, h1, h2;
    vorbis_analysis_headerout(&vd, &vc, &h0, &h1, &h2);
    ogg_stream_packetin(&os, &h0);
    ogg_stream_packetin(&os, &h1);
    ogg_stream_packetin(&os, &h2);
    ogg_page page;
    // Pageout yields a page only once enough packets have gathered; flush forces out whatever is
    // waiting, however little.
    auto writePages = [&](bool flush) {
        while (flush ? ogg_stream_flush(&os, &page) : ogg_stream_pageout(&os, &page)) {
            std::fwrite(page.header, 1, size_t(page.header_len), f);
            std::fwrite(page.body, 1, size_t(page.body_len), f);
        }
    };
    // Vorbis audio has to start on a fresh page, so the three header packets are flushed before
    // any sample is encoded.
    writePages(true);
    // For 11025 frames this submits ten blocks of 1024 and one of 785. The next pass has n = -239,
    // which is clamped to 0 to end the stream, and only then does the loop break.
    for (int at = 0;; at += 1024) {
        int n = std::min(1024, frames - at);
        if (n > 0) {
            float** buf = vorbis_analysis_buffer(&vd, n);
            for (int i = 0; i < n; ++i) buf[0][i] = 0.4f * std::sin(2 * gh::kPi * 440 * float(at + i) / float(rate));
        }
        vorbis_analysis_wrote(&vd, std::max(n, 0)); // 0 marks the end
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet p;
            while (vorbis_bitrate_flushpacket(&vd, &p)) {
                ogg_stream_packetin(&os, &p);
                writePages(false);
            }
        }
        if (n <= 0) break;
    }
    writePages(true);
    // Torn down in reverse: the block and the analysis state refer to vi, so vi is cleared last.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    std::fclose(f);
    return true;
}

TEST(AudioClip, DecodesOggVorbis)
{
    namespace fs = std::filesystem;
    fs::path path = fs::temp_directory_path() / ("grimhold_tone_" + std::to_string(::getpid()) + ".ogg");
    ASSERT_TRUE(WriteOgg(path.string(), 22050, 22050 / 2));
    auto clip = gh::AudioClip::FromFile(path.string(), "Suspense");
    // Removed before the assertion, so a failed decode leaves no file behind.
    fs::remove(path);
    ASSERT_TRUE(clip) << clip.error();
    EXPECT_EQ(clip.value()->channels, 1);
    EXPECT_EQ(clip.value()->frequency, 22050);
    EXPECT_NEAR(clip.value()->length(), 0.5f, 0.01f);
    int16_t peak = 0;
    for (int16_t s : clip.value()->samples) peak = std::max<int16_t>(peak, int16_t(std::abs(s)));
    // A sine of 0.4 peaks near 13107 in 16 bits. 8000 leaves room for lossy coding and still
    // rejects silence.
    EXPECT_GT(peak, 8000);

    auto bad = gh::AudioClip::FromFile("/nonexistent/Thunder.ogg", "Thunder");
    EXPECT_FALSE(bad);
}

} // namespace
