// Baked light: the cube's and the furniture's lightmap UVs, the house's places in its
// lightmap as the scenes carry them, and on screen (a real GL frame) a lightmapped wall
// that shows its baked light plus only the lights that move, and the torch's shadow.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <stb_image.h>
#include <stb_image_write.h>

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/platform/QualitySettings.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Model.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "support/TestWorld.h"

namespace fs = std::filesystem;

namespace {

const fs::path kAssets = GRIMHOLD_SOURCE_ASSETS;

TEST(Lightmaps, EachFaceOfTheCubeHasItsOwnCellOfTheLightmap)
{
    auto cube = gh::Mesh::Cube();
    ASSERT_EQ(cube->vertices.size(), 24u);
    for (size_t i = 0; i < cube->vertices.size(); ++i) {
        const int face = int(i / 4), col = face / 2, row = face % 2;
        const gh::Vec2 uv = cube->vertices[i].uv2;
        // Inside the face's cell, clear of its edges by the inset.
        EXPECT_GT(uv.x, float(col) / 3 + 0.01f) << i;
        EXPECT_LT(uv.x, float(col + 1) / 3 - 0.01f) << i;
        EXPECT_GT(uv.y, float(row) / 2 + 0.01f) << i;
        EXPECT_LT(uv.y, float(row + 1) / 2 - 0.01f) << i;
    }
}

TEST(Lightmaps, FurnitureModelsCarryLightmapUVsInTheUnitSquare)
{
    for (const char* name : {"Bed", "Sofa", "Wardrobe", "Table"}) {
        auto model = gh::Model::Load((kAssets / "models" / (std::string(name) + ".glb")).string(), name);
        ASSERT_TRUE(model) << model.error();
        const gh::Mesh& mesh = *model.value()->mesh;
        float lo = 1, hi = 0;
        for (const gh::Vertex& v : mesh.vertices) {
            EXPECT_GE(v.uv2.x, 0.0f);
            EXPECT_LE(v.uv2.x, 1.0f);
            EXPECT_GE(v.uv2.y, 0.0f);
            EXPECT_LE(v.uv2.y, 1.0f);
            lo = std::min({lo, v.uv2.x, v.uv2.y});
            hi = std::max({hi, v.uv2.x, v.uv2.y});
        }
        EXPECT_GT(hi - lo, 0.5f) << name << ": the faces are spread over the square";
    }
}

// Every static renderer of the house has a rectangle of the lightmap to itself, and the
// lightmap the scene names is committed.
TEST(Lightmaps, TheHousesStaticRenderersEachHaveTheirOwnPlaceInTheLightmap)
{
    std::ifstream in(kAssets / "scenes" / "Game.json");
    const nlohmann::json scene = nlohmann::json::parse(in);
    const auto& render = scene["settings"]["render"];
    ASSERT_EQ(render["lightmaps"].size(), 1u);
    const fs::path png = kAssets / "lightmaps" / (render["lightmaps"][0].get<std::string>() + ".png");
    int w = 0, h = 0, n = 0;
    ASSERT_TRUE(stbi_info(png.string().c_str(), &w, &h, &n)) << png;
    EXPECT_EQ(w, h);

    struct Rect {
        std::string name;
        float x0, y0, x1, y1;
    };
    std::vector<Rect> rects;
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& o) {
        for (const auto& c : o.value("components", nlohmann::json::array()))
            if (c["type"] == "MeshRenderer") {
                ASSERT_EQ(c.value("lightmapIndex", -1), 0) << o.value("name", "");
                const auto& st = c["lightmapScaleOffset"];
                rects.push_back({o.value("name", ""), st[2], st[3], float(st[2]) + float(st[0]), float(st[3]) + float(st[1])});
            }
        for (const auto& child : o.value("children", nlohmann::json::array())) walk(child);
    };
    for (const auto& o : scene["objects"])
        if (o.value("name", "") == "House") walk(o);
    ASSERT_GT(rects.size(), 40u);
    for (size_t i = 0; i < rects.size(); ++i) {
        const Rect& a = rects[i];
        EXPECT_TRUE(a.x0 >= 0 && a.y0 >= 0 && a.x1 <= 1 && a.y1 <= 1 && a.x1 > a.x0 && a.y1 > a.y0) << a.name;
        for (size_t j = i + 1; j < rects.size(); ++j) {
            const Rect& b = rects[j];
            EXPECT_FALSE(a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1) << a.name << " overlaps " << b.name;
        }
    }
}

