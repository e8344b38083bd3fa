// The preferences file, the log sink and the random source.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Preferences.h"
#include "engine/core/Random.h"
#include "support/TestWorld.h"

namespace fs = std::filesystem;

namespace {
fs::path TempDir(const char* name)
{
    fs::path d = fs::temp_directory_path() / ("grimhold_" + std::string(name) + "_" + std::to_string(::getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}
} // namespace

TEST(Preferences, WritesAtomicallyAndReadsBack)
{
    fs::path d = TempDir("prefs");
    std::string file = (d / "preferences.json").string();
    {
        gh::Preferences p;
        p.Open(file);
        p.SetString("NewDataKey", "<xml>\n\"quoted\"</xml>");
        EXPECT_TRUE(p.Flush());
        EXPECT_FALSE(fs::exists(file + ".tmp"));
    }
    gh::Preferences q;
    q.Open(file);
    EXPECT_EQ(q.GetString("NewDataKey"), "<xml>\n\"quoted\"</xml>");
    fs::remove_all(d);
}

TEST(Preferences, ADamagedFileIsKeptAsideAndTheStoreStartsEmpty)
{
    gh::LogCapture log;
    fs::path d = TempDir("damaged");
    std::string file = (d / "preferences.json").string();
    { std::ofstream(file) << "\x01garbage{"; }
    gh::Preferences p;
    p.Open(file);
    EXPECT_TRUE(p.values().empty());
    EXPECT_EQ(log.countLevel(gh::LogLevel::Warning), 1);
    ASSERT_TRUE(fs::exists(file + ".damaged"));
    std::ifstream kept(file + ".damaged");
    std::string text((std::istreambuf_iterator<char>(kept)), {});
    EXPECT_EQ(text, "\x01garbage{");
    p.SetString("a", "b");
    EXPECT_TRUE(p.Flush());
    gh::Preferences again;
    again.Open(file);
    EXPECT_EQ(again.GetString("a"), "b");
    fs::remove_all(d);
}

TEST(Preferences, AnUnwritableDataDirectoryIsLoggedOnceAndAgainOnlyAfterItRecovered)
{
    gh::LogCapture log;
    fs::path d = TempDir("unwritable");
    fs::path dir = d / "data";
    std::string file = (dir / "preferences.json").string();
    auto block = [&] { fs::remove_all(dir); std::ofstream(dir.string()) << "not a directory"; };
    block(); // (a plain file where the directory should be fails for every user, root included)
    gh::Preferences p;
    p.Open(file);
    p.SetString("NewDataKey", "<PlayerData/>");
    for (int frame = 0; frame < 10; ++frame) EXPECT_FALSE(p.Flush());
    EXPECT_EQ(log.countLevel(gh::LogLevel::Error), 1);
    EXPECT_TRUE(p.writeFailing());
    EXPECT_EQ(p.GetString("NewDataKey"), "<PlayerData/>"); // kept in memory
    fs::remove(dir);
    EXPECT_TRUE(p.Flush());
    EXPECT_EQ(log.countContaining("written again"), 1);
    block();
    p.SetString("NewDataKey", "<PlayerData>2</PlayerData>");
    for (int frame = 0; frame < 10; ++frame) EXPECT_FALSE(p.Flush());
    EXPECT_EQ(log.countLevel(gh::LogLevel::Error), 2);
    fs::remove_all(d);
}

TEST(Random, IsRepeatableWithASeedAndKeepsItsBounds)
{
    gh::Random::Seed(42);
    std::vector<int> first;
    for (int i = 0; i < 20; ++i) first.push_back(gh::Random::Range(0, 4));
    gh::Random::Seed(42);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(gh::Random::Range(0, 4), first[size_t(i)]);
    bool sawTop = false;
    for (int i = 0; i < 2000; ++i) {
        int v = gh::Random::Range(0, 3);
        EXPECT_GE(v, 0);
        EXPECT_LT(v, 3);
        float f = gh::Random::Range(1.0f, 2.0f);
        EXPECT_GE(f, 1.0f);
        EXPECT_LE(f, 2.0f);
        sawTop |= v == 2;
        EXPECT_LE(gh::Random::insideUnitSphere().length(), 1.0f + 1e-6f);
    }
    EXPECT_TRUE(sawTop);
    EXPECT_EQ(gh::Random::Range(5, 5), 5);
}
