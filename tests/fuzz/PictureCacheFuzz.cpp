// Pictures and the data folder's cache of decoded pictures, as a forger leaves them: any
// picture file loads (its size within the limits, its pixels whole) or fails, in a scene
// load's batch with the cache on, twice (the second time from the cache when it was kept);
// and any bytes in place of a cache entry are refused or are the picture itself, never a
// crash, a hang or a picture of the wrong size.
//
// The input is the picture file; for inputs whose length is a multiple of four, its last 64
// bytes reversed also stand in for the cache entry of a fixed 512 x 512 picture (one large
// enough to be kept), after the header that entry would have.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include <stb_image_write.h>

#include "FuzzCheck.h"
#include "engine/core/Engine.h"
#include "engine/core/LoadJobs.h"
#include "engine/core/Log.h"
#include "engine/render/Texture.h"

namespace {
namespace fs = std::filesystem;
std::unique_ptr<gh::Engine> g_engine;
fs::path g_root;
std::vector<uint8_t> g_fixed; // the fixed picture's pixels

std::shared_ptr<gh::Texture> LoadInBatch(const std::string& path)
{
    std::shared_ptr<gh::Texture> t;
    {
        gh::LoadJobs::Batch batch;
        auto r = gh::Texture::Load(path);
        if (!r) return nullptr;
        t = r.value();
        FUZZ_CHECK(t->width > 0 && t->height > 0 && t->width <= gh::kMaxPictureSide && t->height <= gh::kMaxPictureSide);
    }
    FUZZ_CHECK(t->pixels.empty() ? !t->decodeError().empty()
                                 : t->pixels.size() == size_t(t->width) * size_t(t->height) * 4);
    return t;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    gh::Log::SetStderr(std::getenv("GRIMHOLD_FUZZ_LOG") != nullptr); // quiet unless asked
    g_root = fs::temp_directory_path() / ("grimhold-fuzz-pictures-" + std::to_string(::getpid()));
    fs::create_directories(g_root / "data");
    g_engine = std::make_unique<gh::Engine>();
    g_engine->dataDir = (g_root / "data").string();
    g_fixed.resize(512 * 512 * 4);
    for (size_t i = 0; i < g_fixed.size(); ++i) g_fixed[i] = uint8_t((i / 4) % 251);
    FUZZ_CHECK(stbi_write_png((g_root / "fixed.png").c_str(), 512, 512, 4, g_fixed.data(), 512 * 4));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string picture = (g_root / "picture.png").string();
    std::ofstream(picture, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    auto first = LoadInBatch(picture);
    auto again = LoadInBatch(picture);
    FUZZ_CHECK((first == nullptr) == (again == nullptr));
    if (first && again && !first->pixels.empty() && !again->pixels.empty()) FUZZ_CHECK(first->pixels == again->pixels);

    // The fixed picture's entry (the only one of its size), overwritten after its header: for
    // one input in four, since each rewrite of the 1 MB entry is synced to disk.
    if (size % 4 != 0) return 0;
    auto kept = LoadInBatch((g_root / "fixed.png").string());
    FUZZ_CHECK(kept && kept->pixels == g_fixed);
    std::error_code ec;
    for (auto& e : fs::directory_iterator(g_root / "data" / "pictures", ec)) {
        if (e.path().extension() != ".rgba" || fs::file_size(e.path(), ec) != 32 + g_fixed.size()) continue;
        std::string entry;
        {
            std::ifstream in(e.path(), std::ios::binary);
            entry.assign(32, '\0');
            in.read(entry.data(), 32);
        }
        for (size_t i = 0; i < size && i < 64; ++i) entry += char(data[size - 1 - i]);
        std::ofstream(e.path(), std::ios::binary | std::ios::trunc) << entry;
    }
    auto forged = LoadInBatch((g_root / "fixed.png").string());
    FUZZ_CHECK(forged && forged->pixels == g_fixed);
    return 0;
}
