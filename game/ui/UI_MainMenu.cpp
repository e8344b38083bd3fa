// The main menu's windows, camera glides, quit dialog and loading screen.
#include "UI_MainMenu.h"

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Assets.h"
#include "game/core/InputManager.h"
#include "game/core/Names.h"
#include "game/core/SceneLoader.h"
#include "game/services/MonetizationManager.h"
#include "game/ui/AudioManager.h"
#include "game/ui/RateAndShare.h"

namespace game {

namespace {
// Takes null, so callers can pass a field the scene left unset and nothing happens.
void SetOn(gh::Component* c, bool on)
{
    if (c) c->gameObject().SetActive(on);
}
// Asks for the state in the hierarchy: a window that is on under a parent that is off counts as
// off.
bool IsOn(const gh::Component* c) { return c && c->gameObject().activeInHierarchy(); }
MonetizationManager* Ads() { return MonetizationManager::Instance(); }
} // namespace

void UI_MainMenu::Start()
{
    // Has to run before InitScreen: it cancels every tween, and would take the opening fade with
    // it.
    GameDefaults();
    InitScreen();
}

void UI_MainMenu::GameDefaults()
{
    gh::Tween::CancelAll(false);
    // The pause menu's way here loads the scene without resuming, so time can still stand at 0
    // with the listener paused and the mouse captured. The next lines undo all three.
    gh::Time::setTimeScale(1);
    gh::Platform::SetRelativeMouseMode(false); // the pointer shows and moves freely
    gh::AudioListener::settings().pause = false;
    gh::AudioListener::settings().volume = 1;
}

void UI_MainMenu::InitScreen()
{
    SetOn(menuWindow.get(), true);
    if (AudioManager* a = AudioManager::Instance()) {
        // Stopping comes first; after PlaySound it would silence the menu music too.
        a->StopAllSounds();
        a->StopSound(sounds::GameTheme);
        a->PlaySound(sounds::MainMenu);
    }
    // With fromStart off, the camera and the black image stay as the scene placed them.
    if (!fromStart) return;
    if (cam) {
        cam->transform().setLocalPosition(defaultPos);
        cam->transform().setLocalEulerAngles(defaultRot);
    }
    if (gh::CanvasGroup* black = blackIMG.get()) {
        black->alpha = 1;
        gh::Ref<gh::CanvasGroup> ref = black;
        // Fades evenly from 1 to 0 in two seconds, so alpha is 0.5 after one. The image is then
        // destroyed, which is why both callbacks look it up through the Ref.
        gh::Tween::Value(&black->gameObject(), 1.0f, 0.0f, 2.0f, [ref](float v) {
            if (gh::CanvasGroup* b = ref.get()) b->alpha = v;
        }).setEase(gh::Ease::Linear).setOnComplete([ref] {
            if (gh::CanvasGroup* b = ref.get()) gh::Destroy(&b->gameObject());
        });
    }
}

// Does not look for a glide in progress itself; the window methods test moving() before they call
// it. Without a camera `then` runs at once, so the next window still opens after the caller has
// switched the old one off.
bool UI_MainMenu::MoveCamera(gh::Vec3 pos, gh::Vec3 rot, std::function<void()> then)
{
    if (!cam) {
        gh::Log::Warning("UI_MainMenu: no camera to move; the window opens at once");
        then();
        return true;
    }
    gh::GameObject* go = &cam->gameObject();
    gh::Tween::MoveLocal(go, pos, kMoveSeconds).setEase(gh::Ease::InOutCubic);
    // Both tweens last kMoveSeconds, but only the rotation's handle is kept: moving() follows that
    // one, and `then` hangs on its completion.
    m_move = gh::Tween::RotateLocal(go, rot, kMoveSeconds).setEase(gh::Ease::InOutCubic).setOnComplete(std::move(then));
    return true;
}

void UI_MainMenu::OpenPlayWindow()
{
    if (moving() || m_loading) return;
    // Goes off before the glide, while the play window comes on only at its end. No window is on
    // in between, and moving() turns presses away.
    SetOn(menuWindow.get(), false);
    MoveCamera(kPlayPos, kPlayRot, [this] { SetOn(playWindow.get(), true); });
}

void UI_MainMenu::ClosePlayWindow()
{
    if (moving() || m_loading) return;
    SetOn(playWindow.get(), false);
    MoveCamera(defaultPos, defaultRot, [this] { SetOn(menuWindow.get(), true); });
}

void UI_MainMenu::OpenCredits()
{
    if (moving() || m_loading) return;
    SetOn(menuWindow.get(), false);
    MoveCamera(kCreditsPos, kCreditsRot, [this] {
        gh::CanvasGroup* c = creditsWindow.get();
        if (c) {
            // Set to 0 before the window is switched on, so it does not appear at its old alpha
            // ahead of the fade.
            c->alpha = 0;
            c->gameObject().SetActive(true);
            gh::Ref<gh::CanvasGroup> ref = c;
            gh::Tween::Value(&c->gameObject(), 0.0f, 1.0f, 1.5f, [ref](float v) {
                if (gh::CanvasGroup* g = ref.get()) g->alpha = v;
            }).setEase(gh::Ease::Linear);
        }
        // Stands outside the window test, so the banner is asked for even when the scene has no
        // credits window. CloseCredits hides it before the camera leaves.
        if (MonetizationManager* m = Ads()) m->ShowBanner();
    });
}

void UI_MainMenu::CloseCredits()
{
    if (moving() || m_loading) return;
    SetOn(creditsWindow.get(), false);
    if (MonetizationManager* m = Ads()) m->HideBanner();
    MoveCamera(defaultPos, defaultRot, [this] { SetOn(menuWindow.get(), true); });
}

void UI_MainMenu::OpenQuitWindow()
{
    if (moving() || m_loading || quitOpen()) return;
    // The number is drawn before the ad manager is looked up, so a press uses up one random value
    // whether or not there is a manager.
    if (gh::Random::value() > 0.5f)
        if (MonetizationManager* m = Ads()) m->ShowInterstitial();
    if (gh::RectTransform* q = quitWindow.get()) {
        q->gameObject().SetActive(true);
        q->transform().setLocalScale({0, 0, 0});
        gh::Tween::Scale(&q->gameObject(), {1, 1, 1}, 1.0f).setEase(gh::Ease::OutBounce);
    }
    // The main window stays visible under the dialog but stops taking the pointer;
    // AreYouSure(false) gives that back.
    if (gh::CanvasGroup* m = menuWindow.get()) m->blocksRaycasts = false;
}

void UI_MainMenu::AreYouSure(bool doQuit)
{
    if (doQuit) {
        gh::Log::Info("Quit from the main menu");
        gh::Application::Quit();
        return;
    }
    if (gh::CanvasGroup* m = menuWindow.get()) m->blocksRaycasts = true;
    if (gh::RectTransform* q = quitWindow.get()) {
        // The dialog can be answered within the second its bounce lasts. Without the cancel, the
        // old tween could still be scaling it when it opens again.
        gh::Tween::Cancel(&q->gameObject());
        q->gameObject().SetActive(false);
    }
}

bool UI_MainMenu::quitOpen() const { return IsOn(quitWindow.get()); }

void UI_MainMenu::PlayGame()
{
    if (moving() || m_loading) return;
    SetOn(playWindow.get(), false);
    if (MonetizationManager* m = Ads()) m->ShowInterstitial();
    LoadNextLevel(loadingBar);
}

void UI_MainMenu::LoadNextLevel(gh::Ref<gh::Slider> slider)
{
    // Nothing in this class sets it back: from here on the window methods and Update's back key do
    // nothing until the next scene takes over.
    m_loading = true;
    SetOn(loadingWindow.get(), true);
    if (gh::CanvasGroup* t = loadingText.get()) {
        gh::Ref<gh::CanvasGroup> ref = t;
        gh::Tween::Value(&t->gameObject(), t->alpha, 0.0f, 1.0f, [ref](float v) {
            if (gh::CanvasGroup* g = ref.get()) g->alpha = v;
        }).setEase(gh::Ease::Linear).setLoopPingPong(-1);
    }
    gh::Assets::ClearCache(); // what the menu no longer needs goes before the house loads
    AudioManager* a = AudioManager::Instance();
    Sound* s = a ? a->getSound(sounds::MainMenu) : nullptr;
    // No manager, no such sound or no source all end in an empty Ref, and the fade and the final
    // Stop are then skipped.
    gh::Ref<gh::AudioSource> src = s ? s->source : gh::Ref<gh::AudioSource>();
    if (gh::AudioSource* x = src.get())
        gh::Tween::Value(x->volume, 0.0f, 2.5f, [src](float v) {
            if (gh::AudioSource* y = src.get()) y->volume = v;
        });
    // The game scene is the next in build order: from index 0 this loads index 1.
    SceneLoader::LoadAsyncLevel(SceneLoader::GetCurrentSceneIndex() + 1, slider, [src] {
        if (gh::AudioSource* y = src.get()) y->Stop();
    });
}

void UI_MainMenu::Update()
{
    // Escape, or the pad's B, backs out of whatever is open.
    InputManager* in = InputManager::Instance();
    bool back = in ? in->Back() : gh::Input::GetKeyDown(gh::KeyCode::Escape);
    // One press backs out of one layer, topmost first: the options screen, the share chooser, the
    // quit dialog, then the window beneath.
    if (!back || moving() || m_loading) return;
    // The options screen lies over the main window: the key backs out of it (a wait for a
    // control, the calibration, the screen itself) and goes no further.
    if (OptionsMenu* o = optionsMenu.get(); o && o->Back()) return;
    if (RateAndShare::CloseOpenChooser()) return;
    // Tested before the windows because the main window stays on under the dialog. Were that one
    // tested first, the key would reach OpenQuitWindow, which returns at once while the dialog is
    // open, and nothing would close.
    if (quitOpen()) AreYouSure(false);
    else if (IsOn(playWindow.get())) ClosePlayWindow();
    else if (IsOn(creditsWindow.get())) CloseCredits();
    else if (IsOn(menuWindow.get())) OpenQuitWindow();
}

} // namespace game
