// The in-game menu: applies the game scene's start-up defaults, pauses and
// resumes (game time, the player's input, the game's audio), and carries the
// pause menu's options: look sensitivity, volume and the music toggle, with
// the way into the full options screen and a confirmed quit.
#pragma once

#include <string>

#include "engine/scene/Fields.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/core/Interfaces.h"
#include "game/ui/OptionsMenu.h"

namespace game {

class UI_GamePlay : public gh::Component, public IPauseMenu {
public:
    static inline gh::Ref<UI_GamePlay> Instance;

    gh::Ref<gh::RectTransform> menuCanvas;   // the pause panel: on exactly while paused
    gh::Ref<gh::RectTransform> resumeMenu;
    gh::Ref<gh::GameObject> androidControls; // the on-screen touch controls
    bool isPaused = false;
    bool vSync = false;
    std::string mixerParam = "mixerVolume";
    gh::Ref<OptionsMenu> optionsMenu;        // the options screen over the pause menu
    gh::Ref<gh::GameObject> quitConfirm;     // "Quit the game?" with its two buttons
    gh::Ref<gh::GameObject> quitButton;      // hidden where an app does not quit itself (phones)
    gh::Ref<gh::Slider> volumeSlider;        // the volume slider: shows the mixer's value in force whenever the menu opens
    // Asks before Retry or Main Menu throws the game away (when the player's options want it):
    // the panel, its question and its yes button's words, set for the way out asked for.
    gh::Ref<gh::GameObject> leaveConfirm;
    gh::Ref<gh::Text> leaveQuestion;
    gh::Ref<gh::Text> leaveYesLabel;
    gh::Ref<gh::Slider> sensitivitySlider;  // shows the stored sensitivity when the menu opens
    gh::Ref<gh::Text> sensitivityValue;     // the slider's value in words ("100%")

    void Awake()
    {
        Instance = this;
        Seam<IPauseMenu>::Set(this);
    }
    void Start() { GameDefaults(); }
    void Update();
    // A game whose window loses the focus pauses itself, and stays paused when it comes back.
    void OnApplicationFocus(bool focus);
    bool IsGamePaused() const override { return isPaused; }

    void PauseGame();
    void Resume() { PauseGame(); }
    void Retry();
    void MainMenu();
    void setSensitivity(float sens);
    void setVolume(float volume);
    void BG_Music(bool mute);
    void vSyncSettings() {}
    void Options();
    void Quit();          // asks first
    void QuitConfirmed();
    void QuitCancelled();
    // The asked-for way out, once the player said yes; or back to the pause menu.
    void LeaveConfirmed();
    void LeaveCancelled();
    enum class Leave { None, Retry, MainMenu };
    Leave pendingLeave() const { return m_pendingLeave; }

    static void Fields(auto& f)
    {
        f("menuCanvas", &UI_GamePlay::menuCanvas);
        f("resumeMenu", &UI_GamePlay::resumeMenu);
        f("androidControls", &UI_GamePlay::androidControls);
        f("mixerParam", &UI_GamePlay::mixerParam);
        f("optionsMenu", &UI_GamePlay::optionsMenu);
        f("quitConfirm", &UI_GamePlay::quitConfirm);
        f("quitButton", &UI_GamePlay::quitButton);
        f("volumeSlider", &UI_GamePlay::volumeSlider);
        f("leaveConfirm", &UI_GamePlay::leaveConfirm);
        f("leaveQuestion", &UI_GamePlay::leaveQuestion);
        f("leaveYesLabel", &UI_GamePlay::leaveYesLabel);
        f("sensitivitySlider", &UI_GamePlay::sensitivitySlider);
        f("sensitivityValue", &UI_GamePlay::sensitivityValue);
    }
    static void Methods(auto& m)
    {
        m("Resume", &UI_GamePlay::Resume);
        m("Retry", &UI_GamePlay::Retry);
        m("MainMenu", &UI_GamePlay::MainMenu);
        m("setSensitivity", &UI_GamePlay::setSensitivity);
        m("setVolume", &UI_GamePlay::setVolume);
        m("BG_Music", &UI_GamePlay::BG_Music);
        m("vSyncSettings", &UI_GamePlay::vSyncSettings);
        m("Options", &UI_GamePlay::Options);
        m("Quit", &UI_GamePlay::Quit);
        m("QuitConfirmed", &UI_GamePlay::QuitConfirmed);
        m("QuitCancelled", &UI_GamePlay::QuitCancelled);
        m("LeaveConfirmed", &UI_GamePlay::LeaveConfirmed);
        m("LeaveCancelled", &UI_GamePlay::LeaveCancelled);
    }

private:
    void GameDefaults();
    void SetPaused(bool paused);
    // Asks first when the options want it and the scene has the panel; true when it asked.
    bool askToLeave(Leave way);
    void RetryNow();
    void MainMenuNow();
    void showSensitivity();

    Leave m_pendingLeave = Leave::None;

    bool m_inputDisabledBeforePause = false; // the eye view holds the controller's input too

    // Puts the volume slider where the mixer's parameter stands (a retry keeps the mixer, not the slider).
    void ShowVolumeInForce();
};

} // namespace game
