// A real GL frame: a lit, textured box near the camera, a wall far off in the
// fog, a spark burst; written to PNG and read back. Runs with the SDL offscreen
// driver (EGL, no X) unless SDL_VIDEODRIVER says otherwise; GRIMHOLD_NO_GL=1
// skips it on machines without any GL.
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>
#include <stb_image.h>

#include "RenderTestWorld.h"
#include "engine/platform/Platform.h"
#include "engine/platform/QualitySettings.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RunWindowed.h"
#include "engine/scene/Assets.h"


namespace {

// A screenshot read back as four bytes per pixel, top row first. A file that could not be opened
// leaves w at 0 and px empty, so the tests assert on the width before they read pixels.
struct Image {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    // Weighted brightness from 0 to 1; the weights add up to 1, so white gives 1. The caller keeps
    // x and y inside the image. In a 320 wide image the pixel (2, 1) starts at byte (320 + 2) * 4
    // = 1288.
    float Luma(int x, int y) const
    {
        const uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
        return (0.3f * p[0] + 0.59f * p[1] + 0.11f * p[2]) / 255.0f;
    }
    // Mean brightness of a box given in fractions of the image, y from the top.
    float Mean(float x0, float y0, float x1, float y1) const
    {
        double sum = 0;
        int n = 0;
        // The end row and column are left out. In a 320 x 240 image the box from 0.45 to 0.55
        // takes columns 144 to 175 and rows 108 to 131, 768 pixels.
        for (int y = int(y0 * h); y < int(y1 * h); ++y)
            for (int x = int(x0 * w); x < int(x1 * w); ++x, ++n) sum += Luma(x, y);
        // A box too small to hold a pixel gives 0 instead of a division by zero.
        return n ? float(sum / n) : 0;
    }
};

Image Load(const std::string& path)
{
    Image img;
    int n = 0;
    // The last argument makes stb return four channels whatever the file holds, which Luma's
    // stride relies on; n only receives the file's own count.
    stbi_uc* d = stbi_load(path.c_str(), &img.w, &img.h, &n, 4);
    if (d) {
        // The pixels are copied, so stb's buffer can be freed straight away.
        img.px.assign(d, d + size_t(img.w) * size_t(img.h) * 4);
        stbi_image_free(d);
    }
    return img;
}

std::shared_ptr<gh::Texture> Checker()
{
    auto t = std::make_shared<gh::Texture>();
    t->name = "checker";
    t->width = t->height = 64;
    t->pixels.resize(64 * 64 * 4);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Squares of 8 pixels: (8, 0) gives 1 + 0, odd and so light, while (8, 8) gives 1 + 1,
            // even and so dark.
            bool on = ((x / 8) + (y / 8)) % 2;
            uint8_t* p = &t->pixels[size_t(y * 64 + x) * 4];
            p[0] = on ? 240 : 120, p[1] = on ? 200 : 80, p[2] = on ? 150 : 40, p[3] = 255;
        }
    return t;
}

// The cube has sides of 1, so the scale is the box's size in world units. The object is returned
// so that the caller can still turn it.
gh::GameObject* Box(grimhold::test::TestWorld& w, const char* name, gh::Vec3 pos, gh::Vec3 scale, std::shared_ptr<gh::Material> m)
{
    gh::GameObject* go = w.Create(name);
    go->transform().setPosition(pos);
    go->transform().setLocalScale(scale);
    go->AddComponent<gh::MeshFilter>()->SetMesh(gh::Mesh::Cube());
    go->AddComponent<gh::MeshRenderer>()->setSharedMaterial(std::move(m));
    return go;
}

// A white unlit unit quad at z, facing the camera at the origin.
gh::GameObject* UnlitQuad(grimhold::test::TestWorld& w, float z)
{
    gh::GameObject* quad = w.Create("quad");
    quad->transform().setPosition({0, 0, z});
    quad->AddComponent<gh::MeshFilter>()->SetMesh(gh::Mesh::Quad());
    auto unlit = std::make_shared<gh::Material>();
    // Unlit, so the quad shows up in scenes that hold no light at all.
    unlit->lit = false;
    quad->AddComponent<gh::MeshRenderer>()->setSharedMaterial(unlit);
    return quad;
}

