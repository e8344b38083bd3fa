// The main menu on its set: stations reached before windows switch on, one
// glide at a time, the quit dialog and Escape, the loading bar and the game
// scene, the ad requests; rate and share through the platform bridge.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/Runtime.h"
#include "engine/input/Gamepad.h"
#include "engine/input/Input.h"
#include "engine/input/Touch.h"
#include "engine/platform/Application.h"
#include "engine/platform/PlatformBridge.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Ui.h"
#include "game/services/MonetizationManager.h"
#include "game/ui/AudioManager.h"
#include "game/ui/RateAndShare.h"
#include "game/ui/UI_MainMenu.h"
#include "support/TestWorld.h"

using game::UI_MainMenu;
using grimhold::test::TestWorld;
namespace fs = std::filesystem;

namespace {
// Compares axis by axis with a tolerance of 0.001, so float rounding at the end of a glide or a
// scaling does not matter. It serves for scales as well as positions.
bool Near(gh::Vec3 a, gh::Vec3 b) { return std::abs(a.x - b.x) < 1e-3f && std::abs(a.y - b.y) < 1e-3f && std::abs(a.z - b.z) < 1e-3f; }

// Each test gets a fresh world with the real menu scene loaded as build index 0 and a one-object
// game scene as index 1. Finding "GameThing" is therefore the proof that the game scene was
// reached. The helpers drive the menu by keys, pad or finger and step the frames themselves.
struct MainMenu : ::testing::Test {
    TestWorld w;
    // Holds the generated Game.json. The process id in its name keeps test processes that run side
    // by side out of each other's files.
    fs::path dir;
    // Points into the loaded menu scene and owns nothing. The tests that start the game leave it
    // alone once "GameThing" has appeared.
    UI_MainMenu* menu = nullptr;
    // Every URL the code under test asked to open, oldest first. The opener reports success, so no
    // browser or mail program starts.
    std::vector<std::string> opened;

    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("grimhold_menu_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        // The stream is a temporary: it is flushed and closed at the end of this statement, so the
        // file is complete before any scene load reads it.
        std::ofstream(dir / "Game.json") << R"({"objects":[{"name":"GameThing"}]})";
        gh::SceneManager::SetBuildList({grimhold::DefaultAssetsDir() + "/scenes/Menu.json", (dir / "Game.json").string()});
        gh::Application::SetUrlOpener([this](const std::string& u) { opened.push_back(u); return true; });
        ASSERT_TRUE(gh::SceneManager::LoadSceneNow(0).ok());
        w.Step();
        menu = w.Find("Main Menu")->GetComponent<UI_MainMenu>();
        ASSERT_NE(menu, nullptr);
    }
    void TearDown() override
    {
        // The opener captured this fixture, so it has to go before the fixture does. The build
        // list is emptied likewise, because it names a file in the directory removed next.
        gh::Application::SetUrlOpener(nullptr);
        gh::SceneManager::SetBuildList({});
        fs::remove_all(dir);
    }
    // False for an object that is missing, switched off itself, or under a parent that is switched
    // off.
    bool On(const char* name) { gh::GameObject* g = w.Find(name); return g && g->activeInHierarchy(); }
    gh::Transform& Cam() { return menu->cam->transform(); }
    // One frame down and one frame up, so that a second Press of the same key counts as a new
    // press and not as one long hold.
    void Press(gh::KeyCode k)
    {
        w.HoldKey(k);
        w.Step();
        w.HoldKey(k, false);
        w.Step();
    }
    // Keys of the keyboard itself (as the window gives them), pressed together.
    void Keys(std::initializer_list<gh::KeyCode> keys)
    {
        // All keys go down before the one step, so a chord such as LeftShift with Tab is seen
        // whole in a single frame.
        for (gh::KeyCode k : keys) gh::Input::SetDeviceKey(k, true);
        w.Step();
        for (gh::KeyCode k : keys) gh::Input::SetDeviceKey(k, false);
        w.Step();
    }
    // The pad's counterpart of Keys: one frame held, one frame released.
    void Pad(gh::GamepadButton b)
    {
        gh::Gamepad::SetButton(b, true);
        w.Step();
        gh::Gamepad::SetButton(b, false);
        w.Step();
    }
    // Gives a readable name even without a focus, so a failed comparison prints "(none)" instead
    // of dereferencing null.
    std::string Focus()
    {
        gh::Component* f = gh::UiSystem::Current()->focused();
        return f ? f->gameObject().name : "(none)";
    }
    // A finger's tap on the middle of a control, as the screen reports it.
    void Tap(const char* name)
    {
        // Brings the rectangles up to date first; a window switched on since the last layout could
        // otherwise be tapped at an old place.
        gh::UiSystem::Current()->Layout();
        gh::GameObject* g = w.Find(name);
        ASSERT_NE(g, nullptr) << name;
        gh::Vec2 c = g->GetComponent<gh::RectTransform>()->screenRect().center();
        // Begin and End must carry the same finger id, here 3, to count as one touch. The step
        // between them lets the interface see the finger down before it lifts.
        gh::Touch::Begin(3, c.x, c.y);
        w.Step();
        gh::Touch::End(3);
        w.Step();
    }
};
} // namespace

