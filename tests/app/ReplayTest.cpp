// One seed and one input play one game, headless or in a window: the same run of
// docs/runs/replay.input (the menu, Start's interstitial, the house, a thrown box that
// brings the enemy) played by the headless runner and by the windowed loop on an
// offscreen GL context gives the same state at the end of every frame.
#include <gtest/gtest.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/Runtime.h"
#include "engine/core/EngineSystem.h"
#include "engine/input/Gamepad.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/render/Renderer.h"
#include "engine/render/RunWindowed.h"
#include "engine/ui/Ui.h"
#include "support/Records.h"
#include "support/TestWorld.h"

using grimhold::test::kDifficulty2;
using grimhold::test::TestWorld;

namespace {

constexpr int kFrames = 1500;
constexpr int kWidth = 480, kHeight = 270; // small, so that llvmpipe draws it quickly

// Leak checking off for this thread while it lives (sanitizer builds).
struct LeakCheckOff {
#if defined(__SANITIZE_ADDRESS__)
    LeakCheckOff() { __lsan_disable(); }
    ~LeakCheckOff() { __lsan_enable(); }
#endif
};

// The state line of every frame, as --trace-state writes it.
class StateRecorder : public gh::EngineSystem {
public:
    explicit StateRecorder(std::vector<std::string>& lines) : m_lines(lines) {}
    void OnFrameEnd() override { m_lines.push_back(grimhold::DescribeState(gh::Engine::Get())); }

private:
    std::vector<std::string>& m_lines;
};

grimhold::RuntimeOptions Replay(bool headless)
{
    grimhold::RuntimeOptions o;
    o.headless = headless;
    o.inputScript = grimhold::DefaultAssetsDir() + "/../docs/runs/replay.input";
    o.seed = 1;
    o.seeded = true;
    o.lockstep = true; // as the game's executable runs every fixed-step run
    return o;
}

// The input layer is the process's: nothing held by the run before carries over.
void ForgetInput()
{
    gh::Input::Reset();
    gh::Gamepad::Reset();
}

std::vector<std::string> PlayHeadless()
{
    std::vector<std::string> lines;
    ForgetInput();
    gh::Platform::SetHeadlessScreenSize(kWidth, kHeight); // the window's size: the same screen
    {
        TestWorld w(Replay(true));
        w.engine().prefs().SetString("NewDataKey", kDifficulty2);
        w.engine().AddSystem(std::make_unique<StateRecorder>(lines), 3000);
        EXPECT_TRUE(w.LoadBuildScene(0).ok());
        for (int f = 0; f < kFrames && !w.engine().quitRequested(); ++f) w.Step(); // as `--headless` steps
        // The run went where it should: through Start's ad into the house, the box thrown, the enemy roused.
        int at = -1;
        for (const char* l : {"Kestro: full-screen ad on screen", "Scene Game loaded", "Kestro: full-screen ad closed",
                              "Player is awake", "Dropped : Box", "Enemy inspects Inspection Vector"}) {
            int next = w.log().indexOf(l, at + 1);
            EXPECT_GT(next, at) << "\"" << l << "\" missing or out of order";
            at = std::max(at, next);
        }
        EXPECT_EQ(w.log().countLevel(gh::LogLevel::Error), 0);
    }
    gh::Platform::SetHeadlessScreenSize(1280, 720);
    return lines;
}

std::vector<std::string> PlayWindowed(std::string& why)
{
    std::vector<std::string> lines;
    ForgetInput();
    // A windowed run opens the sound device as the game does; OpenAL's silent one, so that the
    // test plays nothing aloud and needs no sound card.
    setenv("ALSOFT_DRIVERS", "null", 0);
    // Mesa's software driver keeps a few small blocks until it is unloaded at exit, which the
    // leak checker then reports from an unknown module; the headless tests check our own code.
    LeakCheckOff quiet;
    gh::Status opened = grimhold::test::OpenOffscreenWindow(kWidth, kHeight, "Grimhold replay test");
    if (!opened) {
        why = opened.error();
        return lines;
    }
    {
        TestWorld w(Replay(false));
        gh::PlatformOptions p;
        p.width = kWidth;
        p.height = kHeight;
        EXPECT_TRUE(gh::InstallPlatform(w.engine(), p).ok()); // the event pump of the open window
        EXPECT_FALSE(w.engine().GetSystem<gh::RenderSystem>()->headless());
        w.engine().prefs().SetString("NewDataKey", kDifficulty2);
        w.engine().AddSystem(std::make_unique<StateRecorder>(lines), 3000);
        EXPECT_TRUE(w.LoadBuildScene(0).ok());
        gh::WindowedRunOptions run; // the executable's loop for a scripted run
        run.frames = kFrames;
        run.pace = false;
        run.fixedStep = 1.0f / 60.0f;
        gh::RunWindowed(w.engine(), run);
        EXPECT_TRUE(gh::UiSystem::Current()->rendering()); // it really drew
    }
    gh::Platform::Shutdown();
    return lines;
}

} // namespace

TEST(Replay, AWindowedRunOfTheMenuAndTheHousePlaysTheHeadlessRunFrameForFrame)
{
    if (std::getenv("GRIMHOLD_NO_GL")) GTEST_SKIP() << "GRIMHOLD_NO_GL is set";
    std::vector<std::string> headless = PlayHeadless();
    std::string why;
    std::vector<std::string> windowed = PlayWindowed(why);
    ASSERT_TRUE(why.empty()) << "no GL context: " << why << " (set GRIMHOLD_NO_GL=1 only where no GL can exist)";
    ASSERT_EQ(headless.size(), size_t(kFrames));
    ASSERT_EQ(windowed.size(), size_t(kFrames));
    for (size_t f = 0; f < headless.size(); ++f)
        ASSERT_EQ(windowed[f], headless[f]) << "the windowed run parts from the headless one at frame " << f + 1;
    EXPECT_NE(headless.back().find("scene Game"), std::string::npos) << headless.back();
}
