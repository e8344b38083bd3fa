// Pictures decoded on worker threads during a scene load: complete when the load returns,
// and an unreadable one handled as a picture read at once would be.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include "RenderTestWorld.h"
#include "engine/core/LoadJobs.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Texture.h"
#include "engine/scene/Assets.h"
#include "support/ScratchDir.h"

using grimhold::test::RenderTestWorld;
using grimhold::test::ScratchDir;

namespace {

// A w x h picture whose texel (x, y) is (x, y, x ^ y, 255).
std::vector<uint8_t> Pattern(int w, int h)
{
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
            p[0] = uint8_t(x);
            p[1] = uint8_t(y);
            p[2] = uint8_t(x ^ y);
            p[3] = 255;
        }
    return px;
}

void WritePng(const std::filesystem::path& path, int w, int h)
{
    std::filesystem::create_directories(path.parent_path());
    std::vector<uint8_t> px = Pattern(w, h);
    ASSERT_TRUE(stbi_write_png(path.c_str(), w, h, 4, px.data(), w * 4));
}

// A picture whose header reads but whose pixels are cut off.
void WriteCutPng(const std::filesystem::path& path, int w, int h)
{
    WritePng(path, w, h);
    std::filesystem::resize_file(path, 60);
}

struct DecodeTest : testing::Test {
    ScratchDir dir{"grimhold-decode"};
    void SetUp() override { gh::RenderSettings::Reset(); }
    void TearDown() override
    {
        gh::RenderSettings::Reset();
        gh::Assets::ClearCache();
    }
    // Loads a scene whose one lightmap is lightmaps/NAME.png of the scratch folder.
    gh::Status LoadWithLightmap(RenderTestWorld& w, const std::string& name)
    {
        gh::Assets::AddSearchPath(dir.path().string());
        std::string path = (dir / "scene.json").string();
        std::ofstream(path) << R"({"settings": {"render": {"lightmaps": [")" << name << R"("]}}, "objects": []})";
        gh::Status s = w.LoadSceneFile(path);
        if (s) {
            EXPECT_EQ(gh::RenderSettings::Get().lightmaps.size(), 1u);
        }
        return s;
    }
};

} // namespace

TEST_F(DecodeTest, ASceneLoadReturnsWithItsLightmapDecoded)
{
    WritePng(dir / "lightmaps" / "Room.png", 64, 48);
    RenderTestWorld w;
    ASSERT_TRUE(LoadWithLightmap(w, "Room").ok());
    const gh::Texture* t = gh::RenderSettings::Get().lightmaps.at(0).get();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width, 64);
    EXPECT_EQ(t->height, 48);
    EXPECT_EQ(t->pixels, Pattern(64, 48));
    EXPECT_FALSE(t->mipmaps);
    EXPECT_FALSE(w.log().contains("lightmap"));
}

TEST_F(DecodeTest, ALightmapThatDoesNotDecodeLeavesItsSurfacesLitDirectly)
{
    WriteCutPng(dir / "lightmaps" / "Cut.png", 64, 48);
    RenderTestWorld w;
    ASSERT_TRUE(LoadWithLightmap(w, "Cut").ok());
    EXPECT_EQ(gh::RenderSettings::Get().lightmaps.at(0), nullptr);
    EXPECT_TRUE(w.log().contains("lightmap \"Cut\""));
    EXPECT_TRUE(w.log().contains("its surfaces are lit directly"));
}

TEST_F(DecodeTest, TexturesAskedForInALoadAreThereWhenItEndsOrGreyWithAWarning)
{
    WritePng(dir / "textures" / "good.png", 32, 16);
    WriteCutPng(dir / "textures" / "cut.png", 32, 16);
    RenderTestWorld w;
    gh::Assets::AddSearchPath(dir.path().string());
    std::shared_ptr<gh::Texture> good, cut;
    {
        gh::LoadJobs::Batch load;
        good = gh::Assets::Load<gh::Texture>("good").value();
        cut = gh::Assets::Load<gh::Texture>("cut").value();
        // The size is known at once, from the picture's header.
        EXPECT_EQ(good->width, 32);
        EXPECT_EQ(good->height, 16);
    }
    EXPECT_EQ(good->pixels, Pattern(32, 16));
    EXPECT_EQ(good->name, "good");
    // As a picture that fails at once: plain grey, and the log names it.
    EXPECT_EQ(cut->width, 4);
    ASSERT_EQ(cut->pixels.size(), 4u * 4u * 4u);
    EXPECT_EQ(cut->pixels[0], 128);
    EXPECT_TRUE(w.log().contains("Texture \"cut\""));
    EXPECT_TRUE(w.log().contains("drawn plain grey"));
    EXPECT_FALSE(w.log().contains("Texture \"good\""));
}

TEST_F(DecodeTest, ALargePictureIsKeptDecodedInTheDataFolderAndACutEntryIsNotTaken)
{
    WritePng(dir / "lightmaps" / "Big.png", 512, 512); // 1 MB decoded: large enough to keep
    ScratchDir data{"grimhold-decode-data"};
    const std::filesystem::path pictures = data / "pictures";
    auto entries = [&] {
        std::vector<std::filesystem::path> out;
        std::error_code ec;
        for (auto& f : std::filesystem::directory_iterator(pictures, ec)) out.push_back(f.path());
        return out;
    };
    const uintmax_t whole = 32 + 512u * 512u * 4u; // the entry's header, then the pixels
    // Decoded and kept, then read back; then an entry cut short is decoded again and mended.
    for (int run = 0; run < 3; ++run) {
        if (run == 2) std::filesystem::resize_file(entries().at(0), whole / 2);
        RenderTestWorld w;
        w.engine().dataDir = data.path().string();
        ASSERT_TRUE(LoadWithLightmap(w, "Big").ok());
        const gh::Texture* t = gh::RenderSettings::Get().lightmaps.at(0).get();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->pixels, Pattern(512, 512)) << "run " << run;
        ASSERT_EQ(entries().size(), 1u);
        EXPECT_EQ(std::filesystem::file_size(entries()[0]), whole);
    }
    // A small picture is not worth an entry.
    WritePng(dir / "lightmaps" / "Small.png", 64, 64);
    RenderTestWorld w;
    w.engine().dataDir = data.path().string();
    ASSERT_TRUE(LoadWithLightmap(w, "Small").ok());
    EXPECT_EQ(entries().size(), 1u);
}
