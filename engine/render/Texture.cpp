// PNG decoding through stb_image (Debian's libstb carries the implementation).
#include "Texture.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stb_image.h>

#include "engine/core/Engine.h"
#include "engine/core/Files.h"
#include "engine/core/Json.h"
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

// A picture file is read whole (without blocking, and only if it is a plain file), its size
// taken from its header, and only then decoded: a small file that claims a huge picture is
// refused before a byte of it is inflated.
Result<std::string> ReadPicture(const std::string& path, int& w, int& h)
{
    using R = Result<std::string>;
    auto bytes = ReadTextFile(path, kMaxPictureFileBytes);
    if (!bytes) return R::Fail(bytes.error());
    const std::string& b = bytes.value();
    int n = 0;
    if (b.size() > size_t(INT32_MAX) ||
        !stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(b.data()), int(b.size()), &w, &h, &n))
        return R::Fail(path + ": " + FailureReason());
    if (w <= 0 || h <= 0 || w > kMaxPictureSide || h > kMaxPictureSide)
        return R::Fail(Str(path, ": the picture is ", w, "x", h, ", larger than ", kMaxPictureSide, "x", kMaxPictureSide));
    return bytes;
}

// Decodes bytes that ReadPicture took, to RGBA8 of the size it found.
bool DecodePicture(const std::string& bytes, const std::string& path, int w, int h, std::vector<uint8_t>& pixels, std::string& error)
{
    int dw = 0, dh = 0, n = 0;
    stbi_uc* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), int(bytes.size()), &dw, &dh, &n, 4);
    if (!data) {
        error = path + ": " + FailureReason();
        return false;
    }
    bool same = dw == w && dh == h;
    if (same) pixels.assign(data, data + size_t(w) * size_t(h) * 4);
    else error = path + ": the picture's header and its pixels differ in size";
    stbi_image_free(data);
    return same;
}

// Large pictures (a lightmap) are also kept decoded in the data folder's picture cache:
// inflating a 2048 x 2048 PNG takes tens of milliseconds, reading its pixels a few. An entry
// is named by the hash of the picture file's bytes (the same lightmap in any install folder
// is one entry) and holds the source's size and hash, the picture's size, then its RGBA8
// rows; anything else in the file (damaged, forged, of another version, not a plain file) is
// not taken, and the picture is decoded again. Entries not used for longest go first once
// the cache holds more than kCacheMaxEntries or kCacheMaxBytes.
constexpr size_t kCachedFromBytes = size_t(1) << 20;
constexpr size_t kCacheMaxEntries = 16;
constexpr uintmax_t kCacheMaxBytes = uintmax_t(256) << 20;
constexpr char kCacheMagic[8] = {'G', 'H', 'P', 'I', 'X', 'E', 'L', '2'};

struct CacheHeader {
    char magic[8];
    uint32_t width, height;
    uint64_t sourceSize;
    uint64_t sourceHash;
};

struct CacheEntry {
    std::string path; // empty: not cached
    CacheHeader header{};
};

