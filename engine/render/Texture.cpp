// PNG decoding through stb_image (Debian's libstb carries the implementation).
#include "Texture.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include <stb_image.h>

#include "engine/core/Engine.h"
#include "engine/core/LoadJobs.h"
#include "engine/core/Log.h"
#include "engine/scene/Assets.h"

namespace gh {

namespace {
std::atomic<uint64_t> g_nextSerial{1};
} // namespace

Texture::Texture() : m_serial(g_nextSerial++) {}

namespace {
// Pictures prefetched in the open load batch, by path; emptied when the batch ends.
std::map<std::string, std::shared_ptr<Texture>>& Prefetched()
{
    static std::map<std::string, std::shared_ptr<Texture>> m;
    return m;
}

std::string FailureReason()
{
    const char* why = stbi_failure_reason();
    return why ? why : "unreadable image";
}

// Large pictures (a lightmap) are also kept decoded in the data folder's picture cache:
// inflating a 2048 x 2048 PNG takes tens of milliseconds, reading its pixels a few. An entry
// is the source's size and time, the picture's size, then its RGBA8 rows; anything else in
// the file (damaged, forged, of another version) is not taken, and the PNG is decoded again.
constexpr size_t kCachedFromBytes = size_t(1) << 20;
constexpr char kCacheMagic[8] = {'G', 'H', 'P', 'I', 'X', 'E', 'L', '1'};

struct CacheHeader {
    char magic[8];
    uint32_t width, height;
    uint64_t sourceSize;
    int64_t sourceTime;
};

struct CacheEntry {
    std::string path; // empty: not cached
    CacheHeader header{};
};

// The cache entry for a picture of this size, or none (no data folder, a small picture).
CacheEntry CacheEntryFor(const std::string& source, int w, int h)
{
    CacheEntry e;
    const Engine* engine = Engine::Current();
    if (!engine || engine->dataDir.empty() || size_t(w) * size_t(h) * 4 < kCachedFromBytes) return e;
    std::error_code ec;
    std::filesystem::path abs = std::filesystem::absolute(source, ec);
    uint64_t size = std::filesystem::file_size(source, ec);
    if (ec) return e;
    auto time = std::filesystem::last_write_time(source, ec);
    if (ec) return e;
    std::string key = abs.lexically_normal().string();
    uint64_t hash = 1469598103934665603ull; // FNV-1a
    for (unsigned char c : key) hash = (hash ^ c) * 1099511628211ull;
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.rgba", static_cast<unsigned long long>(hash));
    e.path = (std::filesystem::path(engine->dataDir) / "pictures" / name).string();
    std::memcpy(e.header.magic, kCacheMagic, sizeof kCacheMagic);
    e.header.width = uint32_t(w);
    e.header.height = uint32_t(h);
    e.header.sourceSize = size;
    e.header.sourceTime = int64_t(time.time_since_epoch().count());
    return e;
}

bool ReadCache(const CacheEntry& e, std::vector<uint8_t>& pixels)
{
    std::ifstream in(e.path, std::ios::binary);
    CacheHeader h{};
    if (!in || !in.read(reinterpret_cast<char*>(&h), sizeof h) || std::memcmp(&h, &e.header, sizeof h) != 0) return false;
    pixels.resize(size_t(h.width) * size_t(h.height) * 4);
    bool whole = in.read(reinterpret_cast<char*>(pixels.data()), std::streamsize(pixels.size())) && in.peek() == EOF;
    if (!whole) pixels.clear();
    return whole;
}

void WriteCache(const CacheEntry& e, const std::vector<uint8_t>& pixels)
{
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(e.path).parent_path(), ec);
    // Written beside and renamed, so a crash never leaves half an entry under the real name.
    std::string tmp = e.path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return;
        out.write(reinterpret_cast<const char*>(&e.header), sizeof e.header);
        out.write(reinterpret_cast<const char*>(pixels.data()), std::streamsize(pixels.size()));
        if (!out) {
            out.close();
            std::filesystem::remove(tmp, ec);
            return;
        }
    }
    std::filesystem::rename(tmp, e.path, ec);
    if (ec) std::filesystem::remove(tmp, ec);
}

// Decodes into t, whose size the file's header gave (a file that changed since says so).
void Decode(Texture& t, const std::string& path, const CacheEntry& cache, std::string& error)
{
    if (!cache.path.empty() && ReadCache(cache, t.pixels)) return;
    int w = 0, h = 0, n = 0;
    stbi_uc* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!data) {
        error = path + ": " + FailureReason();
        return;
    }
    if (w != t.width || h != t.height) error = path + ": the picture changed while it was read";
    else t.pixels.assign(data, data + size_t(w) * size_t(h) * 4);
    stbi_image_free(data);
    if (!cache.path.empty() && !t.pixels.empty()) WriteCache(cache, t.pixels);
}
} // namespace