TEST_F(MainMenu, FadesInFromBlackAtTheMainStationWithTheMenuMusic)
{
    EXPECT_TRUE(Near(Cam().localPosition(), menu->defaultPos));
    EXPECT_TRUE(On("Main Window"));
    EXPECT_TRUE(game::AudioManager::Instance()->isPlaying("MainMenu"));
    EXPECT_NE(w.Find("Black Overlay"), nullptr);
    // Longer than the fade. The overlay must then be gone from the scene altogether, not merely
    // transparent.
    w.StepSeconds(2.2f);
    EXPECT_EQ(w.Find("Black Overlay"), nullptr);
}

TEST_F(MainMenu, TheCameraArrivesAtEachStationBeforeItsWindowSwitchesOn)
{
    struct Case {
        int station; // 0 the play window, 1 the credits
        const char* window;
        gh::Vec3 pos;
    };
    const Case cases[] = {{0, "Play Window", UI_MainMenu::kPlayPos}, {1, "Credits Window", UI_MainMenu::kCreditsPos}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        c.station == 0 ? menu->OpenPlayWindow() : menu->OpenCredits();
        // Checked before any step: the window being left goes off within the call itself, while
        // the next one waits for the camera.
        EXPECT_FALSE(On("Main Window"));
        w.StepSeconds(0.75f);
        EXPECT_FALSE(On(c.window));
        EXPECT_FALSE(Near(Cam().localPosition(), c.pos));
        c.station == 0 ? menu->OpenPlayWindow() : menu->OpenCredits(); // a second press while gliding adds nothing
        // 0.75 + 0.8 = 1.55 s since the first press, enough for one glide. Had the second press
        // started the glide afresh, only 0.8 s of it would have run and the window would still be
        // off.
        w.StepSeconds(0.8f);
        EXPECT_TRUE(On(c.window));
        EXPECT_TRUE(Near(Cam().localPosition(), c.pos));
        EXPECT_FALSE(menu->moving());
        c.station == 0 ? menu->ClosePlayWindow() : menu->CloseCredits();
        EXPECT_FALSE(On(c.window));
        w.StepSeconds(1.6f);
        EXPECT_TRUE(On("Main Window"));
        EXPECT_TRUE(Near(Cam().localPosition(), menu->defaultPos));
    }
}

TEST_F(MainMenu, TheBannerShowsWithTheCreditsAndGoesWithThem)
{
    auto* ads = game::MonetizationManager::Instance();
    menu->OpenCredits();
    w.StepSeconds(1.4f);
    // The two checks bracket the arrival: nothing at 1.4 s, while the camera still glides, and one
    // request at 1.6 s.
    EXPECT_EQ(ads->bannerShows, 0);
    w.StepSeconds(0.2f);
    EXPECT_EQ(ads->bannerShows, 1);
    menu->CloseCredits();
    // No step lies between, so the banner has to be hidden by the closing call and not at the end
    // of the glide back.
    EXPECT_EQ(ads->bannerHides, 1);
}

