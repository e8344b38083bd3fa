// The in-game menu: applies the game scene's start-up defaults, pauses and
// resumes (game time, the player's input, the game's audio), and carries the
// pause menu's options: look sensitivity, volume and the music toggle.
#pragma once

#include <string>

#include "engine/scene/Fields.h"
#include "engine/ui/Canvas.h"

namespace game {

class UI_GamePlay : public gh::Component {
public:
    static inline gh::Ref<UI_GamePlay> Instance;

    gh::Ref<gh::RectTransform> menuCanvas;   // the pause panel: on exactly while paused
    gh::Ref<gh::RectTransform> resumeMenu;
    gh::Ref<gh::GameObject> androidControls; // the on-screen touch controls
    bool isPaused = false;
    bool vSync = false;
    std::string mixerParam = "mixerVolume";

    void Awake() { Instance = this; }
    void Start() { GameDefaults(); }
    void Update();

    void PauseGame();
    void Resume() { PauseGame(); }
    void Retry();
    void MainMenu();
    void setSensitivity(float sens);
    void setVolume(float volume);
    void BG_Music(bool mute);
    void vSyncSettings() {}

    static void Fields(auto& f)
    {
        f("menuCanvas", &UI_GamePlay::menuCanvas);
        f("resumeMenu", &UI_GamePlay::resumeMenu);
        f("androidControls", &UI_GamePlay::androidControls);
        f("mixerParam", &UI_GamePlay::mixerParam);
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
    }

private:
    void GameDefaults();
};

} // namespace game
