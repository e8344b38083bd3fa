// Pausing, the pause menu's buttons and options.
#include "UI_GamePlay.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Random.h"
#include "engine/platform/Application.h"
#include "engine/core/Time.h"
#include "engine/platform/Platform.h"
#include "engine/platform/QualitySettings.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/Button.h"
#include "engine/ui/Strings.h"
#include "engine/ui/Ui.h"
#include "game/core/InputManager.h"
#include "game/core/Interfaces.h"
#include "game/core/OptionsManager.h"
#include "game/core/SaveManager.h"
#include "game/core/SceneLoader.h"
#include "game/services/MonetizationManager.h"
#include "game/ui/AudioManager.h"

namespace game {

namespace {
// Frees what the last scene left behind before the next one loads.
void ReclaimMemory() { gh::Assets::ClearCache(); }
} // namespace

void UI_GamePlay::GameDefaults()
{
    if (SaveManager* s = SaveManager::Instance(); s && s->playerData)
        gh::RenderSettings::Get().fogEndDistance = s->playerData->sceneDarkness;
    vSync = gh::QualitySettings::vSyncCount != 0;
    if (menuCanvas) menuCanvas->gameObject().SetActive(false);
    if (optionsMenu) optionsMenu->Close();
    if (quitConfirm) quitConfirm->SetActive(false);
    if (leaveConfirm) leaveConfirm->SetActive(false);
    showSensitivity();
#ifdef __ANDROID__
    if (quitButton) quitButton->SetActive(false);
#endif
    if (gh::AudioSource* a = GetComponent<gh::AudioSource>()) a->ignoreListenerPause = true;
    gh::Time::setTimeScale(1);
    gh::Platform::SetRelativeMouseMode(true); // the mouse looks around (no-op without a window)
    ShowVolumeInForce();
}

void UI_GamePlay::ShowVolumeInForce()
{
    gh::Slider* s = volumeSlider.get();
    float db = 0;
    if (s && gh::AudioMixer::GetFloat(mixerParam, db)) s->SetValueWithoutNotify(std::clamp(db, s->minValue, s->maxValue));
}

void UI_GamePlay::Update()
{
    InputManager* in = InputManager::Instance();
    // The menu key pauses and resumes; the pad's B backs out of the pause menu too.
    if (!in || !(in->Menu() || (isPaused && in->Back()))) return;
    // The menu key backs out of what lies over the pause menu before it resumes.
    if (isPaused && optionsMenu && optionsMenu->Back()) return;
    if (isPaused && quitConfirm && quitConfirm->activeSelf()) {
        QuitCancelled();
        return;
    }
    if (isPaused && m_pendingLeave != Leave::None) {
        LeaveCancelled();
        return;
    }
    PauseGame();
}

void UI_GamePlay::Options()
{
    if (OptionsMenu* o = optionsMenu.get()) o->Open();
    else gh::Log::Warning("UI_GamePlay: no options screen in this scene");
}

void UI_GamePlay::Quit()
{
    // A scene with no confirmation object quits at once.
    if (gh::GameObject* q = quitConfirm.get()) q->SetActive(true);
    else QuitConfirmed();
}

void UI_GamePlay::QuitConfirmed()
{
    gh::Log::Info("Quit from the pause menu");
    gh::Application::Quit();
}

void UI_GamePlay::QuitCancelled()
{
    if (gh::GameObject* q = quitConfirm.get()) q->SetActive(false);
}

void UI_GamePlay::PauseGame()
{
    SetPaused(!isPaused);
    if (isPaused)
        if (MonetizationManager* m = MonetizationManager::Instance()) m->ShowInterstitial();
}

void UI_GamePlay::OnApplicationFocus(bool focus)
{
    // No ad for a pause the player did not ask for.
    if (!focus && !isPaused) SetPaused(true);
}

void UI_GamePlay::SetPaused(bool paused)
{
    isPaused = paused;
    gh::Time::setTimeScale(isPaused ? 0.0f : 1.0f);
    if (menuCanvas) menuCanvas->gameObject().SetActive(isPaused);
    if (isPaused) ShowVolumeInForce(); // the options screen may have moved it
    if (!isPaused) {
        if (optionsMenu) optionsMenu->Close();
        QuitCancelled();
        LeaveCancelled();
    } else {
        showSensitivity();
    }
    // Resuming gives back the input as the pause found it: a pause opened over the eye view
    // resumes into the eye view, still without the player's look and walk.
    if (IPlayerControls* p = Seam<IPlayerControls>::Get()) {
        if (isPaused) m_inputDisabledBeforePause = p->InputDisabled();
        p->SetInputDisabled(isPaused || m_inputDisabledBeforePause);
    }
    gh::AudioListener::settings().pause = isPaused;
    gh::Platform::SetRelativeMouseMode(!isPaused); // a free pointer for the menu's buttons
    gh::Log::Info(isPaused ? "Game paused" : "Game resumed");
}

bool UI_GamePlay::askToLeave(Leave way)
{
    if (!OptionsManager::Current().confirmLeave || !leaveConfirm) return false;
    m_pendingLeave = way;
    bool retry = way == Leave::Retry;
    if (gh::Text* t = leaveQuestion.get()) t->SetKey(retry ? "pause.retry_question" : "pause.menu_question");
    if (gh::Text* t = leaveYesLabel.get()) t->SetKey(retry ? "pause.retry_yes" : "pause.menu_yes");
    leaveConfirm->SetActive(true);
    // The keys and the pad start on "Keep playing": a second Return does not throw the game away.
    std::vector<gh::Button*> buttons;
    leaveConfirm->GetComponentsInChildren<gh::Button>(buttons, true);
    if (gh::UiSystem* ui = gh::UiSystem::Current(); ui && !buttons.empty()) ui->SetFocus(buttons.back());
    return true;
}

void UI_GamePlay::LeaveConfirmed()
{
    Leave way = m_pendingLeave;
    LeaveCancelled();
    if (way == Leave::Retry) RetryNow();
    else if (way == Leave::MainMenu) MainMenuNow();
}

void UI_GamePlay::LeaveCancelled()
{
    m_pendingLeave = Leave::None;
    if (gh::GameObject* c = leaveConfirm.get()) c->SetActive(false);
}

void UI_GamePlay::MainMenu()
{
    if (!askToLeave(Leave::MainMenu)) MainMenuNow();
}

void UI_GamePlay::Retry()
{
    if (!askToLeave(Leave::Retry)) RetryNow();
}

void UI_GamePlay::MainMenuNow()
{
    if (MonetizationManager* m = MonetizationManager::Instance()) m->HideBanner();
    ReclaimMemory();
    SceneLoader::LoadAsyncLevel(0, nullptr, nullptr);
}

void UI_GamePlay::RetryNow()
{
    if (MonetizationManager* m = MonetizationManager::Instance()) {
        m->HideBanner();
        if (gh::Random::value() > 0.5f) m->ShowInterstitial();
    }
    ReclaimMemory();
    SceneLoader::LoadAsyncLevel(SceneLoader::GetCurrentSceneIndex(), nullptr, nullptr);
}

void UI_GamePlay::setSensitivity(float sens)
{
    if (!std::isfinite(sens)) return;
    sens = std::clamp(sens, PlayerOptions::kMinMouseSensitivity, PlayerOptions::kMaxMouseSensitivity);
    // Kept in the player's options: the next game, and the next start, look at this rate.
    if (OptionsManager* o = OptionsManager::Instance(); o && o->options.mouseSensitivity != sens) {
        o->options.mouseSensitivity = sens;
        o->Changed();
    }
    if (IPlayerControls* p = Seam<IPlayerControls>::Get()) p->SetSensitivity(sens);
    showSensitivity();
}

void UI_GamePlay::showSensitivity()
{
    // The house's own sensitivity (2) is 100%, as the options screen says it.
    float s = OptionsManager::Current().mouseSensitivity;
    if (s <= 0) s = 2;
    if (gh::Slider* slider = sensitivitySlider.get()) slider->SetValueWithoutNotify(s);
    if (gh::Text* t = sensitivityValue.get())
        t->text = gh::Strings::Format("options.percent", {{"n", gh::Strings::Number(std::lround(s / 2 * 100))}});
}

void UI_GamePlay::setVolume(float volume)
{
    // The parameter belongs to the mixer of the sound player's group.
    if (!gh::AudioMixer::SetFloat(mixerParam, volume))
        gh::Log::Warning("UI_GamePlay: the mixer has no exposed parameter \"" + mixerParam + "\"");
}

void UI_GamePlay::BG_Music(bool mute)
{
    if (AudioManager* a = AudioManager::Instance()) a->MuteBG(mute);
}

} // namespace game
