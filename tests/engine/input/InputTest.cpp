// The input state as the game's readers see it, frame by frame.
#include <gtest/gtest.h>

#include "support/TestWorld.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"

using namespace gh;
using grimhold::test::TestWorld;

namespace {

// Reads the interact key as one of the game's components would, every frame.
struct KeyReader : Component {
    KeyCode key = KeyCode::F;
    // A frame is added when its getter is true during that frame's Update, so the lists give exact
    // frame numbers and a doubled, missed or late edge shows up in a comparison.
    std::vector<uint64_t> downFrames, heldFrames, upFrames;
    void Update()
    {
        uint64_t f = Time::frameCount();
        if (Input::GetKeyDown(key)) downFrames.push_back(f);
        if (Input::GetKey(key)) heldFrames.push_back(f);
        if (Input::GetKeyUp(key)) upFrames.push_back(f);
    }
};

// Asks by button name instead of key code, so the same reader serves for a scripted press and for
// a finger on the screen.
struct JumpReader : Component {
    std::vector<uint64_t> downFrames, heldFrames;
    void Update()
    {
        if (Input::GetButtonDown("Jump")) downFrames.push_back(Time::frameCount());
        if (Input::GetButton("Jump")) heldFrames.push_back(Time::frameCount());
    }
};

using Frames = std::vector<uint64_t>;

// A scene record with a key code, as the input facade's fields are.
struct Binding {
    // Starts at a value the test doesn't read from the scene, so finding Mouse0 here later proves
    // that the read stored it.
    KeyCode key = KeyCode::None;
    static void Fields(auto& f) { f("key", &Binding::key); }
};

} // namespace

// Two readers check that reading a press doesn't use it up: both must see the down edge in frame
// 2, whichever updates first.
TEST(Input, PressReachesEveryReaderOfItsFrameAndNoLater)
{
    TestWorld w;
    auto* a = w.Create("a")->AddComponent<KeyReader>();
    auto* b = w.Create("b")->AddComponent<KeyReader>();
    w.Step(); // frame 1: nothing
    // The key changes between steps, so frame 2 is the first to see it; the release after frame 4
    // likewise shows as an up edge in frame 5, which no longer counts as held.
    w.HoldKey(KeyCode::F);
    w.StepFrames(3); // frames 2..4 held
    w.HoldKey(KeyCode::F, false);
    w.StepFrames(2); // frame 5 released
    for (auto* r : {a, b}) {
        EXPECT_EQ(r->downFrames, (Frames{2}));
        EXPECT_EQ(r->heldFrames, (Frames{2, 3, 4}));
        EXPECT_EQ(r->upFrames, (Frames{5}));
    }
}

// The key is up again before frame 2 begins, so comparing the state from frame to frame would miss
// the tap. Frame 2 must report down, held and up together, and frame 3 nothing.
TEST(Input, PressAndReleaseBeforeTheFrameStillCountsAsPressed)
{
    TestWorld w;
    auto* r = w.Create()->AddComponent<KeyReader>();
    w.Step();
    Input::SetKey(KeyCode::F, true);
    Input::SetKey(KeyCode::F, false);
    w.StepFrames(2);
    EXPECT_EQ(r->downFrames, (Frames{2}));
    EXPECT_EQ(r->heldFrames, (Frames{2}));
    EXPECT_EQ(r->upFrames, (Frames{2}));
}

TEST(Input, ChangeAfterTheFramesFirstReadShowsInTheNextFrame)
{
    // Input's state is static and outlives a test, so the tests that use it without a TestWorld
    // reset it first and again at the end.
    Input::Reset();
    Input::BeginFrame();
    // This read has to come before SetKey, because the rule tested is that a change made after a
    // frame's first read waits for the next BeginFrame.
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::G));
    Input::SetKey(KeyCode::G, true);
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::G)) << "the frame's view is fixed";
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::G));
    EXPECT_TRUE(Input::GetKey(KeyCode::G));
    Input::BeginFrame();
    // The down edge lasts one frame while the held state goes on until a release.
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::G));
    EXPECT_TRUE(Input::GetKey(KeyCode::G));
    Input::Reset();
}

