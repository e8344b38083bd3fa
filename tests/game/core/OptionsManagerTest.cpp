// The player's options: stored under a key of their own, applied, and robust to damaged text.
#include <gtest/gtest.h>

#include <functional>

#include "engine/input/Gamepad.h"
#include "engine/input/InputBindings.h"
#include "engine/input/Screen.h"
#include "engine/platform/Application.h"
#include "engine/platform/Platform.h"
#include "engine/platform/QualitySettings.h"
#include "engine/render/RenderSettings.h"
#include "game/core/OptionsManager.h"
#include "game/core/SaveManager.h"
#include "support/TestWorld.h"

using game::OptionsManager;
using game::PlayerOptions;
using grimhold::test::TestWorld;

namespace {
// Drives the options through whole start-ups: a test puts text in the preferences, loads a scene
// holding the SaveManager and the OptionsManager, and looks at what came out. The stored text has
// to be in place before LoadSceneText, because the load is what reads and applies it. Applied
// values land in the engine's static settings, which outlive a TestWorld, so a second world stands
// for a restart only once those statics are put back.
const char* kScene = R"({"objects":[{"name": "Services", "components": [{"type": "SaveManager"}, {"type": "OptionsManager"}]}]})";

// Puts back the static settings that the tests change, so that one test's options do not leak into
// the next.
struct Options : ::testing::Test {
    void TearDown() override
    {
        gh::Input::bindings().RestoreDefaults();
        gh::RenderSettings::Get().brightness = 1;
        gh::Platform::SetFullscreen(false);
        gh::Platform::SetHeadlessScreenSize(1280, 720);
        gh::Gamepad::lookSpeed = 8;
        // Sync on and no cap differ from what a new player gets (0 and 60), so after this reset a
        // load that applied nothing would show.
        gh::QualitySettings::vSyncCount = 1;
        gh::Application::targetFrameRate = -1;
    }
};
} // namespace

TEST_F(Options, RoundTripThroughTheStoreBesideAnUntouchedSettingsRecord)
{
    std::string record, stored;
    {
        // The inner block ends the first world before the second begins; only the two strings
        // declared outside it carry over.
        TestWorld w;
        ASSERT_TRUE(w.LoadSceneText(kScene).ok());
        record = w.engine().prefs().GetString("NewDataKey");
        OptionsManager* m = OptionsManager::Instance();
        EXPECT_EQ(m->options, PlayerOptions{});
        EXPECT_FALSE(w.engine().prefs().HasKey(OptionsManager::kKey)) << "nothing stored until something changes";
        m->options = {.brightness = 1.4f, .invertLook = true, .fieldOfView = 75, .captions = true, .subtitles = true, .colourSymbols = false};
        // Key bindings live in the input layer and not in PlayerOptions, yet they must travel in
        // the same stored text; slot 0 here is keys[0] in the last check.
        gh::Input::bindings().BindKey(size_t(gh::Input::bindings().Find("Interact")), 0, gh::KeyCode::T);
        // Editing the options is not enough: Changed() is the call that applies them and writes
        // the text taken below.
        m->Changed();
        EXPECT_FLOAT_EQ(gh::RenderSettings::Get().brightness, 1.4f);
        EXPECT_EQ(w.engine().prefs().GetString("NewDataKey"), record) << "the settings record's XML stays as it is";
        stored = w.engine().prefs().GetString(OptionsManager::kKey);
    }
    // Without these two resets the brightness and the T key left by the first world would satisfy
    // the last checks even if nothing had been read.
    gh::Input::bindings().RestoreDefaults();
    gh::RenderSettings::Get().brightness = 1;
    TestWorld w;
    w.engine().prefs().SetString(OptionsManager::kKey, stored);
    ASSERT_TRUE(w.LoadSceneText(kScene).ok());
    const PlayerOptions& o = OptionsManager::Current();
    EXPECT_EQ(o, (PlayerOptions{.brightness = 1.4f, .invertLook = true, .fieldOfView = 75, .captions = true, .subtitles = true, .colourSymbols = false}));
    EXPECT_FLOAT_EQ(gh::RenderSettings::Get().brightness, 1.4f);
    EXPECT_EQ(gh::Input::bindings().binding(size_t(gh::Input::bindings().Find("Interact"))).keys[0], gh::KeyCode::T);
}