// A screenshot path of this test process in the temporary folder.
std::string TempPng(const std::string& tag)
{
    // The process id keeps test processes that run side by side off each other's files, and the
    // tag does the same for the tests within one process.
    return (std::filesystem::temp_directory_path() / ("grimhold_" + tag + "_" + std::to_string(::getpid()) + ".png")).string();
}

} // namespace

TEST(GlSmoke, FoggedFarWallIsDarkerThanTheLitNearBox)
{
    // Only the variable's presence counts: a value of 0 skips the test too.
    if (std::getenv("GRIMHOLD_NO_GL")) GTEST_SKIP() << "GRIMHOLD_NO_GL is set";
    gh::Status opened = grimhold::test::OpenOffscreenWindow(320, 240, "Grimhold render smoke test");
    // A missing GL context is a failure, not a skip, so a broken setup cannot pass unnoticed.
    ASSERT_TRUE(opened.ok()) << "no GL context: " << opened.error() << " (set GRIMHOLD_NO_GL=1 only where no GL can exist)";

    std::string path = std::getenv("GRIMHOLD_SMOKE_PNG") ? std::getenv("GRIMHOLD_SMOKE_PNG")
                                                       : TempPng("smoke");
    {
        // This block ends the world and the materials in it before Platform::Shutdown runs.
        grimhold::test::TestWorld w;
        auto* render = gh::InstallRender(w.engine(), false);
        // A headless renderer would leave no real pixels to judge, so the test stops here.
        ASSERT_FALSE(render->headless());

        gh::RenderSettings::Reset();
        gh::RenderSettings::Get().fog = true;
        gh::RenderSettings::Get().fogColor = gh::Color::black();
        // The box at z 3 stands just past the fog's start, while the wall's front face at 39.5 is
        // far beyond its end at 20.
        gh::RenderSettings::Get().fogStartDistance = 2;
        gh::RenderSettings::Get().fogEndDistance = 20;
        gh::RenderSettings::Get().ambientLight = {0.15f, 0.15f, 0.15f};

        gh::GameObject* cam = w.Create("cam");
        cam->transform().setPosition({0, 1, 0});
        cam->AddComponent<gh::Camera>()->backgroundColor = {0.02f, 0.02f, 0.05f};
        auto wood = std::make_shared<gh::Material>();
        wood->name = "checker box";
        wood->texture.asset = Checker();
        wood->tiling = {2, 2};
        auto plaster = std::make_shared<gh::Material>();
        plaster->name = "wall";
        Box(w, "near box", {0, 1, 3}, {1, 1, 1}, wood)->transform().setEulerAngles({0, 30, 0});
        Box(w, "far wall", {0, 1, 40}, {60, 30, 1}, plaster);
        // About 2 units from the box's centre with a range of 8, this lamp lights the box but
        // cannot reach the wall. The wall has only the sun and the ambient light.
        gh::GameObject* lamp = w.Create("lamp");
        lamp->transform().setPosition({0.5f, 2.2f, 1.5f});
        auto* point = lamp->AddComponent<gh::Light>();
        point->intensity = 2.5f;
        point->range = 8;
        gh::GameObject* sun = w.Create("sun");
        sun->transform().setEulerAngles({20, 0, 0});
        auto* dir = sun->AddComponent<gh::Light>();
        dir->type = gh::LightType::Directional;
        dir->intensity = 0.8f;
        gh::GameObject* sparks = w.Create("sparks");
        sparks->transform().setPosition({-0.8f, 1.5f, 3});
        auto* ps = sparks->AddComponent<gh::ParticleSystem>();
        ps->burstCount = 40;
        ps->startSpeed = 0.5f;
        ps->startSize = 0.15f;
        ps->startColor = {1, 0.8f, 0.3f, 1};

        w.Step();
        // The request is met by the Step that follows it, so the file can be read only after that
        // Step.
        gh::Renderer::RequestScreenshot(path);
        w.Step();
        const gh::RenderStats& st = gh::Renderer::stats();
        EXPECT_GE(st.drawCalls, 3); // box, wall, sparks
        // The sparks add a draw call but are not counted here. The wall is counted although the
        // fog hides it.
        EXPECT_EQ(st.renderersVisible, 2);

        Image fogged = Load(path);
        ASSERT_EQ(fogged.w, 320) << "no screenshot at " << path;
        ASSERT_EQ(fogged.h, 240);
        float nearBox = fogged.Mean(0.45f, 0.45f, 0.55f, 0.55f);
        // The patch covers the wall's upper left and a strip of background above it. That
        // background has a brightness of about 0.02, so it stays under the limit as well.
        float farWall = fogged.Mean(0.05f, 0.1f, 0.2f, 0.3f);
        EXPECT_GT(nearBox, 0.2f) << "the lit box should be bright";
        EXPECT_LT(farWall, 0.05f) << "the wall beyond the fog end should be fog coloured";
        EXPECT_GT(nearBox, farWall + 0.15f);
        // Both start at the opposite end of the range, so the first sample sets them. Every fourth
        // pixel each way gives 80 x 60 samples.
        float lo = 1, hi = 0;
        for (int y = 0; y < fogged.h; y += 4)
            for (int x = 0; x < fogged.w; x += 4) {
                lo = std::min(lo, fogged.Luma(x, y));
                hi = std::max(hi, fogged.Luma(x, y));
            }
        EXPECT_GT(hi - lo, 0.2f) << "the image is blank";

        // The same view without fog: the wall lights up, so the fog did the darkening.
        gh::RenderSettings::Get().fog = false;
        // A name of its own keeps the fogged picture from being overwritten; that is the one left
        // behind when GRIMHOLD_SMOKE_PNG is set.
        std::string clearPath = path + ".nofog.png";
        gh::Renderer::RequestScreenshot(clearPath);
        w.Step();
        Image clear = Load(clearPath);
        ASSERT_EQ(clear.w, 320);
        EXPECT_GT(clear.Mean(0.05f, 0.1f, 0.2f, 0.3f), farWall + 0.1f);
        std::filesystem::remove(clearPath);
        // The settings are global and outlive this world, so the black fog and dim ambient light
        // must not carry over into later tests.
        gh::RenderSettings::Reset();
    }
    gh::Platform::Shutdown();
    // A picture asked for through the variable is kept for whoever asked.
    if (!std::getenv("GRIMHOLD_SMOKE_PNG")) std::filesystem::remove(path);
}

