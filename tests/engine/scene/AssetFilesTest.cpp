// Every JSON file the game reads (templates, materials, clips, animators, the
// project file) fails with an error that names the file and where in it, for
// numbers a double cannot hold, values of the wrong type and deep nesting alike.
#include <filesystem>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorController.h"
#include "engine/render/Material.h"
#include "engine/scene/ProjectSettings.h"
#include "support/TestWorld.h"

using grimhold::test::TestWorld;
namespace fs = std::filesystem;

namespace {

// The folder part of file decides which loader LoadError uses, so a new row needs one of its four
// folders; any other path is read as a project file. The name also becomes the test's name, so it
// must be unique and made of letters, digits or underscores.
struct BadAsset {
    const char* name;
    const char* file;     // under the asset folder
    std::string text;
    const char* expected; // part of the error
};

// Loads the asset named by the file's stem, as a scene or the game would.
std::string LoadError(const BadAsset& a, TestWorld& w, const fs::path& dir)
{
    // "templates/HugeT.json" gives the kind "templates" and the stem "HugeT". "project.json" has
    // no folder, so its kind is empty and it falls through to the project settings at the end.
    std::string kind = fs::path(a.file).parent_path().string();
    std::string stem = fs::path(a.file).stem().string();
    if (kind == "templates") {
        // A template is loaded through a scene entry that refers to it, so its error has to keep
        // the template's file name on the way out through the scene load.
        gh::Status s = w.LoadSceneText(R"({"objects":[{"id":"t","template":")" + stem + R"("}]})");
        return s ? std::string() : s.error();
    }
    if (kind == "materials") {
        auto r = gh::Assets::Load<gh::Material>(stem);
        return r ? std::string() : r.error();
    }
    if (kind == "animations") {
        auto r = gh::Assets::Load<gh::AnimationClip>(stem);
        return r ? std::string() : r.error();
    }
    if (kind == "animators") {
        auto r = gh::Assets::Load<gh::AnimatorController>(stem);
        return r ? std::string() : r.error();
    }
    // The project file is opened by its full path, not looked up by stem.
    gh::Status s = gh::ProjectSettings::Load((dir / a.file).string());
    return s ? std::string() : s.error();
}

class AssetFileErrors : public ::testing::TestWithParam<BadAsset> {};

TEST_P(AssetFileErrors, NameTheFileAndWhereInIt)
{
    TestWorld w;
    // The case's name is part of the folder, so cases run side by side do not write or remove each
    // other's files.
    fs::path dir = fs::temp_directory_path() /
                   ("grimhold-assets-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" + GetParam().name);
    fs::create_directories(dir / fs::path(GetParam().file).parent_path());
    {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the load reads it.
        std::ofstream(dir / GetParam().file) << GetParam().text;
    }
    gh::Assets::AddSearchPath(dir.string());
    std::string error = LoadError(GetParam(), w, dir);
    // Removed before the assertions, because a failing ASSERT_FALSE returns at once and would
    // leave the folder behind.
    fs::remove_all(dir);
    // LoadError returns an empty string for success, so this fails when a bad file loads.
    ASSERT_FALSE(error.empty());
    EXPECT_NE(error.find(GetParam().file), std::string::npos) << error;
    EXPECT_NE(error.find(GetParam().expected), std::string::npos) << error;
}

// The brackets balance, so only a limit on depth can reject this text.
const std::string kDeep = std::string(500, '[') + std::string(500, ']');

// 1e999 is beyond a double, so the parser rejects the whole file and no field can be named. 1e39
// fits a double but not a float (about 3.4e38 at most), so it parses and the error can name the
// field.
INSTANTIATE_TEST_SUITE_P(
    Cases, AssetFileErrors,
    ::testing::Values(
        BadAsset{"TemplateNumberBeyondADouble", "templates/HugeT.json", R"({"name": "T", "position": [0, 1e999, 0]})", "not valid JSON ([json.exception.out_of_range.406] number overflow parsing '1e999')"},
        BadAsset{"TemplateNameOfTheWrongType", "templates/OddT.json", R"({"name": 5})", "\"name\" must be a string"},
        BadAsset{"TemplateNestedTooDeep", "templates/DeepT.json", "{\"name\": " + kDeep + "}", "nested deeper than"},
        BadAsset{"MaterialNumberBeyondADouble", "materials/HugeM.json", R"({"color": [1e999, 0, 0]})", "not valid JSON"},
        BadAsset{"MaterialValueOfTheWrongType", "materials/OddM.json", R"({"color": "red"})", "field 'color'"},
        BadAsset{"MaterialNumberBeyondAFloat", "materials/BigM.json", R"({"tiling": [1e39, 1]})", "field 'tiling': number out of range"},
        BadAsset{"ClipNumberBeyondADouble", "animations/HugeC.json", R"({"length": 1e999})", "not valid JSON"},
        BadAsset{"ClipEventTimeBeyondAFloat", "animations/OddC.json", R"({"events": [{"time": 1e39, "function": "F"}]})", "\"time\" is out of range"},
        BadAsset{"ClipKeyTimeInfinite", "animations/InfC.json", R"({"curves": [{"property": "localPosition.x", "keys": [["inf", 0]]}]})", "curve 0: key values must be numbers"},
        BadAsset{"AnimatorDurationOfTheWrongType", "animators/OddA.json", R"({"states": [{"name": "A"}], "transitions": [{"to": "A", "duration": "slow"}]})", "transition 0: \"duration\" must be a number"},
        BadAsset{"AnimatorFlagOfTheWrongType", "animators/FlagA.json", R"({"states": [{"name": "A"}], "transitions": [{"to": "A", "exitTime": 1, "hasExitTime": "yes"}]})", "\"hasExitTime\" must be true or false"},
        BadAsset{"ProjectNumberBeyondADouble", "project.json", R"({"scenes": ["a.json"], "quality": {"default": 1e999}})", "not valid JSON"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