TEST_F(MainMenu, EscapeOpensTheQuitDialogAndClosesItAgain)
{
    Press(gh::KeyCode::Escape);
    EXPECT_TRUE(On("Quit Dialog"));
    // The main window stays in view under the dialog but must take no presses, or a button behind
    // it could still be hit.
    EXPECT_FALSE(menu->menuWindow->blocksRaycasts);
    // Lets the dialog finish growing, so that its scale can be compared with full size.
    w.StepSeconds(1.1f);
    EXPECT_TRUE(Near(w.Find("Quit Dialog")->transform().localScale(), {1, 1, 1}));
    Press(gh::KeyCode::Escape);
    EXPECT_FALSE(On("Quit Dialog"));
    EXPECT_TRUE(menu->menuWindow->blocksRaycasts);
    EXPECT_TRUE(On("Main Window"));
}

TEST_F(MainMenu, EscapeBacksOutOfThePlayWindow)
{
    menu->OpenPlayWindow();
    w.StepSeconds(1.6f);
    Press(gh::KeyCode::Escape);
    EXPECT_FALSE(On("Play Window"));
    w.StepSeconds(1.6f);
    EXPECT_TRUE(On("Main Window"));
    // The same key opens the quit dialog from the main window, so one press must not both leave
    // the play window and open the dialog.
    EXPECT_FALSE(On("Quit Dialog"));
}

TEST_F(MainMenu, StartFillsTheLoadingBarMonotonicallyAndTheGameSceneFollows)
{
    menu->OpenPlayWindow();
    w.StepSeconds(1.6f);
    // Read beforehand, so that the test counts only the request PlayGame makes, whatever was asked
    // for earlier.
    int asked = game::MonetizationManager::Instance()->interstitialRequests;
    // A Ref and not a raw pointer: the slider goes with the menu scene, and get() then gives null
    // for the sampler below to test.
    gh::Ref<gh::Slider> bar = menu->loadingBar;
    menu->PlayGame();
    EXPECT_EQ(game::MonetizationManager::Instance()->interstitialRequests, asked + 1);
    EXPECT_TRUE(On("Loading Screen"));
    std::vector<float> seen; // the bar at the end of each frame, while it lasts
    // The limit of 30 frames turns a load that never finishes into a failed check instead of an
    // endless loop.
    for (int i = 0; i < 30 && !w.Find("GameThing"); ++i) {
        // Registered anew for each frame and run inside Step. Reading after Step could be too
        // late, since the scene may have changed by then and taken the bar with it.
        w.engine().AtEndOfFrame([&] {
            if (gh::Slider* s = bar.get()) seen.push_back(s->value);
        });
        w.Step();
    }
    ASSERT_FALSE(seen.empty());
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i], seen[i - 1]);
    // The last value seen before the bar vanished must be exactly 1, so the player sees it full
    // before the scene changes.
    bool full = seen.back() == 1.0f;
    EXPECT_TRUE(full);
    EXPECT_NE(w.Find("GameThing"), nullptr);
    EXPECT_EQ(gh::SceneManager::GetActiveScene()->name, "Game");
}

