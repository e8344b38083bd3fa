// Fog and ambient light, and their section of scene settings.
#include "RenderSettings.h"

#include "Texture.h"
#include "engine/core/Engine.h"
#include "engine/core/LoadJobs.h"
#include "engine/scene/Assets.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneBuilder.h"

namespace gh {

namespace {
// The scene section as a record, so that it reads with the usual field errors.
struct RenderSection {
    bool fog = true;
    Color fogColor = Color::black();
    float fogStartDistance = 0.0f;
    float fogEndDistance = 300.0f;
    Color ambientLight{0.2f, 0.2f, 0.2f, 1.0f};
    std::vector<std::string> lightmaps;
    float lightmapScale = 1.0f;
    static void Fields(auto& f)
    {
        f("lightmaps", &RenderSection::lightmaps);
        f("lightmapScale", &RenderSection::lightmapScale);
        f("fog", &RenderSection::fog);
        f("fogColor", &RenderSection::fogColor);
        f("fogStartDistance", &RenderSection::fogStartDistance);
        f("fogEndDistance", &RenderSection::fogEndDistance);
        f("ambientLight", &RenderSection::ambientLight);
    }
};
} // namespace

float RenderSettings::SafeBrightness(float b)
{
    if (!std::isfinite(b)) return 1.0f;
    return std::clamp(b, kMinBrightness, kMaxBrightness);
}

float RenderSettings::Apply(float value, float b)
{
    return std::pow(std::clamp(value, 0.0f, 1.0f), 1.0f / SafeBrightness(b));
}

RenderSettings& RenderSettings::Get() { return EngineState<RenderSettings>(); }

void RenderSettings::Reset() { Get() = RenderSettings{}; }

void RenderSettings::RegisterSceneSettings()
{
    SceneBuilder::RegisterSettings("render", [](const json& section, ReadContext& ctx, std::function<void()>& apply) {
        RenderSection s;
        if (!ReadFields(s, section, ctx)) return false;
        if (s.fogEndDistance <= s.fogStartDistance) {
            Log::Warning(Str(ctx.file, ": settings.render: fogEndDistance ", s.fogEndDistance, " is not beyond fogStartDistance ",
                             s.fogStartDistance, "; the fog ends 1 unit after it starts"));
            s.fogEndDistance = s.fogStartDistance + 1;
        }
        // Read now (their decoding starts), put in place only once the scene is accepted.
        auto maps = std::make_shared<std::vector<std::shared_ptr<Texture>>>();
        for (const std::string& name : s.lightmaps) {
            // A lightmap that is missing or unreadable leaves its surfaces to the lights themselves.
            std::string path = Assets::FindFile("lightmaps", name, {".png"});
            auto t = path.empty() ? Result<std::shared_ptr<Texture>>::Fail("no file lightmaps/" + name + ".png in the asset folders")
                                  : Texture::Load(path);
            if (!t) {
                Log::Warning(Str(ctx.file, ": settings.render: lightmap \"", name, "\": ", t.error(), "; its surfaces are lit directly"));
                maps->push_back(nullptr);
                continue;
            }
            t.value()->name = name;
            t.value()->repeat = false;
            t.value()->mipmaps = false;
            t.value()->keepPixels = false; // drawn only: the GL texture is the one copy
            maps->push_back(t.value());
            // Decoded on a worker during a scene load: one that turned out unreadable goes as above.
            LoadJobs::AtBatchEnd([t = t.value(), index = maps->size() - 1, file = ctx.file] {
                if (!t->pixels.empty() || t->decodeError().empty()) return;
                Log::Warning(Str(file, ": settings.render: lightmap \"", t->name, "\": ", t->decodeError(), "; its surfaces are lit directly"));
                std::vector<std::shared_ptr<Texture>>& live = Get().lightmaps;
                if (index < live.size() && live[index] == t) live[index] = nullptr;
            });
        }
        apply = [s, maps] {
            RenderSettings& r = Get();
            r.fog = s.fog;
            r.fogColor = s.fogColor;
            r.fogStartDistance = s.fogStartDistance;
            r.fogEndDistance = s.fogEndDistance;
            r.ambientLight = s.ambientLight;
            r.lightmapScale = std::isfinite(s.lightmapScale) && s.lightmapScale > 0 ? s.lightmapScale : 1.0f;
            r.lightmaps = *maps;
        };
        return true;
    });
    // The lightmaps are the largest pictures of a scene: their decoding starts before the
    // scene's objects are built, and runs beside it.
    SceneBuilder::RegisterSettingsPrefetch("render", [](const json& section) {
        if (!section.is_object() || !section.contains("lightmaps") || !section["lightmaps"].is_array()) return;
        for (const json& name : section["lightmaps"])
            if (name.is_string()) Texture::Prefetch(Assets::FindFile("lightmaps", name.get<std::string>(), {".png"}));
    });
}

} // namespace gh