TEST(GlSmoke, WindowedLoopRunsItsFramesAndWritesTheLastOne)
{
    if (std::getenv("GRIMHOLD_NO_GL")) GTEST_SKIP() << "GRIMHOLD_NO_GL is set";
    // The final 0 means do not overwrite, so a driver already chosen in the environment stays. It
    // has to be set before Platform::Init.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    gh::PlatformOptions po;
    po.width = 160;
    po.height = 120;
    po.hidden = true;
    ASSERT_TRUE(gh::Platform::Init(po).ok());
    std::string path = TempPng("loop");
    {
        grimhold::test::TestWorld w;
        ASSERT_TRUE(gh::InstallPlatform(w.engine(), po).ok());
        ASSERT_FALSE(gh::InstallRender(w.engine(), false)->headless());
        // Nothing but a camera is in the scene, so every pixel should be the background colour.
        w.Create("cam")->AddComponent<gh::Camera>()->backgroundColor = {0.5f, 0.25f, 0.0f};
        gh::WindowedRunOptions o;
        o.frames = 3;
        o.screenshotPath = path;
        o.pace = false;
        // The returned count and the engine's own frame count must agree, so no frame runs
        // uncounted before or after the loop.
        EXPECT_EQ(gh::RunWindowed(w.engine(), o), 3u);
        EXPECT_EQ(w.engine().time().frameCount, 3u);
        Image img = Load(path);
        ASSERT_EQ(img.w, 160);
        const uint8_t* p = &img.px[0];
        // 0.5 * 255 is 127.5 and 0.25 * 255 is 63.75. The colour must arrive as given, with 2
        // steps of room for rounding.
        EXPECT_NEAR(p[0], 128, 2);
        EXPECT_NEAR(p[1], 64, 2);
        EXPECT_NEAR(p[2], 0, 2);
    }
    gh::Platform::Shutdown();
    std::filesystem::remove(path);
}