TEST_F(MainMenu, ShareOpensOneChooserAFrameEndAfterThePressWithSubjectAndLink)
{
    auto* rs = w.Find("Rate And Share")->GetComponent<game::RateAndShare>();
    rs->ShareButton();
    EXPECT_FALSE(rs->pendingShare());
    w.Step();
    // Fatal on failure, because the lines below dereference the pending share.
    ASSERT_TRUE(rs->pendingShare());
    EXPECT_EQ(rs->pendingShare()->title, "Share Via");
    EXPECT_EQ(rs->pendingShare()->subject, "Hey, I am playing this new scary game called Grimhold, do give it a try and enjoy.");
    EXPECT_EQ(rs->pendingShare()->text, rs->playStoreLink);
    EXPECT_TRUE(On("Share Chooser"));
    EXPECT_EQ(w.log().count("Share chooser \"Share Via\" opened"), 1);
    // The chooser is modal: neither a finger nor the keys reach the menu under it.
    w.StepSeconds(1.1f);
    Tap("Play Button");
    EXPECT_FALSE(menu->moving());
    EXPECT_FALSE(On("Play Window"));
    // Four Tabs over three buttons go round at least once, which would show the focus slipping out
    // to the menu.
    for (int i = 0; i < 4; ++i) {
        Keys({gh::KeyCode::Tab});
        std::string f = Focus();
        EXPECT_TRUE(f == "Copy to clipboard Button" || f == "E-mail Button" || f == "Cancel Button") << f;
    }
    rs->MailShare();
    ASSERT_EQ(opened.size(), 1u);
    // rfind with position 0 is a test for the beginning. The comma and spaces of the subject
    // arrive as %2C and %20.
    EXPECT_EQ(opened[0].rfind("mailto:?subject=Hey%2C%20I%20am%20playing", 0), 0u) << opened[0];
    EXPECT_NE(opened[0].find("&body=https%3A%2F%2Fplay.google.com"), std::string::npos);
    EXPECT_FALSE(On("Share Chooser"));
    rs->RateUS(); // a desktop has no store app: the store's page for the same link
    EXPECT_EQ(opened.back(), "https://play.google.com/store/apps/details?id=com.grimhold.game");
    // Escape closes a chooser without opening the quit dialog.
    rs->ShareButton();
    // The chooser opens only at the end of a frame, so Escape needs this step to have something to
    // close.
    w.Step();
    Press(gh::KeyCode::Escape);
    EXPECT_FALSE(On("Share Chooser"));
    EXPECT_FALSE(On("Quit Dialog"));
}

