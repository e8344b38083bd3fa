// The preferences file, the log sink and the random source.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "engine/core/Random.h"
#include "support/TestWorld.h"

namespace fs = std::filesystem;

namespace {
// The process id keeps test runs going on at the same time apart, and clearing the folder first
// removes what a dead run with the same id left. Each test deletes its folder as its last step, so
// a failed ASSERT leaves it behind.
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
        // The newline and the quotes must be escaped in JSON, so a store that wrote the text raw
        // would not read back.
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
    // The braces above close the stream, so the bytes are on file before Open reads them.
    p.Open(file);
    EXPECT_TRUE(p.values().empty());
    EXPECT_EQ(log.countLevel(gh::LogLevel::Warning), 1);
    ASSERT_TRUE(fs::exists(file + ".damaged"));
    std::ifstream kept(file + ".damaged");
    std::string text((std::istreambuf_iterator<char>(kept)), {});
    EXPECT_EQ(text, "\x01garbage{");
    // A damaged start must not leave the store unusable: a new value still saves to the original
    // name.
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
    // Every Flush fails, so the unsaved change is tried again each time, yet ten failures give one
    // error line. Logging follows the change from working to failing, not each attempt.
    for (int frame = 0; frame < 10; ++frame) EXPECT_FALSE(p.Flush());
    EXPECT_EQ(log.countLevel(gh::LogLevel::Error), 1);
    EXPECT_TRUE(p.writeFailing());
    EXPECT_EQ(p.GetString("NewDataKey"), "<PlayerData/>"); // kept in memory
    // This removes the plain file and leaves no directory at all, so the Flush that now succeeds
    // has to create the directory itself.
    fs::remove(dir);
    EXPECT_TRUE(p.Flush());
    EXPECT_EQ(log.countContaining("written again"), 1);
    block();
    p.SetString("NewDataKey", "<PlayerData>2</PlayerData>");
    for (int frame = 0; frame < 10; ++frame) EXPECT_FALSE(p.Flush());
    // The count covers the whole test: one error for the first spell of failure and one for the
    // second, which is logged because a good write came between them.
    EXPECT_EQ(log.countLevel(gh::LogLevel::Error), 2);
    fs::remove_all(d);
}

TEST(Preferences, EntriesThatAreNotStringsAreKeptAcrossWrites)
{
    gh::LogCapture log;
    fs::path d = TempDir("foreign");
    std::string file = (d / "preferences.json").string();
    { std::ofstream(file) << R"({"NewDataKey": "<x/>", "volume": 0.5, "modded": {"list": [1, 2]}, "gone": true})"; }
    gh::Preferences p;
    p.Open(file);
    // Of the four entries only NewDataKey is a string, so values() holds one and the other three
    // are each logged.
    EXPECT_EQ(p.values().size(), 1u);
    EXPECT_EQ(log.countContaining("is not a string; kept as it is"), 3);
    p.SetString("NewDataKey", "<y/>");
    // DeleteKey also reaches an entry that values() does not show: "gone" is a boolean, and it
    // must be missing from the written file.
    p.DeleteKey("gone");
    ASSERT_TRUE(p.Flush());
    std::ifstream in(file);
    auto written = gh::ParseJson(std::string((std::istreambuf_iterator<char>(in)), {}), file);
    ASSERT_TRUE(written) << written.error();
    // Comparing parsed values rather than text leaves key order and spacing free to differ.
    EXPECT_EQ(written.value(), gh::json::parse(R"({"NewDataKey": "<y/>", "volume": 0.5, "modded": {"list": [1, 2]}})"));
    fs::remove_all(d);
}

TEST(Preferences, EachDamagedFileIsKeptAside)
{
    gh::LogCapture log;
    fs::path d = TempDir("damaged_twice");
    std::string file = (d / "preferences.json").string();
    // Both rounds use the same path. The second finds ".damaged" taken and must go to ".damaged.1"
    // instead of replacing the first copy.
    for (const char* damage : {"first {", "second ["}) {
        { std::ofstream(file) << damage; }
        gh::Preferences p;
        p.Open(file);
        EXPECT_TRUE(p.values().empty());
    }
    std::ifstream first(file + ".damaged"), second(file + ".damaged.1");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(first)), {}), "first {");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(second)), {}), "second [");
    fs::remove_all(d);
}

TEST(Preferences, AFileBeyondTheLimitOrNotAFileIsKeptAsideUnread)
{
    gh::LogCapture log;
    fs::path d = TempDir("endless");
    std::string file = (d / "preferences.json").string();
    // An endless file behind a link, then one just over the limit.
    fs::create_symlink("/dev/zero", file);
    {
        gh::Preferences p;
        p.Open(file);
        EXPECT_TRUE(p.values().empty());
        EXPECT_TRUE(log.contains("not a regular file"));
        // The link itself is moved aside, not what it points to. Reading through it would never
        // reach an end.
        EXPECT_TRUE(fs::is_symlink(file + ".damaged"));
    }
    {
        std::ofstream(file) << std::string(gh::Preferences::kMaxFileBytes + 1, ' ');
    }
    gh::Preferences p;
    p.Open(file);
    // The file is one byte over the limit, the smallest size that must be refused. It lands at
    // ".damaged.1" because the link already holds ".damaged".
    EXPECT_TRUE(log.contains("too large"));
    EXPECT_TRUE(fs::exists(file + ".damaged.1"));
    p.SetString("a", "b");
    EXPECT_TRUE(p.Flush());
    fs::remove_all(d);
}