TEST(Input, PressNobodyReadInItsFrameDoesNotShowUpLate)
{
    Input::Reset();
    Input::BeginFrame();
    (void)Input::GetKey(KeyCode::E);
    Input::SetKey(KeyCode::E, true); // seen next frame...
    Input::BeginFrame();             // ...which nobody reads
    Input::BeginFrame();
    // The down edge belonged to the frame that was skipped and is gone with it, but the key is
    // still down, so the held state has to survive the unread frame.
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::E));
    EXPECT_TRUE(Input::GetKey(KeyCode::E));
    Input::Reset();
}

// Holding is tracked per source. The key goes up when its last holder lets go, so a finger and a
// mouse button can overlap without a false release.
TEST(Input, KeyHeldByTwoSourcesStaysHeldUntilBothLetGo)
{
    Input::Reset();
    Input::SetKey(KeyCode::Mouse0, true, InputSource::Device);
    Input::SetKey(KeyCode::Mouse0, true, InputSource::Touch);
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Mouse0));
    Input::SetKey(KeyCode::Mouse0, false, InputSource::Device);
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetKey(KeyCode::Mouse0));
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::Mouse0));
    // Lets go of what Touch holds without naming the key. Device has already let go, so this ends
    // the hold and gives the up edge.
    Input::ReleaseSource(InputSource::Touch);
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetKey(KeyCode::Mouse0));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Mouse0));
    Input::Reset();
}

// Held keys add 1 or -1 to the values the sources set, and the sum is then clamped to -1..1. Touch
// 0.5 plus D gives 1.5, clamped to 1; 0.25 with A gives -0.75; -0.3 and -0.9 give -1.2, clamped to
// -1. The mouse axes skip the clamp, so 3 + 2 stays 5.
TEST(Input, AxesSumTheirSourcesAndClampExceptTheLookAxes)
{
    struct Case {
        const char* axis;
        std::vector<std::pair<int, float>> sources;
        std::vector<KeyCode> keys;
        float expected;
    };
    const Case cases[] = {
        {"Horizontal", {{InputSource::Touch, 0.5f}}, {KeyCode::D}, 1.0f},
        {"Horizontal", {{InputSource::Touch, 0.25f}}, {KeyCode::A}, -0.75f},
        {"Horizontal", {}, {KeyCode::LeftArrow, KeyCode::D}, 0.0f},
        {"Vertical", {{InputSource::Touch, -0.3f}, {InputSource::Gamepad, -0.9f}}, {}, -1.0f},
        {"Vertical", {}, {KeyCode::UpArrow}, 1.0f},
        {"Mouse X", {{InputSource::Device, 3}, {InputSource::Touch, 2}}, {}, 5.0f},
        {"Mouse Y", {{InputSource::Gamepad, -4}}, {}, -4.0f},
    };
    for (const Case& c : cases) {
        // Without a reset, keys of the case before would add to the sum: D left held from the
        // first case would turn the second's -0.75 into 0.25.
        Input::Reset();
        for (auto [source, v] : c.sources) Input::SetAxis(c.axis, v, source);
        for (KeyCode k : c.keys) Input::SetKey(k, true);
        Input::BeginFrame();
        EXPECT_FLOAT_EQ(Input::GetAxis(c.axis), c.expected) << c.axis;
    }
    Input::Reset();
}

TEST(Input, SpaceHoldsTheJumpButton)
{
    Input::Reset();
    Input::SetKey(KeyCode::Space, true);
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetButtonDown("Jump"));
    EXPECT_TRUE(Input::GetButton("Jump"));
    // The finger goes down before Space comes up, and both happen before the next frame, so the
    // button passes from one holder to the other with no gap and no second down edge.
    Input::SetButton("Jump", true, InputSource::Touch);
    Input::SetKey(KeyCode::Space, false);
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetButtonDown("Jump")) << "still held by the finger";
    EXPECT_TRUE(Input::GetButton("Jump"));
    Input::SetButton("Jump", false, InputSource::Touch);
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetButtonUp("Jump"));
    Input::Reset();
}