TEST_F(Options, AGarbageValueFallsBackToItsDefaultAndTheRestAreKept)
{
    // The expected options name just the fields that survive; the others stand at their defaults.
    struct Case {
        const char* text;
        PlayerOptions expected;
    };
    // Types and ranges are both checked, field by field: a brightness of 9 is dropped while the
    // captions beside it stay, and the number 1 is no substitute for true. Width and height count
    // as a pair: 1600 is expected back at its default both when the height is absent and when it
    // is 99999.
    const Case cases[] = {
        {R"({"brightness": "bright", "invertLook": true, "fieldOfView": 80})", {.invertLook = true, .fieldOfView = 80}},
        {R"({"brightness": 9, "captions": true})", {.captions = true}},
        {R"({"brightness": 1.5, "fieldOfView": 20, "subtitles": 1})", {.brightness = 1.5f}},
        {R"({"fieldOfView": -5, "colourSymbols": false})", {.colourSymbols = false}},
        {R"({"brightness": 0.7, "bindings": {"Interact": {"keys": ["Nope"]}}, "invertLook": "yes"})", {.brightness = 0.7f}},
        // The display, the caption box and the look: each bad value alone falls back.
        {R"({"frameCap": 57, "vSync": true})", {.vSync = true}},
        {R"({"frameCap": 60.5, "windowWidth": 100, "windowHeight": 50, "confirmLeave": false})", {.confirmLeave = false}},
        {R"({"windowWidth": 1600, "captionSize": 9, "stickSensitivity": 2})", {.stickSensitivity = 2}},
        {R"({"mouseSensitivity": 0.1, "stickSensitivity": "fast", "captionBackground": 0.3})", {.captionBackground = 0.3f}},
        {R"({"vSync": 1, "captionBackground": -1, "mouseSensitivity": 4, "windowWidth": 1600, "windowHeight": 99999})",
         {.mouseSensitivity = 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TestWorld w;
        w.engine().prefs().SetString(OptionsManager::kKey, c.text);
        ASSERT_TRUE(w.LoadSceneText(kScene).ok());
        EXPECT_EQ(OptionsManager::Current(), c.expected);
        // At least one line, since the texts hold differing numbers of bad values.
        EXPECT_GE(w.log().countContaining("Stored options:"), 1);
        // What was kept is stored again, cleaned.
        PlayerOptions reread;
        nlohmann::json bindings;
        std::vector<std::string> problems;
        // Nothing here calls Changed(), so the load itself must have rewritten the entry: the text
        // as first stored would still report problems.
        ASSERT_TRUE(OptionsManager::Deserialize(w.engine().prefs().GetString(OptionsManager::kKey), reread, bindings, problems));
        EXPECT_TRUE(problems.empty());
        EXPECT_EQ(reread, c.expected);
    }
}

TEST_F(Options, UnreadableTextIsKeptAsideAndReplaced)
{
    // Well-formed JSON nested 100000 deep: a reader that calls itself for each level could run out
    // of stack. Like "[1, 2]", it is also an array where an object is needed.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    for (const std::string& text : {std::string("not json"), std::string("[1, 2]"), std::string("{\"brightness\": "), deep}) {
        // The nested text is 200000 characters long, so the trace shows its first 20.
        SCOPED_TRACE(text.substr(0, 20));
        TestWorld w;
        w.engine().prefs().SetString(OptionsManager::kKey, text);
        ASSERT_TRUE(w.LoadSceneText(kScene).ok());
        EXPECT_EQ(OptionsManager::Current(), PlayerOptions{});
        // The player's text is kept whole, character for character, under the key with ".damaged"
        // added.
        EXPECT_EQ(w.engine().prefs().GetString(std::string(OptionsManager::kKey) + ".damaged"), text);
        EXPECT_EQ(w.log().countContaining("cannot be read"), 1);
    }
}

TEST_F(Options, EachDisplayAndLookOptionIsAppliedAtOnceAndAgainAfterARestart)
{
    // One option: how to change it, and a check that runs twice, right after Changed() and again
    // after the restart.
    struct Row {
        const char* name;
        std::function<void(PlayerOptions&)> change;
        std::function<void()> expectApplied;
    };
    const Row rows[] = {
        {"vertical sync", [](PlayerOptions& o) { o.vSync = true; }, [] { EXPECT_EQ(gh::QualitySettings::vSyncCount, 1); }},
        {"a frame cap", [](PlayerOptions& o) { o.frameCap = 144; }, [] { EXPECT_EQ(gh::Application::targetFrameRate, 144); }},
        {"no frame cap", [](PlayerOptions& o) { o.frameCap = 0; }, [] { EXPECT_LE(gh::Application::targetFrameRate, 0); }},
        {"full screen", [](PlayerOptions& o) { o.fullscreen = true; }, [] { EXPECT_TRUE(gh::Platform::fullscreen()); }},
        {"a window size", [](PlayerOptions& o) { o.windowWidth = 1600, o.windowHeight = 900; },
         [] {
             EXPECT_EQ(gh::Screen::width(), 1600);
             EXPECT_EQ(gh::Screen::height(), 900);
         }},
        {"the stick's sensitivity", [](PlayerOptions& o) { o.stickSensitivity = 2; }, [] { EXPECT_FLOAT_EQ(gh::Gamepad::lookSpeed, 16); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string stored;
        {
            TestWorld w;
            ASSERT_TRUE(w.LoadSceneText(kScene).ok());
            // A new player's pacing is the game's own: 60 frames a second, no sync, in a window.
            EXPECT_EQ(gh::QualitySettings::vSyncCount, 0);
            EXPECT_EQ(gh::Application::targetFrameRate, 60);
            EXPECT_FALSE(gh::Platform::fullscreen());
            OptionsManager* m = OptionsManager::Instance();
            row.change(m->options);
            m->Changed();
            row.expectApplied();
            stored = w.engine().prefs().GetString(OptionsManager::kKey);
        }
        // Called by hand to wipe what the first world applied, so the second check sees the work
        // of the load. The call at the end of the loop does the same for the next row; repeating
        // it is harmless, as it just assigns fixed values.
        TearDown();
        TestWorld w;
        w.engine().prefs().SetString(OptionsManager::kKey, stored);
        ASSERT_TRUE(w.LoadSceneText(kScene).ok());
        row.expectApplied();
        // A "Stored options:" line reports a refused value, so none may appear for text that
        // Changed() wrote itself.
        EXPECT_EQ(w.log().countContaining("Stored options:"), 0);
        TearDown();
    }
}

TEST_F(Options, TheMenusFramePacingGivesWayToThePlayersOwn)
{
    TestWorld w;
    w.engine().prefs().SetString(OptionsManager::kKey, R"({"vSync": true, "frameCap": 120})");
    ASSERT_TRUE(w.LoadSceneText(R"({"objects":[{"name": "Services", "components": [{"type": "SaveManager"}, {"type": "OptionsManager"}]},
        {"name": "Settings", "components": [{"type": "Settings", "applyDifficulty": false}]}]})").ok());
    // Two frames pass first, so pacing set by the Settings component during the load or in its
    // first updates would show in the checks.
    w.StepFrames(2);
    // Sync and cap are applied side by side: turning on the one does not clear the other.
    EXPECT_EQ(gh::QualitySettings::vSyncCount, 1);
    EXPECT_EQ(gh::Application::targetFrameRate, 120);
}