TEST_F(MainMenu, TabTheArrowsAndThePadWalkOnlyTheWindowInViewAndPressIt)
{
    // Each row: keys pressed together (or a pad button), and where the focus rests after.
    struct Row {
        // An initializer_list only refers to its keys. The rows are written straight into the call
        // to walk, which is done with them before the statement ends; kept in a variable for
        // later, they could dangle.
        std::initializer_list<gh::KeyCode> keys;
        gh::GamepadButton pad;
        const char* focus;
    };
    const gh::GamepadButton none = gh::GamepadButton::None;
    auto walk = [&](std::initializer_list<Row> rows) {
        for (const Row& r : rows) {
            r.pad != none ? Pad(r.pad) : Keys(r.keys);
            EXPECT_EQ(Focus(), r.focus);
        }
    };
    // Tab follows the order of the controls, the arrows their places on the screen: Shift+Tab from
    // Play reaches Options, but Up from Options goes to Rate and passes over Share, its neighbour
    // in Tab order. Keys and pad move the same focus, so their rows can be mixed.
    walk({
        {{gh::KeyCode::Tab}, none, "Play Button"}, // the first press shows the focus
        {{gh::KeyCode::Tab}, none, "Credits Button"},
        {{gh::KeyCode::Tab}, none, "Quit Button"},
        {{gh::KeyCode::Tab}, none, "Rate Button"},
        {{gh::KeyCode::Tab}, none, "Share Button"},
        {{gh::KeyCode::Tab}, none, "Options Button"},
        {{gh::KeyCode::Tab}, none, "Play Button"}, // round again
        {{gh::KeyCode::LeftShift, gh::KeyCode::Tab}, none, "Options Button"},
        {{gh::KeyCode::UpArrow}, none, "Rate Button"},
        {{}, gh::GamepadButton::DPadUp, "Quit Button"},
        {{gh::KeyCode::UpArrow}, none, "Credits Button"},
        {{gh::KeyCode::UpArrow}, none, "Play Button"},
    });
    Keys({gh::KeyCode::Space}); // Space presses: the camera glides to the play window
    EXPECT_TRUE(menu->moving());
    w.StepSeconds(1.6f);
    ASSERT_TRUE(On("Play Window"));
    // Only the play window's controls take the focus now.
    std::vector<std::string> seen;
    // Eight Tabs over four controls make more than one full round, so a focus that strayed to
    // another window would be recorded.
    for (int i = 0; i < 8; ++i) {
        Keys({gh::KeyCode::Tab});
        seen.push_back(Focus());
    }
    for (const std::string& f : seen)
        EXPECT_TRUE(f == "Difficulty List" || f == "Quality List" || f == "Start Button" || f == "Back Button") << f;
    EXPECT_EQ(seen.front(), "Difficulty List");
    EXPECT_NE(std::find(seen.begin(), seen.end(), "Start Button"), seen.end());
    // Wherever the round ended, four Tabs at most reach the Back Button.
    for (int i = 0; i < 4 && Focus() != "Back Button"; ++i) Keys({gh::KeyCode::Tab});
    ASSERT_EQ(Focus(), "Back Button");
    Keys({gh::KeyCode::Return});
    w.StepSeconds(1.6f);
    ASSERT_TRUE(On("Main Window"));
    // The quit dialog: its two buttons only (the main window under it takes nothing); A says no.
    Keys({gh::KeyCode::Escape});
    ASSERT_TRUE(On("Quit Dialog"));
    w.StepSeconds(1.1f);
    // The third Tab returns to Yes, so there is no third control. The last row leaves the focus on
    // No, which is what A presses next.
    walk({
        {{gh::KeyCode::Tab}, none, "Yes Button"},
        {{gh::KeyCode::Tab}, none, "No Button"},
        {{gh::KeyCode::Tab}, none, "Yes Button"},
        {{}, gh::GamepadButton::DPadRight, "No Button"},
    });
    Pad(gh::GamepadButton::A);
    EXPECT_FALSE(On("Quit Dialog"));
    EXPECT_TRUE(menu->menuWindow->blocksRaycasts);
    // B backs out as Escape does.
    Keys({gh::KeyCode::Escape});
    ASSERT_TRUE(On("Quit Dialog"));
    Pad(gh::GamepadButton::B);
    EXPECT_FALSE(On("Quit Dialog"));
    EXPECT_FALSE(w.engine().quitRequested());
    // B is Back whatever play binds to it: with the throw moved to Y and nothing on B.
    gh::InputBindings& b = gh::Input::bindings();
    // Binding Y to "Grab" swaps the two actions' buttons. "Eye" can be cleared only after that, as
    // the swap is what gives it B; then no action holds B and ActionOfPad returns -1.
    b.BindPad(size_t(b.Find("Grab")), gh::GamepadButton::Y); // the eye power takes B in exchange
    b.ClearPad(size_t(b.Find("Eye")));
    ASSERT_EQ(b.ActionOfPad(gh::GamepadButton::B), -1);
    Keys({gh::KeyCode::Escape});
    ASSERT_TRUE(On("Quit Dialog"));
    Pad(gh::GamepadButton::B);
    EXPECT_FALSE(On("Quit Dialog"));
    Pad(gh::GamepadButton::Y); // the throw's button is no way back
    Keys({gh::KeyCode::Escape});
    Pad(gh::GamepadButton::Y);
    EXPECT_TRUE(On("Quit Dialog"));
    // The bindings are reached through a static accessor, not through this fixture, so the test
    // puts them and the pad back itself.
    b.RestoreDefaults();
    gh::Gamepad::Reset();
}

