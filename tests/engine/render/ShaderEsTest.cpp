// Every shader the GL back end can compile, each lit variant a draw can ask for,
// must also be a valid OpenGL ES 3.0 shader (GLSL ES 3.00), so the phone build can
// share them. glslangValidator (Debian's glslang-tools) checks them all in one run.
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/render/RenderFrame.h"

namespace {

std::string RunCommand(const std::string& command, int& status)
{
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) {
        status = -1;
        return out;
    }
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    status = pclose(p);
    return out;
}

TEST(ShadersAsGlslEs, EveryVariantCompilesWithGlslangValidator)
{
    int status = 0;
    RunCommand("glslangValidator --version >/dev/null 2>&1", status);
    if (status != 0) GTEST_SKIP() << "glslangValidator is not installed (apt-get install glslang-tools)";

    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("grimhold-shaders-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const auto sources = gh::detail::AllShaderSources(gh::detail::kEsVersion);
    ASSERT_GT(sources.size(), 100u); // the lit variants are most of them
    std::string files;
    for (size_t i = 0; i < sources.size(); ++i) {
        const fs::path file = dir / (std::to_string(i) + (sources[i].vertex ? ".vert" : ".frag"));
        std::ofstream(file) << sources[i].source;
        files += " " + file.string();
    }
    const std::string out = RunCommand("cd " + dir.string() + " && glslangValidator" + files + " 2>&1", status);
    // On failure the log names the file; its number is the index in the list.
    std::string names;
    for (size_t i = 0; i < sources.size(); ++i)
        if (out.find(std::to_string(i) + (sources[i].vertex ? ".vert" : ".frag") + "\nERROR") != std::string::npos ||
            out.find("ERROR: " + (dir / std::to_string(i)).string()) != std::string::npos)
            names += "\n  " + sources[i].name;
    EXPECT_EQ(status, 0) << "failing shaders:" << names << "\n" << out;
    fs::remove_all(dir);
}

// The variants the back end compiles on demand are exactly those a draw can have.
TEST(ShadersAsGlslEs, VariantKeysDecodeToWhatTheyEncode)
{
    using namespace gh::detail;
    struct Case {
        int lights;
        bool lit, fog, textured, spots, skinned, lightmapped, shadowed;
    };
    const Case cases[] = {{0, true, false, false, false, false, false, false}, {3, true, true, true, true, false, true, true},
                          {kMaxDrawLights, true, true, false, true, true, false, true}, {0, false, true, true, false, true, false, false},
                          {1, true, false, true, true, false, true, false}};
    for (const Case& c : cases) {
        const int key = VariantKey(c.lights, c.lit, c.fog, c.textured, c.spots, c.skinned, c.lightmapped, c.shadowed);
        ASSERT_GE(key, 0);
        ASSERT_LT(key, kLitVariants);
        EXPECT_TRUE(VariantOccurs(key));
        const VariantParts p = DecodeVariant(key);
        EXPECT_EQ(p.lit, c.lit);
        if (c.lit) {
            EXPECT_EQ(p.lights, c.lights);
        }
        EXPECT_EQ(p.fog, c.fog);
        EXPECT_EQ(p.textured, c.textured);
        EXPECT_EQ(p.skinned, c.skinned);
        EXPECT_EQ(p.lightmapped, c.lit && c.lightmapped);
        EXPECT_EQ(p.shadowed, c.lit && c.shadowed && c.lights > 0);
    }
    // A shadow needs a light to fall from: no such variant is ever asked for.
    EXPECT_FALSE(VariantOccurs(VariantKey(0, true, false, false) + 1));
}

} // namespace