TEST(Input, ScriptedPressPlaysLikeATapOnTheScreen)
{
    // Plays one jump either way in a fresh world, whose frames count from 1 again, so the two
    // results can be compared number by number.
    auto run = [](bool scripted) {
        TestWorld w;
        auto* r = w.Create()->AddComponent<JumpReader>();
        if (scripted) {
            auto events = ParseInputScript("3 button Jump press\n");
            EXPECT_TRUE(events.ok());
            w.engine().GetSystem<InputSystem>()->SetScript(events.value());
            w.StepFrames(6);
        } else {
            // Frames 1 and 2 pass first, so that the touch lands in frame 3, the frame the script
            // names.
            w.StepFrames(2);
            Input::SetButton("Jump", true, InputSource::Touch); // finger down before frame 3
            w.Step();
            Input::SetButton("Jump", false, InputSource::Touch); // up before frame 4
            w.StepFrames(3);
        }
        return std::make_pair(r->downFrames, r->heldFrames);
    };
    auto scripted = run(true), touched = run(false);
    EXPECT_EQ(scripted.first, (Frames{3}));
    // Compares the held frames as well, so a scripted press that lasted longer than the one-frame
    // touch would fail here.
    EXPECT_EQ(scripted, touched);
}

struct BadLine {
    // Becomes the last part of the test's name, where gtest accepts letters, digits and
    // underscores but no spaces.
    const char* name;
    const char* script;
    const char* expected; // part of the error
};

class InputScriptErrors : public ::testing::TestWithParam<BadLine> {};

TEST_P(InputScriptErrors, NameTheLine)
{
    auto events = ParseInputScript(GetParam().script);
    ASSERT_FALSE(events.ok());
    EXPECT_NE(events.error().find(GetParam().expected), std::string::npos) << events.error();
}

// The number cases sit just past a limit: twenty nines don't fit in 64 bits, 1000000001 is one
// above the highest frame, and 1e39 is beyond a float's largest value of about 3.4e38.
INSTANTIATE_TEST_SUITE_P(
    Cases, InputScriptErrors,
    ::testing::Values(
        BadLine{"UnknownKey", "1 key W down\n2 key Warp down\n", "line 2: unknown key \"Warp\""},
        BadLine{"UnknownButton", "# jump\n\n3 button Jmup press\n", "line 3: unknown button \"Jmup\""},
        BadLine{"UnknownAxis", "1 axis \"Mouse Z\" 0.5\n", "line 1: unknown axis \"Mouse Z\""},
        BadLine{"FrameOverflowsItsType", "99999999999999999999 key W down\n", "line 1: the frame must be a whole number from 1 to 1000000000"},
        BadLine{"FrameBeyondTheLimit", "1000000001 key W press\n", "line 1: the frame must be"},
        BadLine{"FrameNegative", "-5 key W down\n", "line 1: the frame must be"},
        BadLine{"FrameNotWhole", "2.5 key W down\n", "line 1: the frame must be"},
        BadLine{"AxisValueEmpty", "1 axis Horizontal \"\"\n", "line 1: the axis value must be a number"},
        BadLine{"AxisValueOverflows", "1 axis Horizontal 1e39\n", "line 1: the axis value must be a number"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Input, ThousandsOfScriptedPressesInOneFrameAllEndTheNextFrame)
{
    TestWorld w;
    std::string script;
    const int presses = 20000;
    // Odd turns press F and even ones G, 10000 times each, so one frame holds many repeats of the
    // same key.
    for (int i = 0; i < presses; ++i) script += std::string("2 key ") + (i % 2 ? "F" : "G") + " press\n";
    script += "2 button Jump press\n";
    auto events = ParseInputScript(script);
    ASSERT_TRUE(events.ok()) << events.error();
    // A press line counts as one event although it both presses and releases, so the script yields
    // 20001.
    ASSERT_EQ(events.value().size(), size_t(presses + 1));
    w.engine().GetSystem<InputSystem>()->SetScript(events.value());
    w.StepFrames(2);
    // The step has ended but frame 2 is still current, so the test can read its view directly,
    // without a component.
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::F));
    EXPECT_TRUE(Input::GetButtonDown("Jump"));
    w.Step();
    EXPECT_FALSE(Input::GetKey(KeyCode::F));
    EXPECT_FALSE(Input::GetKey(KeyCode::G));
    EXPECT_FALSE(Input::GetButton("Jump"));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::G));
}