TEST_F(MainMenu, FingersTapThroughPlayAndStartIntoTheGame)
{
    Tap("Quit Button");
    EXPECT_TRUE(On("Quit Dialog"));
    w.StepSeconds(1.1f);
    Tap("Play Button"); // under the open dialog the main window takes no touches
    EXPECT_FALSE(menu->moving());
    Tap("No Button");
    EXPECT_FALSE(On("Quit Dialog"));
    EXPECT_FALSE(w.engine().quitRequested());
    Tap("Play Button");
    EXPECT_TRUE(menu->moving());
    EXPECT_FALSE(On("Main Window"));
    w.StepSeconds(1.6f);
    ASSERT_TRUE(On("Play Window"));
    Tap("Start Button");
    EXPECT_TRUE(menu->loading());
    for (int i = 0; i < 30 && !w.Find("GameThing"); ++i) w.Step();
    EXPECT_NE(w.Find("GameThing"), nullptr);
    EXPECT_EQ(gh::SceneManager::GetActiveScene()->name, "Game");
}

TEST_F(MainMenu, AFingerOnYesInTheQuitDialogQuits)
{
    Tap("Quit Button");
    w.StepSeconds(1.1f);
    EXPECT_FALSE(w.engine().quitRequested());
    Tap("Yes Button");
    // Quitting is only requested: the flag is set and the test runs on to read it.
    EXPECT_TRUE(w.engine().quitRequested());
    EXPECT_EQ(w.log().count("Quit from the main menu"), 1);
}

TEST_F(MainMenu, EscapeOverTheOptionsBacksOutOfThemAndOpensNoQuitDialog)
{
    // Each case puts the options screen in one state and says whether a single Escape closes it.
    // The loop ends with everything closed, so the next case starts from the main window again.
    struct Case {
        const char* what;
        std::function<void(game::OptionsMenu&)> setUp;
        bool openAfter; // the screen is still open after the first Escape
    };
    const Case cases[] = {
        {"the general page", [](game::OptionsMenu&) {}, false},
        {"the calibration", [](game::OptionsMenu& o) { o.ShowPage(game::OptionsMenu::Calibration); }, true},
        {"a wait for a control", [](game::OptionsMenu& o) { o.ShowPage(game::OptionsMenu::Controls); o.Rebind(0); }, true},
    };
    ASSERT_NE(menu->optionsMenu.get(), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tap("Options Button");
        game::OptionsMenu& o = *menu->optionsMenu;
        ASSERT_TRUE(o.isOpen());
        c.setUp(o);
        w.Step();
        Keys({gh::KeyCode::Escape});
        EXPECT_EQ(o.isOpen(), c.openAfter);
        EXPECT_FALSE(On("Quit Dialog"));
        EXPECT_FALSE(o.waitingForControl());
        // Calibration and the wait for a control take more than one Escape. Three more are enough
        // to get out, and the bound stops a screen that refuses to close.
        for (int i = 0; i < 3 && o.isOpen(); ++i) Keys({gh::KeyCode::Escape});
        ASSERT_FALSE(o.isOpen());
        EXPECT_FALSE(On("Quit Dialog"));
        EXPECT_TRUE(On("Main Window"));
        // Once the screen is closed, Escape is the main window's again.
        Keys({gh::KeyCode::Escape});
        EXPECT_TRUE(On("Quit Dialog"));
        Keys({gh::KeyCode::Escape});
        EXPECT_FALSE(On("Quit Dialog"));
    }
}

TEST(Url, SpacesQuotesAndNonAsciiAreEncodedNotPassedOn)
{
    // Letters, '-' and '~' stay as they are, everything else is escaped byte by byte: é is two
    // bytes in UTF-8 and gives %C3%A9.
    EXPECT_EQ(gh::UrlEncode("a b\"c'd;$(rm -rf ~)&x=é"), "a%20b%22c%27d%3B%24%28rm%20-rf%20~%29%26x%3D%C3%A9");
    // The '&' inside the subject becomes %26, so it cannot start a new field; the '&' before body
    // stays plain because it separates the two.
    EXPECT_EQ(gh::MailtoUrl("Hi & bye", "line\nnext"), "mailto:?subject=Hi%20%26%20bye&body=line%0Anext");
}