// A real frame of 160 x 120 from a camera at the origin looking along +Z.
struct LitFrame {
    grimhold::test::TestWorld w;
    gh::Camera* cam = nullptr;
    std::string path = (fs::temp_directory_path() / ("grimhold_lightmap_" + std::to_string(::getpid()) + ".png")).string();

    LitFrame()
    {
        gh::InstallRender(w.engine(), false);
        gh::QualitySettings::Configure(nlohmann::json::parse(
            R"({"levels": [{"name": "Test", "renderScale": 1.0, "maxLights": 4, "shadows": true}], "default": 0})"));
        gh::QualitySettings::SetQualityLevel(0, true);
        gh::RenderSettings::Reset();
        gh::RenderSettings::Get().fog = false;
        gh::RenderSettings::Get().ambientLight = gh::Color::black();
        cam = w.Create("cam")->AddComponent<gh::Camera>();
        cam->backgroundColor = gh::Color::black();
    }
    ~LitFrame()
    {
        gh::RenderSettings::Reset();
        fs::remove(path);
    }
    gh::GameObject* Wall(gh::Vec3 pos, gh::Vec3 scale)
    {
        gh::GameObject* go = w.Create("wall");
        go->transform().setPosition(pos);
        go->transform().setLocalScale(scale);
        go->AddComponent<gh::MeshFilter>()->SetMesh(gh::Mesh::Cube());
        go->AddComponent<gh::MeshRenderer>()->setSharedMaterial(std::make_shared<gh::Material>());
        return go;
    }
    // A wall across the view at z 3, in a lightmap (scale 2) that holds the one texel everywhere.
    void LightmappedWall(gh::Color texel)
    {
        gh::RenderSettings::Get().lightmaps = {gh::Texture::Solid(texel, 4)};
        gh::RenderSettings::Get().lightmapScale = 2;
        Wall({0, 0, 3}, {6, 6, 0.1f})->GetComponent<gh::MeshRenderer>()->lightmapIndex = 0;
    }
    gh::Light* Lamp(gh::Vec3 pos, float intensity)
    {
        gh::GameObject* go = w.Create("lamp");
        go->transform().setPosition(pos);
        auto* l = go->AddComponent<gh::Light>();
        l->intensity = intensity;
        l->range = 20;
        return l;
    }
    // The brightness (0..1) where a world point shows, averaged over a few pixels.
    float At(gh::Vec3 world)
    {
        gh::Renderer::RequestScreenshot(path);
        w.Step();
        int iw = 0, ih = 0, n = 0;
        stbi_uc* px = stbi_load(path.c_str(), &iw, &ih, &n, 4);
        if (!px) return -1;
        gh::Vec3 v = cam->WorldToViewportPoint(world);
        int cx = int(v.x * float(iw)), cy = int((1 - v.y) * float(ih));
        double sum = 0;
        int count = 0;
        for (int y = cy - 2; y <= cy + 2; ++y)
            for (int x = cx - 2; x <= cx + 2; ++x)
                if (x >= 0 && y >= 0 && x < iw && y < ih) {
                    const stbi_uc* p = &px[(size_t(y) * size_t(iw) + size_t(x)) * 4];
                    sum += (0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2]) / 255.0;
                    ++count;
                }
        stbi_image_free(px);
        return count ? float(sum / count) : -1;
    }
};