uint64_t ContentHash(const std::string& bytes)
{
    uint64_t hash = 1469598103934665603ull; // FNV-1a
    for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

// The picture cache's folder in the data folder: a real folder, never a link out of it.
std::string CacheFolder(const std::string& dataDir)
{
    std::string dir = (std::filesystem::path(dataDir) / "pictures").string();
    return CreateOwnFolder(dir) ? dir : std::string();
}

// The cache entry for a picture of this size, or none (no data folder, a small picture).
CacheEntry CacheEntryFor(const std::string& dataDir, const std::string& bytes, int w, int h)
{
    CacheEntry e;
    if (dataDir.empty() || size_t(w) * size_t(h) * 4 < kCachedFromBytes) return e;
    std::string folder = CacheFolder(dataDir);
    if (folder.empty()) return e;
    uint64_t hash = ContentHash(bytes);
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.rgba", static_cast<unsigned long long>(hash));
    e.path = (std::filesystem::path(folder) / name).string();
    std::memcpy(e.header.magic, kCacheMagic, sizeof kCacheMagic);
    e.header.width = uint32_t(w);
    e.header.height = uint32_t(h);
    e.header.sourceSize = bytes.size();
    e.header.sourceHash = hash;
    return e;
}

bool ReadAll(int fd, void* to, size_t n)
{
    auto* p = static_cast<char*>(to);
    while (n > 0) {
        ssize_t got = ::read(fd, p, n);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        p += got;
        n -= size_t(got);
    }
    return true;
}

bool ReadCache(const CacheEntry& e, std::vector<uint8_t>& pixels)
{
    // Not blocking, not through a link, and only a plain file of exactly the entry's size.
    int fd = ::open(e.path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    const size_t size = size_t(e.header.width) * size_t(e.header.height) * 4;
    struct stat st {};
    CacheHeader h{};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && uint64_t(st.st_size) == sizeof h + size &&
              ReadAll(fd, &h, sizeof h) && std::memcmp(&h, &e.header, sizeof h) == 0;
    if (ok) {
        pixels.resize(size);
        ok = ReadAll(fd, pixels.data(), size);
        if (!ok) pixels.clear();
        else ::futimens(fd, nullptr); // used now: the last to be pruned
    }
    ::close(fd);
    return ok;
}

// Drops the entries used longest ago while the cache is over its limits.
void PruneCache(const std::string& folder)
{
    namespace fs = std::filesystem;
    struct Found {
        fs::path path;
        fs::file_time_type used;
        uintmax_t size;
    };
    std::vector<Found> found;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        if (p.extension() != ".rgba" || !it->is_regular_file(ec)) continue;
        std::error_code e2;
        auto used = fs::last_write_time(p, e2);
        auto size = fs::file_size(p, e2);
        if (!e2) found.push_back({p, used, size});
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.used > b.used; });
    uintmax_t total = 0;
    for (size_t i = 0; i < found.size(); ++i) {
        total += found[i].size;
        if (i >= kCacheMaxEntries || total > kCacheMaxBytes) fs::remove(found[i].path, ec);
    }
}

void WriteCache(const CacheEntry& e, const std::vector<uint8_t>& pixels)
{
    // Written beside and renamed, so a crash never leaves half an entry under the real name.
    std::string bytes(reinterpret_cast<const char*>(&e.header), sizeof e.header);
    bytes.append(reinterpret_cast<const char*>(pixels.data()), pixels.size());
    Status written = WriteFileReplacing(e.path, bytes);
    if (!written) {
        Log::Warning("Picture cache: " + written.error());
        return;
    }
    PruneCache(std::filesystem::path(e.path).parent_path().string());
}

// Decodes into t, whose size the file's header gave, from the cache or the file's bytes.
void Decode(Texture& t, const std::string& path, const std::string& bytes, const CacheEntry& cache, std::string& error)
{
    try {
        if (!cache.path.empty() && ReadCache(cache, t.pixels)) return;
        if (!DecodePicture(bytes, path, t.width, t.height, t.pixels, error)) return;
        if (!cache.path.empty()) WriteCache(cache, t.pixels);
    } catch (const std::exception& e) {
        // Out of memory, most likely: the picture is left undecoded, and says why.
        t.pixels.clear();
        error = path + ": " + e.what();
    }
}
} // namespace

Result<std::shared_ptr<Texture>> Texture::Load(const std::string& path)
{
    using R = Result<std::shared_ptr<Texture>>;
    if (LoadJobs::batchOpen()) {
        auto& prefetched = Prefetched();
        if (auto it = prefetched.find(path); it != prefetched.end()) {
            std::shared_ptr<Texture> t = std::move(it->second);
            prefetched.erase(it);
            return t;
        }
    }
    int w = 0, h = 0;
    auto bytes = ReadPicture(path, w, h);
    if (!bytes) return R::Fail(bytes.error());
    auto t = std::make_shared<Texture>();
    t->width = w;
    t->height = h;
    t->m_source = path;
    if (LoadJobs::batchOpen()) {
        const Engine* engine = Engine::Current();
        std::string dataDir = engine ? engine->dataDir : std::string();
        auto shared = std::make_shared<const std::string>(std::move(bytes.value()));
        LoadJobs::Start([t, path, shared, dataDir, w, h] {
            Decode(*t, path, *shared, CacheEntryFor(dataDir, *shared, w, h), t->m_decodeError);
        });
        return t;
    }
    std::string error;
    if (!DecodePicture(bytes.value(), path, w, h, t->pixels, error)) return R::Fail(error);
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
    int w = 0, h = 0;
    if (auto bytes = ReadPicture(m_source, w, h); !bytes) error = bytes.error();
    else if (w != width || h != height) error = m_source + ": changed size since it was first read";
    else {
        const Engine* engine = Engine::Current();
        Decode(*this, m_source, bytes.value(), CacheEntryFor(engine ? engine->dataDir : std::string(), bytes.value(), w, h), error);
    }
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
