// How the menus look where it can go wrong: the options' tabs show the open page, the prompt for
// a control has its own box, the main menu's open lists hide what lies under them and the
// difficulty list opens clear of the quality list under it.
#include <gtest/gtest.h>

#include "app/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/ui/OptionsMenu.h"
#include "support/Records.h"
#include "support/TestWorld.h"

using game::OptionsMenu;
using grimhold::test::TestWorld;

namespace {
// Puts an OptionsMenu alone on an empty canvas. No scene file is loaded: the tabs and boxes the
// tests look up are made by the component itself.
struct Screen : ::testing::Test {
    TestWorld w;
    OptionsMenu* menu = nullptr;
    void SetUp() override
    {
        gh::GameObject* canvas = w.Create("Canvas");
        canvas->AddComponent<gh::Canvas>();
        gh::GameObject* screen = w.Create("Options");
        screen->transform().SetParent(&canvas->transform(), false);
        menu = screen->AddComponent<OptionsMenu>();
        // One step before Open lets the new component start, one after it lets the opened screen
        // settle before the tests look at it.
        w.Step();
        menu->Open();
        w.Step();
    }
    // Takes the short name of a tab, so "General" reads the image colour of "General Button".
    gh::Color Tab(const char* name) { return w.Find(std::string(name) + " Button")->GetComponent<gh::Image>()->color; }
};
} // namespace

TEST_F(Screen, TheOpenPagesTabIsLitAndNoOtherIs)
{
    struct Row {
        int page;
        const char* lit;
    };
    // Calibration has no tab of its own and counts as part of General, hence the fourth row.
    const Row rows[] = {{OptionsMenu::General, "General"}, {OptionsMenu::Controls, "Controls"},
                        {OptionsMenu::Display, "Display"}, {OptionsMenu::Calibration, "General"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.lit);
        menu->ShowPage(row.page);
        w.Step();
        gh::Color lit = Tab(row.lit);
        for (const char* tab : {"General", "Controls", "Display"}) {
            if (std::string(tab) == row.lit) continue;
            gh::Color other = Tab(tab);
            // Told apart at a glance: the lit tab is clearly redder than the others.
            EXPECT_GT(lit.r - lit.g, other.r - other.g + 0.2f) << tab;
        }
    }
}

TEST_F(Screen, ThePromptForAControlSitsInABoxOfItsOwn)
{
    menu->ShowPage(OptionsMenu::Controls);
    menu->Rebind(0);
    w.Step();
    gh::GameObject* box = w.Find("Waiting Box");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->activeInHierarchy());
    EXPECT_GE(box->GetComponent<gh::Image>()->color.a, 0.95f) << "the screen under the prompt does not show through";
    gh::Rect b = box->GetComponent<gh::RectTransform>()->screenRect();
    gh::Rect t = w.Find("Waiting Text")->GetComponent<gh::RectTransform>()->screenRect();
    // Both rectangles are upright, so two opposite corners inside the box mean that the whole text
    // lies inside.
    EXPECT_TRUE(b.Contains({t.x, t.y}) && b.Contains({t.xMax(), t.yMax()}));
    EXPECT_FALSE(w.Find("Waiting Text")->GetComponent<gh::Text>()->text.empty());
    // Rebind left the bindings waiting for a control; ending that here keeps the wait from
    // outlasting the test.
    gh::Input::bindings().CancelCapture();
}

TEST(MenuLook, TheOpenListsAreOpaqueAndTheDifficultyListOpensClearOfTheQualityList)
{
    TestWorld w;
    ASSERT_TRUE(w.LoadSceneFile(grimhold::DefaultAssetsDir() + "/scenes/Menu.json").ok());
    // Switched on directly, without the camera's glide, as only the look matters here.
    w.Find("Play Window")->SetActive(true);
    w.StepFrames(2);
    for (const char* name : {"Difficulty List", "Quality List"}) {
        SCOPED_TRACE(name);
        gh::Dropdown* d = w.Find(name)->GetComponent<gh::Dropdown>();
        ASSERT_NE(d, nullptr);
        EXPECT_LT(d->color.a, 1.0f) << "the closed control is see-through like the menu's buttons";
        // The open list keeps the control's red but not its transparency: alpha is raised to 1 so
        // that nothing shows through.
        EXPECT_FLOAT_EQ(d->ListColor().a, 1.0f);
        EXPECT_FLOAT_EQ(d->ListColor().r, d->color.r);
    }
    gh::Dropdown* difficulty = w.Find("Difficulty List")->GetComponent<gh::Dropdown>();
    gh::Rect list = difficulty->ListRect();
    // A list without height would pass the comparisons below and prove nothing.
    ASSERT_GT(list.height, 0);
    for (const char* below : {"Quality List", "Quality Label"}) {
        gh::Rect r = w.Find(below)->GetComponent<gh::RectTransform>()->screenRect();
        // Screen y grows downwards here, so yMax is the list's lower edge. A list from 300 with
        // height 90 ends at 390: it clears a control that starts at 395 and covers one that starts
        // at 380.
        EXPECT_LE(list.yMax(), r.y) << below << " lies under the open difficulty list";
    }
}

TEST(MenuLook, ThePauseMenusSwitchAndSlidersWearTheOptionsColours)
{
    TestWorld w;
    // Stored before the scene loads, so that it is already there when the scene's components
    // start.
    w.engine().prefs().SetString("NewDataKey", grimhold::test::kDifficulty2);
    ASSERT_TRUE(w.LoadSceneFile(grimhold::DefaultAssetsDir() + "/scenes/tests/HouseTestMode.json").ok());
    w.Step();
    gh::Input::SetKey(gh::KeyCode::Escape, true); // the pause menu, and its options over it
    w.Step();
    gh::Input::SetKey(gh::KeyCode::Escape, false);
    w.engine().FindObjectOfType<OptionsMenu>(true)->Open();
    w.Step();
    // Compares exactly, without a tolerance: both menus are meant to use the same colour values,
    // not similar ones.
    auto same = [](gh::Color a, gh::Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; };
    gh::Toggle* music = w.Find("Music Toggle")->GetComponent<gh::Toggle>();
    // A switch from the options screen is the pattern that the pause menu's switch has to match.
    gh::Toggle* option = w.Find("SetInvertLook Toggle")->GetComponent<gh::Toggle>();
    // On reads as on: the music plays with the switch on, marked in red in a dark box, as in the options.
    EXPECT_TRUE(music->isOn);
    EXPECT_TRUE(same(music->boxColor, option->boxColor));
    EXPECT_TRUE(same(music->checkColor, option->checkColor));
    // Equal colours alone could still be unreadable; the mark must also stand out from its box by
    // more than 0.3 of red.
    EXPECT_GT(music->checkColor.r, music->boxColor.r + 0.3f);
    // Likewise the pattern for the sliders: track, fill and handle are each compared with it.
    gh::Slider* brightness = w.Find("SetBrightness Slider")->GetComponent<gh::Slider>();
    for (const char* name : {"Sensitivity Slider", "Volume Slider"}) {
        SCOPED_TRACE(name);
        gh::Slider* s = w.Find(name)->GetComponent<gh::Slider>();
        EXPECT_TRUE(same(s->backgroundColor, brightness->backgroundColor));
        EXPECT_TRUE(same(s->fillColor, brightness->fillColor));
        EXPECT_TRUE(same(s->handleColor, brightness->handleColor));
    }
}
