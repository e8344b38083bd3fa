// grimhold_assetgen: renders every generated sound and texture Grimhold ships
// into OUT_DIR/sounds/*.wav and OUT_DIR/textures/*.png, plus manifest.json.
// Output is byte-identical on every run: all randomness comes from fixed,
// name-derived seeds and nothing reads the clock.
#include <stb_image_write.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "adcreatives.hpp"
#include "dsp.hpp"
#include "sounds.hpp"
#include "textures.hpp"
#include "wav.hpp"

namespace fs = std::filesystem;
using namespace grimhold;

namespace {

// One manifest row, filled in by a single job. The seconds and loop fields are set for sounds,
// width and height for textures, and an empty error means that no failure was recorded.
struct Entry {
    std::string name;
    std::string kind;  // "sound" or "texture"
    std::string file;  // relative to OUT_DIR, forward slashes
    std::size_t bytes = 0;
    double seconds = 0.0;
    bool loop = false;
    int width = 0, height = 0;
    std::string error;
};

// Rewrites a file only when its contents change, so unchanged assets keep
// their timestamps and anything packaging them downstream stays up to date.
bool writeIfChanged(const fs::path& path, const std::vector<std::uint8_t>& bytes, std::string& error) {
    std::error_code ec;
    // Comparing sizes first avoids reading a file that cannot match. If the size query fails, it
    // returns the largest possible value, so the file is simply rewritten.
    if (fs::exists(path, ec) && fs::file_size(path, ec) == bytes.size()) {
        std::ifstream in(path, std::ios::binary);
        std::vector<std::uint8_t> old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (old == bytes) return true;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

// Callback for stb's PNG writer: context is the vector whose address makeTexture passes in.
// Appending rather than assigning keeps the result right even if the data arrives in several
// pieces.
void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* p = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), p, p + size);
}

// Renders and encodes in memory, then records the details before writing. The result of
// writeIfChanged can be ignored because any failure message lands in e.error, which main checks
// later.
void makeSound(const sounds::Recipe& recipe, const fs::path& outDir, Entry& e) {
    const dsp::Buffer samples = sounds::render(recipe);
    const auto bytes = wav::encodePcm16Mono(samples, static_cast<std::uint32_t>(dsp::kSampleRate));
    e.name = recipe.name;
    e.kind = "sound";
    e.file = std::string("sounds/") + recipe.name + ".wav";
    e.bytes = bytes.size();
    e.seconds = dsp::toSeconds(samples.size());
    e.loop = recipe.loop;
    writeIfChanged(outDir / e.file, bytes, e.error);
}

void makeTexture(const tex::TextureRecipe& recipe, const fs::path& outDir, Entry& e) {
    const tex::Image img = tex::render(recipe);
    const std::vector<std::uint8_t> rgba = img.toRgba8();
    std::vector<std::uint8_t> png;
    // The descriptive fields are filled in before encoding, so a failed texture still has a name
    // for its error message and its manifest row. Its byte count then stays 0.
    e.name = recipe.name;
    e.kind = "texture";
    e.file = std::string("textures/") + recipe.name + ".png";
    e.width = img.width();
    e.height = img.height();
    // Four channels and a stride of width * 4 match the tightly packed rows that toRgba8 produces.
    if (!stbi_write_png_to_func(appendBytes, &png, img.width(), img.height(), 4, rgba.data(), img.width() * 4)) {
        e.error = "PNG encoding failed for " + e.name;
        return;
    }
    e.bytes = png.size();
    writeIfChanged(outDir / e.file, png, e.error);
}

// Rows follow the order of the vector, not the order in which jobs finished, which keeps the text
// the same from run to run. Strings are inserted verbatim, so recipe names must not need JSON
// escaping.
std::string manifestJson(const std::vector<Entry>& entries) {
    std::ostringstream j;
    j << "{\n  \"generator\": \"grimhold_assetgen\",\n  \"version\": 1,\n";
    j << "  \"sample_rate\": " << static_cast<int>(dsp::kSampleRate) << ",\n  \"assets\": [\n";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        char num[64];
        j << "    {\"name\": \"" << e.name << "\", \"kind\": \"" << e.kind << "\", \"file\": \"" << e.file
          << "\", \"bytes\": " << e.bytes;
        if (e.kind == "sound") {
            // Fixed three-decimal formatting, so 1.5 seconds is written as 1.500.
            std::snprintf(num, sizeof num, "%.3f", e.seconds);
            j << ", \"seconds\": " << num << ", \"loop\": " << (e.loop ? "true" : "false");
        } else {
            j << ", \"width\": " << e.width << ", \"height\": " << e.height;
        }
        // JSON allows no trailing comma, so the last row goes without one.
        j << "}" << (i + 1 < entries.size() ? "," : "") << "\n";
    }
    j << "  ]\n}\n";
    return j.str();
}

}  // namespace