TEST(GlSmoke, SurfacesAreSeenFromTheirFrontOnly)
{
    if (std::getenv("GRIMHOLD_NO_GL")) GTEST_SKIP() << "GRIMHOLD_NO_GL is set";
    ASSERT_TRUE(grimhold::test::OpenOffscreenWindow(64, 64, "Grimhold faces").ok());
    std::string path = TempPng("faces");
    {
        grimhold::test::TestWorld w;
        ASSERT_FALSE(gh::InstallRender(w.engine(), false)->headless());
        gh::RenderSettings::Reset();
        w.Create("cam")->AddComponent<gh::Camera>()->backgroundColor = gh::Color::black();
        gh::GameObject* quad = UnlitQuad(w, 2);
        // At yaw 0 the quad turns its front to the camera and shows white; at 180 only its back is
        // in view and the black background must show through.
        for (float yaw : {0.0f, 180.0f}) {
            quad->transform().setEulerAngles({0, yaw, 0});
            gh::Renderer::RequestScreenshot(path);
            w.Step();
            Image img = Load(path);
            ASSERT_EQ(img.w, 64);
            // Comparing the two truth values covers both turns: bright is required at 0 and
            // forbidden at 180.
            EXPECT_EQ(img.Luma(32, 32) > 0.5f, yaw == 0.0f) << "yaw " << yaw;
        }
    }
    gh::Platform::Shutdown();
    std::filesystem::remove(path);
}

// Every level of the project (scaled, point or linear upscale, multisampled, native)
// must show the same scene at the window's size: an unlit white quad on black,
// with its edges where the native image has them.
TEST(GlSmoke, EveryQualityLevelShowsTheSceneAtTheWindowSize)
{
    if (std::getenv("GRIMHOLD_NO_GL")) GTEST_SKIP() << "GRIMHOLD_NO_GL is set";
    ASSERT_TRUE(grimhold::test::OpenOffscreenWindow(128, 96, "Grimhold quality levels").ok());
    std::string path = TempPng("levels");
    {
        grimhold::test::TestWorld w; // the project's levels
        ASSERT_FALSE(gh::InstallRender(w.engine(), false)->headless());
        gh::RenderSettings::Reset();
        w.Create("cam")->AddComponent<gh::Camera>()->backgroundColor = gh::Color::black();
        UnlitQuad(w, 2);
        const auto levels = gh::QualitySettings::levels();
        ASSERT_GE(levels.size(), 3u);
        // Gathered over all levels and checked after the loop. Without them the test would pass on
        // a project whose levels never take the scaled or multisampled path.
        bool scaled = false, multisampled = false;
        for (size_t i = 0; i < levels.size(); ++i) {
            SCOPED_TRACE(levels[i].name);
            scaled = scaled || levels[i].renderScale < 1;
            multisampled = multisampled || levels[i].msaa > 0;
            gh::QualitySettings::SetQualityLevel(int(i), true);
            // One frame is drawn at the new level before the captured one, so the picture shows
            // the second frame after the switch.
            w.Step();
            gh::Renderer::RequestScreenshot(path);
            w.Step();
            Image img = Load(path);
            ASSERT_EQ(img.w, 128);
            ASSERT_EQ(img.h, 96);
            // The quad spans roughly columns 43 to 85 and rows 27 to 69, so this box lies well
            // inside it and the corner below well outside.
            EXPECT_GT(img.Mean(0.45f, 0.45f, 0.55f, 0.55f), 0.9f) << "the quad fills the centre";
            EXPECT_LT(img.Mean(0.0f, 0.0f, 0.08f, 0.08f), 0.05f) << "the corner shows the background";
            // The unit quad at distance 2 under a 60 degree vertical view spans 0.5 / (2 tan 30 * 4/3) of
            // the half-width each side: its left edge crosses the middle row near x = 43.
            const double edge = 64 - 64 * 0.5 / (2 * std::tan(30 * 3.14159265358979 / 180) * 128.0 / 96.0);
            // Stays at -1 if the row has no bright pixel, which is far enough from the expected
            // edge to fail the check below.
            int firstBright = -1;
            for (int x = 0; x < img.w && firstBright < 0; ++x)
                if (img.Luma(x, 48) > 0.5f) firstBright = x;
            // The edge works out at about 43.2, so columns 41 to 45 pass. That leaves room for the
            // coarser pixels of a scaled level.
            EXPECT_NEAR(firstBright, edge, 2.5);
        }
        EXPECT_TRUE(scaled) << "the project should have a level that draws below the window's size";
        EXPECT_TRUE(multisampled) << "and one that multisamples";
    }
    gh::Platform::Shutdown();
    std::filesystem::remove(path);
}
