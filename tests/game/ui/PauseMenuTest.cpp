// The pause menu's ways out ask first (when the player wants it), its sensitivity is kept in the
// player's options across a retry, and the caption box takes the player's size and background.
#include <gtest/gtest.h>

#include "engine/scene/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "game/core/OptionsManager.h"
#include "game/core/SceneLoader.h"
#include "game/ui/CaptionDisplay.h"
#include "game/ui/UI_GamePlay.h"
#include "support/HouseWorld.h"

using namespace game;
using grimhold::test::House;

namespace {
void Pause(House& h)
{
    h.Press(gh::KeyCode::Escape);
    ASSERT_TRUE(UI_GamePlay::Instance->isPaused);
}
} // namespace

TEST_F(House, RetryAndMainMenuAskFirstAndGoOnlyOnYes)
{
    struct Row {
        const char* name;
        void (UI_GamePlay::*way)();
        const char* question;
        const char* yes;
    };
    const Row rows[] = {
        {"retry", &UI_GamePlay::Retry, "Start this game over from the beginning?", "Start over"},
        {"main menu", &UI_GamePlay::MainMenu, "Leave this game for the main menu?", "Leave"},
    };
    Load("tests/HouseTestMode.json");
    Pause(*this);
    UI_GamePlay* ui = UI_GamePlay::Instance.get();
    gh::GameObject* panel = ui->leaveConfirm.get();
    ASSERT_NE(panel, nullptr);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        (ui->*row.way)();
        w.Step();
        EXPECT_TRUE(panel->activeSelf());
        EXPECT_EQ(ui->leaveQuestion->text, row.question);
        EXPECT_EQ(ui->leaveYesLabel->text, row.yes);
        // The keys stand on "Keep playing", not on the way out.
        gh::Component* focus = gh::UiSystem::Current()->focused();
        ASSERT_NE(focus, nullptr);
        EXPECT_EQ(focus->gameObject().name, "Leave No Button");
        // No, or the menu key, goes back to the pause menu with the game as it was.
        if (row.way == &UI_GamePlay::Retry) ui->LeaveCancelled();
        else Press(gh::KeyCode::Escape);
        w.StepFrames(2);
        EXPECT_FALSE(panel->activeSelf());
        EXPECT_TRUE(ui->isPaused);
        EXPECT_EQ(gh::SceneManager::GetActiveScene()->name, "HouseTestMode");
    }
    // Yes goes.
    ui->MainMenu();
    ui->LeaveConfirmed();
    w.StepFrames(10);
    EXPECT_EQ(gh::SceneManager::GetActiveScene()->name, "Menu");
}

TEST_F(House, WithoutTheConfirmationMainMenuGoesAtOnce)
{
    Load("tests/HouseTestMode.json");
    OptionsManager::Instance()->options.confirmLeave = false;
    Pause(*this);
    UI_GamePlay::Instance->MainMenu();
    EXPECT_FALSE(UI_GamePlay::Instance->leaveConfirm->activeSelf());
    w.StepFrames(10);
    EXPECT_EQ(gh::SceneManager::GetActiveScene()->name, "Menu");
}

TEST_F(House, ThePauseMenusSensitivityIsKeptAcrossARetryAndShownWithItsValue)
{
    // The game scene from the build list, as the menu starts it, so that Retry loads it again.
    w.engine().prefs().SetString("NewDataKey", grimhold::test::kDifficulty2);
    SceneLoader::LoadInstantLevel(1);
    w.StepFrames(2);
    ASSERT_EQ(gh::SceneManager::GetActiveScene()->buildIndex, 1);
    Pause(*this);
    UI_GamePlay* ui = UI_GamePlay::Instance.get();
    ASSERT_NE(ui->sensitivitySlider.get(), nullptr);
    EXPECT_FLOAT_EQ(ui->sensitivitySlider->value, 2); // the house's own, before the player moves it
    ui->sensitivitySlider->SetValue(4);
    EXPECT_FLOAT_EQ(OptionsManager::Current().mouseSensitivity, 4);
    EXPECT_EQ(ui->sensitivityValue->text, "200%");
    ui->Retry();
    ui->LeaveConfirmed();
    w.StepFrames(10);
    ASSERT_NE(UI_GamePlay::Instance.get(), ui) << "a new game scene";
    w.StepFrames(2);
    EXPECT_FLOAT_EQ(FirstPersonController::Instance->m_MouseLook.XSensitivity, 4);
    EXPECT_FLOAT_EQ(FirstPersonController::Instance->m_MouseLook.YSensitivity, 4);
    EXPECT_FLOAT_EQ(UI_GamePlay::Instance->sensitivitySlider->value, 4);
    // And across a restart: it is in the stored options.
    EXPECT_NE(w.engine().prefs().GetString(OptionsManager::kKey).find("\"mouseSensitivity\":4"), std::string::npos);
}

TEST_F(House, TheCaptionBoxTakesThePlayersSizeAndBackground)
{
    Load("tests/HouseTestMode.json");
    CaptionDisplay* c = CaptionDisplay::Instance.get();
    gh::Text* text = c->captionText.get();
    auto* box = c->captionBox->GetComponent<gh::RectTransform>();
    const float font = text->fontSize, height = box->sizeDelta.y;
    OptionsManager* m = OptionsManager::Instance();
    m->options.subtitles = true;
    m->options.captionSize = 1.5f;
    m->options.captionBackground = 0.25f;
    m->Changed();
    c->ShowSubtitle("A line to read", 30);
    w.StepFrames(2);
    EXPECT_FLOAT_EQ(text->fontSize, font * 1.5f);
    EXPECT_FLOAT_EQ(box->sizeDelta.y, height * 1.5f);
    EXPECT_FLOAT_EQ(c->captionBox->GetComponent<gh::Image>()->color.a, 0.25f);
}
