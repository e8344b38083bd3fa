// The main menu on its 3D set: the opening fade, the menu music, the camera
// gliding between the windows' stations before the next window switches on,
// the play window, credits, the quit dialog and the loading screen in front of
// the game scene's asynchronous load. Escape (or the pad's B) backs out of a
// window or, on the main window, opens the quit dialog; over an open options
// screen it only backs out of that screen.
#pragma once

#include "engine/core/Math.h"
#include "engine/render/Camera.h"
#include "engine/scene/Fields.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Slider.h"
#include "game/ui/OptionsMenu.h"

namespace game {

class UI_MainMenu : public gh::Component {
public:
    bool fromStart = true;
    gh::Ref<gh::Camera> cam;
    gh::Ref<gh::CanvasGroup> menuWindow;
    gh::Ref<gh::CanvasGroup> playWindow;
    gh::Ref<gh::CanvasGroup> creditsWindow;
    gh::Ref<gh::CanvasGroup> blackIMG;
    gh::Ref<gh::CanvasGroup> loadingWindow;
    gh::Ref<gh::CanvasGroup> loadingText;
    gh::Ref<gh::RectTransform> quitWindow;
    gh::Ref<gh::Slider> loadingBar;
    gh::Ref<OptionsMenu> optionsMenu; // the options screen over the main window, if the scene has one
    gh::Vec3 defaultPos{-2.35f, 1.4f, -0.09f};
    gh::Vec3 defaultRot{0, 90, 0};

    static constexpr gh::Vec3 kPlayPos{-0.856f, 1.12f, -0.288f};
    static constexpr gh::Vec3 kPlayRot{80, 60, 0};
    static constexpr gh::Vec3 kCreditsPos{-2.5f, 1.75f, -1.0f};
    static constexpr gh::Vec3 kCreditsRot{0, 180, 0};
    static constexpr float kMoveSeconds = 1.5f;

    void Start();
    void Update();

    void OpenPlayWindow();
    void ClosePlayWindow();
    void PlayGame();
    void OpenCredits();
    void CloseCredits();
    void OpenQuitWindow();
    void AreYouSure(bool doQuit);

    // A camera glide is under way (no window is on, presses wait for it).
    bool moving() const { return m_move.running(); }
    bool loading() const { return m_loading; }

    static void Fields(auto& f)
    {
        f("fromStart", &UI_MainMenu::fromStart);
        f("cam", &UI_MainMenu::cam);
        f("menuWindow", &UI_MainMenu::menuWindow);
        f("playWindow", &UI_MainMenu::playWindow);
        f("creditsWindow", &UI_MainMenu::creditsWindow);
        f("blackIMG", &UI_MainMenu::blackIMG);
        f("loadingWindow", &UI_MainMenu::loadingWindow);
        f("loadingText", &UI_MainMenu::loadingText);
        f("quitWindow", &UI_MainMenu::quitWindow);
        f("loadingBar", &UI_MainMenu::loadingBar);
        f("optionsMenu", &UI_MainMenu::optionsMenu);
        f("defaultPos", &UI_MainMenu::defaultPos);
        f("defaultRot", &UI_MainMenu::defaultRot);
    }
    static void Methods(auto& m)
    {
        m("OpenPlayWindow", &UI_MainMenu::OpenPlayWindow);
        m("ClosePlayWindow", &UI_MainMenu::ClosePlayWindow);
        m("PlayGame", &UI_MainMenu::PlayGame);
        m("OpenCredits", &UI_MainMenu::OpenCredits);
        m("CloseCredits", &UI_MainMenu::CloseCredits);
        m("OpenQuitWindow", &UI_MainMenu::OpenQuitWindow);
        m("AreYouSure", &UI_MainMenu::AreYouSure);
    }

private:
    void GameDefaults();
    void InitScreen();
    void LoadNextLevel(gh::Ref<gh::Slider> slider);
    // Glides the camera to a station; `then` runs when the rotation arrives.
    // A glide already under way keeps going and the new one is dropped.
    bool MoveCamera(gh::Vec3 pos, gh::Vec3 rot, std::function<void()> then);
    bool quitOpen() const;

    gh::TweenHandle m_move;
    bool m_loading = false;
};

} // namespace game