bool OpenWindow()
{
    gh::Status s = grimhold::test::OpenOffscreenWindow(160, 120, "Grimhold lightmap test");
    EXPECT_TRUE(s.ok()) << "no GL context: " << s.error() << " (set GRIMHOLD_NO_GL=1 only where no GL can exist)";
    return s.ok();
}

TEST(Lightmaps, ALightmappedWallShowsItsBakedLightAndOnlyTheLightsThatMove)
{
    if (std::getenv("GRIMHOLD_NO_GL")) GTEST_SKIP() << "GRIMHOLD_NO_GL is set";
    if (!OpenWindow()) return;
    {
        LitFrame f;
        // The whole lightmap holds 0.5: the wall's baked light is 0.5 squared times the scale 2.
        f.LightmappedWall({0.5f, 0.5f, 0.5f, 1});
        gh::Light* baked = f.Lamp({0, 0, 1}, 3);
        baked->baked = true;
        const gh::Vec3 centre{0, 0, 2.95f};
        EXPECT_NEAR(f.At(centre), 0.5f, 0.04f) << "baked light only: the baked lamp is in the lightmap already";

        // A lamp that moves or changes adds to it.
        gh::Light* flicker = f.Lamp({0, 0, 1}, 0.3f);
        const float withFlicker = f.At(centre);
        EXPECT_GT(withFlicker, 0.6f);
        flicker->setEnabled(false);

        // Without the lightmap the same wall takes every lamp, the baked one too.
        gh::RenderSettings::Get().useLightmaps = false;
        EXPECT_GT(f.At(centre), 0.9f);

        // A renderer without a lightmap place (or a lightmap that did not load) is lit directly.
        gh::RenderSettings::Get().useLightmaps = true;
        gh::RenderSettings::Get().lightmaps = {nullptr};
        EXPECT_GT(f.At(centre), 0.9f);
    }
    gh::Platform::Shutdown();
}

// A lightmap read from a file is held once: the GL texture keeps it and its pixels go; when it
// must go up again (here: it changed) they are read back from the file, and a file gone by then
// leaves the wall lit directly, with a log line.
TEST(Lightmaps, ALightmapIsHeldOnceOnTheGpuAndReadAgainWhenItMustGoUpAgain)
{
    if (std::getenv("GRIMHOLD_NO_GL")) GTEST_SKIP() << "GRIMHOLD_NO_GL is set";
    if (!OpenWindow()) return;
    {
        LitFrame f;
        const std::string png = f.path + ".lightmap.png";
        {
            auto solid = gh::Texture::Solid({0.5f, 0.5f, 0.5f, 1}, 4);
            ASSERT_TRUE(stbi_write_png(png.c_str(), 4, 4, 4, solid->pixels.data(), 16));
        }
        auto loaded = gh::Texture::Load(png);
        ASSERT_TRUE(loaded.ok());
        gh::Texture& t = *loaded.value();
        t.name = "Room";
        t.repeat = t.mipmaps = t.keepPixels = false;
        gh::RenderSettings::Get().lightmaps = {loaded.value()};
        gh::RenderSettings::Get().lightmapScale = 2;
        f.Wall({0, 0, 3}, {6, 6, 0.1f})->GetComponent<gh::MeshRenderer>()->lightmapIndex = 0;
        const gh::Vec3 centre{0, 0, 2.95f};
        for (int frame = 0; frame < 2; ++frame) {
            EXPECT_NEAR(f.At(centre), 0.5f, 0.04f) << "frame " << frame;
            EXPECT_TRUE(t.pixels.empty() && t.loaded()) << "on the GPU alone";
        }
        t.MarkChanged();
        EXPECT_NEAR(f.At(centre), 0.5f, 0.04f) << "read again and up again";
        EXPECT_TRUE(t.pixels.empty() && t.loaded());

        fs::remove(png);
        t.MarkChanged();
        gh::LogCapture log;
        f.Lamp({0, 0, 1}, 1);
        f.At(centre);
        EXPECT_FALSE(t.loaded());
        EXPECT_EQ(log.countContaining("when read again; not drawn"), 1);
        EXPECT_GT(f.At(centre), 0.6f) << "lit directly by the lamp, as without a lightmap";
    }
    gh::Platform::Shutdown();
}