TEST(Json, ParsingNeverThrowsAndNamesTheSource)
{
    // In order: a number too large for a double, text after a complete value, nesting far beyond
    // the depth limit, half of a surrogate pair, and an object cut off before its value.
    for (const std::string& bad : {std::string("[1e999]"), std::string("{\"a\": 1} trailing"), std::string(100000, '['),
                                   std::string("\"\\ud800\""), std::string("{\"a\"")}) {
        auto r = gh::ParseJson(bad, "source.json");
        ASSERT_FALSE(r.ok()) << bad.substr(0, 40);
        // rfind with start 0 can match only at the beginning, so this is a prefix test.
        EXPECT_EQ(r.error().rfind("source.json: not valid JSON (", 0), 0u) << r.error();
    }
    // Exactly kMaxJsonDepth nested arrays still parse; the one extra pair of brackets below is
    // refused.
    std::string deepest = std::string(gh::kMaxJsonDepth, '[') + std::string(gh::kMaxJsonDepth, ']');
    EXPECT_TRUE(gh::ParseJson(deepest, "ok.json").ok());
    EXPECT_FALSE(gh::ParseJson("[" + deepest + "]", "deep.json").ok());
}

TEST(Json, NumbersConvertOnlyWhenTheyFit)
{
    int i = 0;
    float f = 0;
    uint8_t u8 = 0;
    EXPECT_TRUE(gh::GetWhole(gh::json(2147483647), i));
    EXPECT_FALSE(gh::GetWhole(gh::json(2147483648ll), i));
    // This is the largest unsigned 64-bit value. Read as signed it would turn into -1 and seem to
    // fit, so the sign must be handled before the range check.
    EXPECT_FALSE(gh::GetWhole(gh::json(18446744073709551615ull), i));
    EXPECT_FALSE(gh::GetWhole(gh::json(3e9), i));
    EXPECT_FALSE(gh::GetWhole(gh::json(2.5), i));
    // A number stored as floating point is accepted when it is whole and in range, unlike 3e9 (too
    // large) and 2.5 (not whole).
    EXPECT_TRUE(gh::GetWhole(gh::json(-2147483648.0), i));
    // Written as a subtraction because 2147483648 does not fit an int, so negating that literal
    // would give a wider type.
    EXPECT_EQ(i, -2147483647 - 1);
    EXPECT_FALSE(gh::GetWhole(gh::json(256), u8));
    EXPECT_FALSE(gh::GetWhole(gh::json(-1), u8));
    // The largest float is about 3.403e38, so 3.4e38 fits while 3.5e38 would become infinity.
    EXPECT_TRUE(gh::GetFinite(gh::json(3.4e38), f));
    EXPECT_FALSE(gh::GetFinite(gh::json(3.5e38), f));
    EXPECT_FALSE(gh::GetFinite(gh::json("1"), f));
}

TEST(Random, IsRepeatableWithASeedAndKeepsItsBounds)
{
    gh::Random::Seed(42);
    std::vector<int> first;
    for (int i = 0; i < 20; ++i) first.push_back(gh::Random::Range(0, 4));
    gh::Random::Seed(42);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(gh::Random::Range(0, 4), first[size_t(i)]);
    bool sawTop = false;
    // The whole-number range leaves out its upper bound, so Range(0, 3) gives 0, 1 or 2, and
    // sawTop proves that 2 does turn up. The float range may return its upper bound. The small
    // margin on the sphere allows for rounding in the length.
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
    // An empty range returns its lower bound.
    EXPECT_EQ(gh::Random::Range(5, 5), 5);
}

// Printable turns control characters into visible escapes and leaves UTF-8 bytes alone. A
// backslash is doubled so that a typed \n cannot be mistaken for an escaped line break.
TEST(Log, TextFromOutsideCannotWriteALineThatReadsAsTheGames)
{
    struct Case {
        const char* outside;
        const char* logged;
    } cases[] = {
        {"plain text, UTF-8 \xc3\xa9 too", "plain text, UTF-8 \xc3\xa9 too"},
        {"one\n[error] forged", "one\\n[error] forged"},
        {"back\rover", "back\\rover"},
        {"\x1b[2J\x1b[31mred", "\\x1b[2J\\x1b[31mred"},
        {"tab\tbell\a del\x7f", "tab\\tbell\\x07 del\\x7f"},
        {"a \\n that was typed", "a \\\\n that was typed"},
    };
    for (const Case& c : cases) EXPECT_EQ(gh::Printable(c.outside), c.logged) << c.outside;

    // In the file each record's later lines are indented: only the game's first line starts with a level.
    fs::path d = TempDir("log");
    ASSERT_TRUE(gh::Log::OpenFile((d / "game.log").string()));
    gh::Log::SetStderr(false);
    // Two defences meet here. The line break inside the server's text becomes the two characters
    // \n, while the one in the game's own message really splits the record, and its second half is
    // indented by four spaces.
    gh::Log::Info("GameData Loaded From Server:\n" + gh::Printable("{}\n[error] Save failed"));
    gh::Log::Info("Two lines\n[warning] of the game's own");
    // The log is reached through static calls, so its settings would carry over into later tests
    // if not put back.
    gh::Log::SetStderr(true);
    gh::Log::OpenFile("");
    std::ifstream in(d / "game.log");
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    EXPECT_EQ(lines, (std::vector<std::string>{"[info] GameData Loaded From Server:", "    {}\\n[error] Save failed",
                                               "[info] Two lines", "    [warning] of the game's own"}));
    fs::remove_all(d);
}
