// Writing the game's own files: whatever another local user plants at the temporary
// name beside one (a link to their file, a pipe, a folder), the write never goes through
// it, the target is either the new text or untouched, and nothing outside is changed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sys/stat.h>

#include "engine/core/Files.h"
#include "engine/core/Preferences.h"
#include "support/ScratchDir.h"
#include "support/TestWorld.h"

namespace fs = std::filesystem;
using grimhold::test::ScratchDir;

namespace {
std::string Read(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
} // namespace

TEST(Files, APlantedTemporaryIsNeverWrittenThrough)
{
    ScratchDir dir{"grimhold-files"};
    ScratchDir other{"grimhold-files-other"};
    const fs::path victim = other / "victim";
    struct Case {
        const char* name;
        std::function<void(const fs::path& tmp)> plant;
        bool written; // a folder cannot be removed by unlink: the write fails, the target stays
    } cases[] = {
        {"nothing", [](const fs::path&) {}, true},
        {"a leftover of a write that died", [](const fs::path& tmp) { std::ofstream(tmp) << "half"; }, true},
        {"a link to another user's file", [&](const fs::path& tmp) { fs::create_symlink(victim, tmp); }, true},
        {"a dangling link", [&](const fs::path& tmp) { fs::create_symlink(other / "nothing-here", tmp); }, true},
        {"a pipe", [](const fs::path& tmp) { ASSERT_EQ(::mkfifo(tmp.c_str(), 0600), 0); }, true},
        {"a folder", [](const fs::path& tmp) { fs::create_directories(tmp / "inside"); }, false},
    };
    for (const Case& c : cases) {
        const fs::path target = dir / "entry";
        std::ofstream(target) << "old";
        std::ofstream(victim) << "theirs";
        fs::remove_all(dir / "entry.tmp");
        c.plant(dir / "entry.tmp");
        gh::Status s = gh::WriteFileReplacing(target.string(), "new");
        EXPECT_EQ(s.ok(), c.written) << c.name << ": " << s.error();
        EXPECT_EQ(Read(target), c.written ? "new" : "old") << c.name;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target))) << c.name;
        EXPECT_EQ(Read(victim), "theirs") << c.name;
        EXPECT_FALSE(fs::exists(other / "nothing-here")) << c.name;
        if (c.written) EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "entry.tmp"))) << c.name;
        else EXPECT_NE(s.error().find("entry.tmp"), std::string::npos) << s.error();
    }
}

TEST(Files, PreferencesWriteAroundALinkPlantedAtTheirTemporaryFile)
{
    ScratchDir dir{"grimhold-files"};
    ScratchDir other{"grimhold-files-other"};
    std::ofstream(other / "victim") << "theirs";
    const fs::path file = dir / "preferences.json";
    fs::create_symlink(other / "victim", dir / "preferences.json.tmp");
    gh::Preferences p;
    p.Open(file.string());
    p.SetString("NewDataKey", "<xml/>");
    EXPECT_TRUE(p.Flush());
    EXPECT_EQ(Read(other / "victim"), "theirs");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
    gh::Preferences q;
    q.Open(file.string());
    EXPECT_EQ(q.GetString("NewDataKey"), "<xml/>");
}

TEST(Files, ACacheFolderMustBeAFolderOfItsOwn)
{
    ScratchDir dir{"grimhold-files"};
    ScratchDir other{"grimhold-files-other"};
    EXPECT_TRUE(gh::CreateOwnFolder((dir / "navmesh").string()).ok());
    EXPECT_TRUE(gh::CreateOwnFolder((dir / "a" / "b").string()).ok());
    EXPECT_TRUE(fs::is_directory(dir / "a" / "b"));
    // A link planted in its place would lead every cache write into another user's folder.
    fs::create_directory_symlink(other.path(), dir / "pictures");
    gh::Status s = gh::CreateOwnFolder((dir / "pictures").string());
    EXPECT_FALSE(s.ok());
    EXPECT_NE(s.error().find("not a folder of its own"), std::string::npos) << s.error();
    std::ofstream(dir / "file") << "x";
    EXPECT_FALSE(gh::CreateOwnFolder((dir / "file").string()).ok());
}
