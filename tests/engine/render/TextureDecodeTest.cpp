// Pictures decoded on worker threads during a scene load: complete when the load returns,
// and an unreadable one handled as a picture read at once would be.
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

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

TEST_F(DecodeTest, APictureLargerThanTheLimitIsRefusedFromItsHeaderBeforeDecoding)
{
    // A 1 x 1 picture whose header says 16384 x 16384 (stb_image does not check the CRC):
    // 1 GiB decoded, refused without inflating a byte, and its surfaces are lit directly.
    WritePng(dir / "lightmaps" / "Huge.png", 1, 1);
    std::string bytes;
    {
        std::ifstream in(dir / "lightmaps" / "Huge.png", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    for (int k = 0; k < 4; ++k) bytes[size_t(16 + k)] = bytes[size_t(20 + k)] = char(uint32_t(16384) >> (24 - 8 * k));
    std::ofstream(dir / "lightmaps" / "Huge.png", std::ios::binary | std::ios::trunc) << bytes;
    ScratchDir data{"grimhold-decode-data"};
    RenderTestWorld w;
    w.engine().dataDir = data.path().string();
    ASSERT_TRUE(LoadWithLightmap(w, "Huge").ok());
    EXPECT_EQ(gh::RenderSettings::Get().lightmaps.at(0), nullptr);
    EXPECT_TRUE(w.log().contains("Huge.png: the picture is 16384x16384, larger than 4096x4096"));
    EXPECT_FALSE(std::filesystem::exists(data / "pictures") && !std::filesystem::is_empty(data / "pictures"));
}

TEST_F(DecodeTest, TheCacheTakesOnlyItsOwnPlainFilesKeyedByThePicturesBytesAndKeepsFew)
{
    namespace fs = std::filesystem;
    ScratchDir data{"grimhold-decode-data"};
    const fs::path pictures = data / "pictures";
    auto entries = [&] {
        std::vector<fs::path> out;
        std::error_code ec;
        for (auto& f : fs::directory_iterator(pictures, ec))
            if (f.path().extension() == ".rgba") out.push_back(f.path());
        return out;
    };
    auto load = [&](const std::string& name, const fs::path& alsoIn = {}) {
        RenderTestWorld w;
        w.engine().dataDir = data.path().string();
        if (!alsoIn.empty()) gh::Assets::AddSearchPath(alsoIn.string());
        EXPECT_TRUE(LoadWithLightmap(w, name).ok());
        const gh::Texture* t = gh::RenderSettings::Get().lightmaps.at(0).get();
        return t ? t->pixels : std::vector<uint8_t>{};
    };
    WritePng(dir / "lightmaps" / "Big.png", 512, 512);
    ASSERT_EQ(load("Big"), Pattern(512, 512));
    ASSERT_EQ(entries().size(), 1u);
    const fs::path entry = entries()[0];
    // The same picture in another install folder is the same entry.
    {
        ScratchDir other{"grimhold-decode-other"};
        fs::create_directories(other / "lightmaps");
        fs::copy_file(dir / "lightmaps" / "Big.png", other / "lightmaps" / "Copy.png");
        ASSERT_EQ(load("Copy", other.path()), Pattern(512, 512));
        EXPECT_EQ(entries().size(), 1u);
    }

    // A pipe in place of the entry neither hangs the load nor is taken; a link is not followed.
    fs::remove(entry);
    ASSERT_EQ(::mkfifo(entry.c_str(), 0600), 0);
    EXPECT_EQ(load("Big"), Pattern(512, 512));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(entry))); // mended: our own file in its place
    fs::remove(entry);
    ScratchDir outside{"grimhold-decode-outside"};
    const fs::path target = outside / "target";
    std::ofstream(target) << "not the game's";
    fs::create_symlink(target, entry);
    EXPECT_EQ(load("Big"), Pattern(512, 512));
    // A link planted where the entry's temporary file goes is removed, never written through.
    fs::remove(entry);
    fs::create_symlink(target, entry.string() + ".tmp");
    EXPECT_EQ(load("Big"), Pattern(512, 512));
    std::ifstream in(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not the game's");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(entry)));
    EXPECT_FALSE(fs::exists(fs::symlink_status(entry.string() + ".tmp")));

    // Old entries go: at most 16 are kept, the ones used last.
    for (int i = 0; i < 18; ++i) {
        std::string name = "Many" + std::to_string(i);
        std::vector<uint8_t> px = Pattern(512, 512);
        px[0] = uint8_t(i); // each picture its own bytes
        fs::create_directories(dir / "lightmaps");
        ASSERT_TRUE(stbi_write_png((dir / "lightmaps" / (name + ".png")).c_str(), 512, 512, 4, px.data(), 512 * 4));
        load(name);
    }
    EXPECT_EQ(entries().size(), 16u);
}