// Names are used in both directions: reading turns "Mouse0" into the code and writing gives the
// same text back, while an unknown name fails with an error that quotes it.
TEST(Input, KeyCodesReadFromScenesByName)
{
    Binding b;
    ReadContext ok;
    EXPECT_TRUE(ReadFields(b, json{{"key", "Mouse0"}}, ok));
    EXPECT_EQ(b.key, KeyCode::Mouse0);
    WriteContext out;
    EXPECT_EQ(WriteFields(b, out)["key"], "Mouse0");
    ReadContext bad;
    EXPECT_FALSE(ReadFields(b, json{{"key", "Mouse9"}}, bad));
    EXPECT_NE(bad.error.find("unknown value \"Mouse9\""), std::string::npos) << bad.error;
}

TEST(Input, ScriptedMouseMovesInPixelsOrFractionsAndClicksTheLeftButton)
{
    TestWorld w;
    auto events = ParseInputScript("2 mouse move 0.25 0.5\n3 mouse click\n5 mouse move 100 20\n6 mouse down right\n");
    ASSERT_TRUE(events.ok()) << events.error();
    w.engine().GetSystem<InputSystem>()->SetScript(events.value());
    w.StepFrames(2);
    float h = float(Screen::height());
    // The fractions scale with the window. Half the height is the same from either edge, so the
    // pixel move in frame 5 is what tells which edge y counts from.
    EXPECT_FLOAT_EQ(Input::mousePosition().x, Screen::width() * 0.25f);
    EXPECT_FLOAT_EQ(Input::mousePosition().y, h * 0.5f);
    w.Step();
    // The click was scripted for frame 3 and lasts that one frame, so the step to frame 4 has to
    // find the button released.
    EXPECT_TRUE(Input::IsKeyHeldBy(KeyCode::Mouse0, InputSource::Script));
    w.Step();
    EXPECT_FALSE(Input::IsKeyHeldBy(KeyCode::Mouse0, InputSource::Script));
    w.StepFrames(2);
    EXPECT_FLOAT_EQ(Input::mousePosition().x, 100);
    EXPECT_FLOAT_EQ(Input::mousePosition().y, h - 20); // from the window's top
    EXPECT_TRUE(Input::IsKeyHeldBy(KeyCode::Mouse1, InputSource::Script));
    Input::Reset();
}

// The moves lack a y, go below zero, give 1.5, which is neither a whole pixel nor a fraction up to
// 1, or hold no number; the others name an unknown button or action.
TEST(Input, BadMouseLinesAreRefusedWithTheirLine)
{
    for (const char* bad : {"1 mouse move 10\n", "1 mouse move -3 4\n", "1 mouse move 1.5 0.5\n", "1 mouse click thumb\n",
                            "1 mouse jump\n", "1 mouse move x 4\n"}) {
        auto r = ParseInputScript(bad);
        EXPECT_FALSE(r.ok()) << bad;
        if (!r.ok()) {
            EXPECT_NE(r.error().find("line 1"), std::string::npos) << r.error();
        }
    }
}