int main(int argc, char** argv) {
    // The count is tested first, so argv[1] is read only when it exists. Asking for help exits
    // with 0, a wrong argument count with 2.
    if (argc != 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h") {
        std::fprintf(stderr,
                     "usage: %s OUT_DIR\n"
                     "Writes Grimhold's generated assets: OUT_DIR/sounds/*.wav, OUT_DIR/textures/*.png\n"
                     "and OUT_DIR/manifest.json. The output is identical on every run.\n",
                     argc > 0 ? argv[0] : "grimhold_assetgen");
        return argc == 2 ? 0 : 2;
    }
    const fs::path outDir = argv[1];
    std::error_code ec;
    fs::create_directories(outDir / "sounds", ec);
    fs::create_directories(outDir / "textures", ec);
    if (ec) {
        std::fprintf(stderr, "grimhold_assetgen: cannot create %s: %s\n", outDir.string().c_str(),
                     ec.message().c_str());
        return 1;
    }

    const auto& soundList = sounds::catalog();
    // Taken as a copy because the ad recipes are appended to it. Job numbers cover the sounds
    // first, then these textures.
    std::vector<tex::TextureRecipe> textureList = tex::catalog();
    const auto& ads = tex::adCatalog();
    textureList.insert(textureList.end(), ads.begin(), ads.end());
    const std::size_t total = soundList.size() + textureList.size();
    // Sized up front so that each job writes to its own element without a lock. Growing this
    // vector while workers run would invalidate their references.
    std::vector<Entry> entries(total);

    // Jobs are independent and seeded by name, so spreading them over threads
    // changes only the wall-clock time, never the bytes. The long loops are
    // queued first so no thread is left rendering one alone at the end.
    std::vector<std::size_t> order;
    // Together the two loops list each job exactly once. With three sounds, of which only number 1
    // loops, and two textures, the order is 1, 0, 2, 3, 4.
    for (std::size_t i = 0; i < soundList.size(); ++i)
        if (soundList[i].loop) order.push_back(i);
    for (std::size_t i = 0; i < total; ++i)
        if (i >= soundList.size() || !soundList[i].loop) order.push_back(i);
    std::atomic<std::size_t> next{0};
    auto worker = [&] {
        // The atomic increment hands each position to exactly one worker. A worker stops when its
        // number reaches total, so the counter ends up past the end.
        for (std::size_t k = next++; k < total; k = next++) {
            const std::size_t i = order[k];
            // Job numbers past the sounds map to textures by subtraction: with three sounds, job 3
            // is texture 0.
            if (i < soundList.size())
                makeSound(soundList[i], outDir, entries[i]);
            else
                makeTexture(textureList[i - soundList.size()], outDir, entries[i]);
        }
    };
    // hardware_concurrency may return 0 when the count is unknown, and the lower bound turns that
    // into one thread.
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::vector<std::thread> pool;
    // Counting starts at 1 because the main thread runs the worker as well: eight threads means
    // seven in the pool.
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(worker);
    worker();
    // Joining must come before entries is read below, and before the locals that the worker
    // captures by reference go out of scope.
    for (std::thread& t : pool) t.join();

    int failures = 0;
    // Errors are reported after the join, in job order, so messages from different threads cannot
    // interleave.
    for (const Entry& e : entries) {
        if (!e.error.empty()) {
            std::fprintf(stderr, "grimhold_assetgen: %s\n", e.error.c_str());
            ++failures;
        }
    }
    // The manifest is written even when some assets failed, and their rows stay in it. The exit
    // status of 1 is what tells a calling build about the failure.
    const std::string manifest = manifestJson(entries);
    std::string error;
    if (!writeIfChanged(outDir / "manifest.json", std::vector<std::uint8_t>(manifest.begin(), manifest.end()), error)) {
        std::fprintf(stderr, "grimhold_assetgen: %s\n", error.c_str());
        ++failures;
    }
    if (failures) return 1;
    std::printf("grimhold_assetgen: %zu sounds, %zu textures -> %s\n", soundList.size(), textureList.size(),
                outDir.string().c_str());
    return 0;
}
