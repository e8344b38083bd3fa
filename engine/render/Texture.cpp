// PNG decoding through stb_image (Debian's libstb carries the implementation).
#include "Texture.h"

#include <atomic>
#include <cstring>

#include <stb_image.h>

#include "engine/core/Log.h"
#include "engine/scene/Assets.h"

namespace gh {

namespace {
std::atomic<uint64_t> g_nextSerial{1};
} // namespace

Texture::Texture() : m_serial(g_nextSerial++) {}

Result<std::shared_ptr<Texture>> Texture::Load(const std::string& path)
{
    int w = 0, h = 0, n = 0;
    stbi_uc* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!data) return Result<std::shared_ptr<Texture>>::Fail(path + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "unreadable image"));
    auto t = std::make_shared<Texture>();
    t->width = w;
    t->height = h;
    t->pixels.assign(data, data + size_t(w) * size_t(h) * 4);
    stbi_image_free(data);
    return t;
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
        return r;
    });
}

} // namespace gh