Result<std::shared_ptr<Texture>> Texture::Load(const std::string& path)
{
    if (LoadJobs::batchOpen()) {
        auto& prefetched = Prefetched();
        if (auto it = prefetched.find(path); it != prefetched.end()) {
            std::shared_ptr<Texture> t = std::move(it->second);
            prefetched.erase(it);
            return t;
        }
        int w = 0, h = 0, n = 0;
        if (!stbi_info(path.c_str(), &w, &h, &n)) return Result<std::shared_ptr<Texture>>::Fail(path + ": " + FailureReason());
        auto t = std::make_shared<Texture>();
        t->width = w;
        t->height = h;
        t->m_source = path;
        LoadJobs::Start([t, path, cache = CacheEntryFor(path, w, h)] { Decode(*t, path, cache, t->m_decodeError); });
        return t;
    }
    auto t = std::make_shared<Texture>();
    int w = 0, h = 0, n = 0;
    stbi_uc* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!data) return Result<std::shared_ptr<Texture>>::Fail(path + ": " + FailureReason());
    t->width = w;
    t->height = h;
    t->m_source = path;
    t->pixels.assign(data, data + size_t(w) * size_t(h) * 4);
    stbi_image_free(data);
    return t;
}

void Texture::ReleasePixels()
{
    if (keepPixels || m_source.empty() || pixels.empty()) return;
    std::vector<uint8_t>().swap(pixels);
    m_released = true;
}

bool Texture::RestorePixels()
{
    if (!pixels.empty()) return true;
    if (!m_released) return false;
    m_released = false;
    std::string error;
    Decode(*this, m_source, CacheEntryFor(m_source, width, height), error);
    if (pixels.empty()) Log::Warning("Texture \"" + name + "\": " + (error.empty() ? m_source + ": unreadable" : error) + " when read again; not drawn");
    return !pixels.empty();
}

void Texture::Prefetch(const std::string& path)
{
    if (!LoadJobs::batchOpen() || path.empty() || Prefetched().count(path)) return;
    auto t = Load(path);
    if (!t) return; // Load says so again when it is asked for
    if (Prefetched().empty()) LoadJobs::AtBatchEnd([] { Prefetched().clear(); });
    Prefetched()[path] = t.value();
}

std::shared_ptr<Texture> Texture::Solid(Color c, int size)
{
    auto t = std::make_shared<Texture>();
    t->name = "solid";
    t->width = t->height = size;
    t->pixels.resize(size_t(size) * size_t(size) * 4);
    auto byte = [](float v) { return uint8_t(Clamp01(v) * 255.0f + 0.5f); };
    for (size_t i = 0; i < t->pixels.size(); i += 4) {
        t->pixels[i] = byte(c.r);
        t->pixels[i + 1] = byte(c.g);
        t->pixels[i + 2] = byte(c.b);
        t->pixels[i + 3] = byte(c.a);
    }
    return t;
}

void RegisterTextureLoader()
{
    Assets::RegisterLoader<Texture>([](const std::string& name) -> Result<std::shared_ptr<Texture>> {
        std::string path = Assets::FindFile("textures", name, {".png", ".jpg"});
        // A missing or broken picture should not stop a scene: grey stands in for it.
        if (path.empty()) {
            Log::Warning("Texture \"" + name + "\": no file textures/" + name + ".png in the asset folders; drawn plain grey");
            auto t = Texture::Solid({0.5f, 0.5f, 0.5f, 1});
            t->name = name;
            return t;
        }
        auto r = Texture::Load(path);
        if (!r) {
            Log::Warning("Texture \"" + name + "\": " + r.error() + "; drawn plain grey");
            auto t = Texture::Solid({0.5f, 0.5f, 0.5f, 1});
            t->name = name;
            return t;
        }
        r.value()->name = name;
        // Decoded on a worker during a scene load: a picture that turned out unreadable is grey too.
        LoadJobs::AtBatchEnd([t = r.value()] {
            if (!t->pixels.empty() || t->decodeError().empty()) return;
            Log::Warning("Texture \"" + t->name + "\": " + t->decodeError() + "; drawn plain grey");
            auto grey = Texture::Solid({0.5f, 0.5f, 0.5f, 1});
            t->width = grey->width;
            t->height = grey->height;
            t->pixels = std::move(grey->pixels);
            t->MarkChanged();
        });
        return r;
    });
}

} // namespace gh
