// The player's options: stored under a key of their own, applied, and robust to damaged text.
#include <gtest/gtest.h>

#include "engine/input/InputBindings.h"
#include "engine/render/RenderSettings.h"
#include "game/core/OptionsManager.h"
#include "game/core/SaveManager.h"
#include "support/TestWorld.h"

using game::OptionsManager;
using game::PlayerOptions;
using grimhold::test::TestWorld;

namespace {
// Each test seeds the preference store if it needs to, loads a scene holding the settings store
// and the options component, then checks the options in force, the text written back and the log.
// Loading the scene is what reads the stored text, so the value under kKey has to be set before
// LoadSceneText. Brightness and key bindings are held outside the TestWorld and outlast it, so the
// fixture restores them after each test.
const char* kScene = R"({"objects":[{"name": "Services", "components": [{"type": "SaveManager"}, {"type": "OptionsManager"}]}]})";

struct Options : ::testing::Test {
    void TearDown() override
    {
        // Without this a test that binds Interact to T or raises the brightness would hand those
        // values to the next test in the same process.
        gh::Input::bindings().RestoreDefaults();
        gh::RenderSettings::Get().brightness = 1;
    }
};
} // namespace

TEST_F(Options, RoundTripThroughTheStoreBesideAnUntouchedSettingsRecord)
{
    // Both strings are declared outside the inner block because they carry text from the first
    // world into the checks after it has gone.
    std::string record, stored;
    {
        TestWorld w;
        ASSERT_TRUE(w.LoadSceneText(kScene).ok());
        record = w.engine().prefs().GetString("NewDataKey");
        OptionsManager* m = OptionsManager::Instance();
        EXPECT_EQ(m->options, PlayerOptions{});
        EXPECT_FALSE(w.engine().prefs().HasKey(OptionsManager::kKey)) << "nothing stored until something changes";
        m->options = {.brightness = 1.4f, .invertLook = true, .fieldOfView = 75, .captions = true, .subtitles = true, .colourSymbols = false};
        gh::Input::bindings().BindKey(size_t(gh::Input::bindings().Find("Interact")), 0, gh::KeyCode::T);
        // The fields and the binding were set directly. This call is expected both to apply them,
        // as the brightness shows, and to write them to the store.
        m->Changed();
        EXPECT_FLOAT_EQ(gh::RenderSettings::Get().brightness, 1.4f);
        EXPECT_EQ(w.engine().prefs().GetString("NewDataKey"), record) << "the settings record's XML stays as it is";
        stored = w.engine().prefs().GetString(OptionsManager::kKey);
    }
    // Back to defaults between the two worlds, so that brightness 1.4 and the T key can only come
    // from the stored text when the second world loads it.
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
    struct Case {
        const char* text;
        PlayerOptions expected;
    };
    // A value of the wrong type or out of range is dropped, not converted or clamped: brightness 9
    // gives the default, not the highest allowed, and subtitles 1 does not count as true. Its
    // neighbours survive, so the third row keeps brightness 1.5 while the field of view of 20 goes
    // back to its default.
    const Case cases[] = {
        {R"({"brightness": "bright", "invertLook": true, "fieldOfView": 80})", {.invertLook = true, .fieldOfView = 80}},
        {R"({"brightness": 9, "captions": true})", {.captions = true}},
        {R"({"brightness": 1.5, "fieldOfView": 20, "subtitles": 1})", {.brightness = 1.5f}},
        {R"({"fieldOfView": -5, "colourSymbols": false})", {.colourSymbols = false}},
        {R"({"brightness": 0.7, "bindings": {"Interact": {"keys": ["Nope"]}}, "invertLook": "yes"})", {.brightness = 0.7f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TestWorld w;
        w.engine().prefs().SetString(OptionsManager::kKey, c.text);
        ASSERT_TRUE(w.LoadSceneText(kScene).ok());
        EXPECT_EQ(OptionsManager::Current(), c.expected);
        EXPECT_GE(w.log().countContaining("Stored options:"), 1);
        // What was kept is stored again, cleaned.
        PlayerOptions reread;
        nlohmann::json bindings;
        std::vector<std::string> problems;
        // Reading the rewritten text must raise no problem at all, which shows that the rejected
        // values were not written back with the good ones.
        ASSERT_TRUE(OptionsManager::Deserialize(w.engine().prefs().GetString(OptionsManager::kKey), reread, bindings, problems));
        EXPECT_TRUE(problems.empty());
        EXPECT_EQ(reread, c.expected);
    }
}

TEST_F(Options, UnreadableTextIsKeptAsideAndReplaced)
{
    // Well-formed but nested 100000 deep, so a parser that recurses once per bracket could run out
    // of stack. "[1, 2]" is valid JSON too, yet is refused because the options need an object at
    // the top.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    for (const std::string& text : {std::string("not json"), std::string("[1, 2]"), std::string("{\"brightness\": "), deep}) {
        // Cut to 20 characters because the deep text is 200000 long and would flood a failure
        // message.
        SCOPED_TRACE(text.substr(0, 20));
        TestWorld w;
        w.engine().prefs().SetString(OptionsManager::kKey, text);
        ASSERT_TRUE(w.LoadSceneText(kScene).ok());
        EXPECT_EQ(OptionsManager::Current(), PlayerOptions{});
        EXPECT_EQ(w.engine().prefs().GetString(std::string(OptionsManager::kKey) + ".damaged"), text);
        EXPECT_EQ(w.log().countContaining("cannot be read"), 1);
    }
}