// A flickering lamp's light is baked apart, at intensity 1, into the lightmap's fourth
// channel: the wall shows it scaled by the lamp's live intensity, and by nothing once it is off.
TEST(Lightmaps, AFlickeringLampsBakedLightFollowsItsIntensity)
{
    if (std::getenv("GRIMHOLD_NO_GL")) GTEST_SKIP() << "GRIMHOLD_NO_GL is set";
    if (!OpenWindow()) return;
    {
        LitFrame f;
        // Colour 0.5 (0.5 of baked light at the scale 2), fourth channel 0.5 (the lamp's light at 1: 0.5 too).
        f.LightmappedWall({0.5f, 0.5f, 0.5f, 0.5f});
        gh::Light* lamp = f.Lamp({0, 0, 1}, 0);
        lamp->bakedFlicker = true;
        lamp->range = 5;
        const gh::Vec3 centre{0, 0, 2.95f};
        struct Case {
            float intensity, shows;
        };
        for (Case c : {Case{0, 0.5f}, Case{0.3f, 0.65f}, Case{0.6f, 0.8f}}) {
            lamp->intensity = c.intensity;
            EXPECT_NEAR(f.At(centre), c.shows, 0.04f) << "at intensity " << c.intensity;
        }
        lamp->setEnabled(false);
        EXPECT_NEAR(f.At(centre), 0.5f, 0.04f) << "switched off";
        lamp->setEnabled(true);
        lamp->transform().setPosition({0, 0, -20}); // too far to reach the wall: not its lamp
        EXPECT_NEAR(f.At(centre), 0.5f, 0.04f) << "out of reach";
    }
    gh::Platform::Shutdown();
}

TEST(Lightmaps, TheTorchsShadowFallsOnTheWallBehindWhatStandsInItsLight)
{
    if (std::getenv("GRIMHOLD_NO_GL")) GTEST_SKIP() << "GRIMHOLD_NO_GL is set";
    if (!OpenWindow()) return;
    {
        LitFrame f;
        f.Wall({0, 0, 6}, {20, 20, 0.1f});
        // The torch a step to the left of the camera, a post between it and the wall.
        gh::GameObject* torch = f.w.Create("torch");
        torch->transform().setPosition({-1, 0, 0});
        auto* spot = torch->AddComponent<gh::Light>();
        spot->type = gh::LightType::Spot;
        spot->spotAngle = 70;
        spot->range = 20;
        spot->intensity = 1.5f;
        spot->shadows = true;
        gh::GameObject* post = f.Wall({-1, 0, 2}, {0.5f, 0.5f, 0.5f});
        const gh::Vec3 behind{-1, 0, 5.9f}, beside{0.6f, 0, 5.9f};
        const float shadowed = f.At(behind);
        const int drawsWithMap = gh::Renderer::stats().drawCalls;
        const float lit = f.At(beside);
        EXPECT_GT(lit, 0.3f);
        EXPECT_LT(shadowed, lit * 0.3f) << "the post's shadow";
        // While nothing in the light's cone moves, its shadow map is kept, not drawn again.
        EXPECT_EQ(gh::Renderer::stats().drawCalls, drawsWithMap - 2) << "the post's and the wall's shadow draws spared";
        // Once the post moves, it is: the shadow follows it.
        post->transform().setPosition({-0.4f, 0, 2});
        EXPECT_GT(f.At(behind), lit * 0.8f) << "the post moved out of the way";
        EXPECT_LT(f.At(beside), lit * 0.3f) << "its shadow moved with it";

        // Without shadows (a low quality level) the place behind the post is lit.
        post->transform().setPosition({-1, 0, 2});
        spot->shadows = false;
        EXPECT_GT(f.At(behind), lit * 0.8f);
    }
    gh::Platform::Shutdown();
}

} // namespace
