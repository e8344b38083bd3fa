// PNG decoding through stb_image (Debian's libstb carries the implementation).
#include "Texture.h"

#include <atomic>
#include <cstring>
#include <map>

#include <stb_image.h>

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

// Decodes into t, whose size the file's header gave (a file that changed since says so).
void Decode(Texture& t, const std::string& path, std::string& error)
{
    int w = 0, h = 0, n = 0;
    stbi_uc* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!data) {
        error = path + ": " + FailureReason();
        return;
    }
    if (w != t.width || h != t.height) error = path + ": the picture changed while it was read";
    else t.pixels.assign(data, data + size_t(w) * size_t(h) * 4);
    stbi_image_free(data);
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
        LoadJobs::Start([t, path] { Decode(*t, path, t->m_decodeError); });
        return t;
    }
    auto t = std::make_shared<Texture>();
    int w = 0, h = 0, n = 0;
    stbi_uc* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!data) return Result<std::shared_ptr<Texture>>::Fail(path + ": " + FailureReason());
    t->width = w;
    t->height = h;
    t->pixels.assign(data, data + size_t(w) * size_t(h) * 4);
    stbi_image_free(data);
    return t;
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
