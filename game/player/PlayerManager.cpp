// Wake-up, capture and escape sequences.
#include "PlayerManager.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "engine/scene/SceneManager.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Strings.h"
#include "game/core/Names.h"
#include "game/enemy/Enemy.h"
#include "game/player/CrosshairGUI.h"
#include "game/player/FirstPersonController.h"
#include "game/player/GrabObject.h"
#include "game/services/MonetizationManager.h"
#include "game/ui/AudioManager.h"
#include "game/ui/FadingText.h"
#include "game/ui/UI_GamePlay.h"

namespace game {

namespace {
// Runs the player through a loop of capture, knock-out and waking, and ends it with the escape.
// Start launches WakeUpPlayer unless TestMode is set; onPlayerSpotted swaps the player for
// fakeCamera and starts PlayerDie, which ends by starting WakeUpPlayer again. GameOver stops these
// routines and reloads scene 0. The sequences share isGonnaDie, which holds PlayerDie in its
// stare, and the body and animator of fakeCamera, which one sequence releases and the next takes
// back. Scene references are checked before use, so an unset one skips its step.
MonetizationManager* Ads() { return MonetizationManager::Instance(); }
} // namespace

void PlayerManager::Start()
{
    // The player is found through the controller's Instance, which must be set by now; otherwise
    // player stays null and the sequences leave the body alone.
    if (FirstPersonController* fpc = FirstPersonController::Instance.get()) player = &fpc->gameObject();
    if (gh::Camera* fake = fakeCamera.get()) {
        fakeAnim = fake->GetComponent<gh::Animator>();
        fakeRB = fake->GetComponent<gh::Rigidbody>();
    }
    if (AudioManager* a = AudioManager::Instance()) a->PlaySound(sounds::GameTheme);
    if (!TestMode) StartRoutine(WakeUpPlayer());
}

void PlayerManager::ShowTouchControls(bool shown)
{
    if (UI_GamePlay* ui = UI_GamePlay::Instance.get())
        if (gh::GameObject* c = ui->androidControls.get()) c->SetActive(shown);
}

// Forces the starting alpha, then tweens to the opposite end, so a fade does not depend on what an
// earlier one left. The image needs a CanvasGroup; without one it is activated but not faded.
void PlayerManager::FadeImage(gh::Image* img, bool fadeIn, float fadeTime)
{
    if (!img) return;
    gh::GameObject& go = img->gameObject();
    go.SetActive(true);
    gh::Ref<gh::CanvasGroup> group = go.GetComponent<gh::CanvasGroup>();
    if (!group) return;
    auto set = [group](float a) {
        if (gh::CanvasGroup* g = group.get()) g->alpha = a;
    };
    group->alpha = fadeIn ? 0.0f : 1.0f;
    gh::TweenHandle h = gh::Tween::Value(&go, group->alpha, fadeIn ? 1.0f : 0.0f, fadeTime, set);
    // A faded-out image is switched off at the end, not just left transparent. The object is
    // looked up again through the Ref, as it may be gone by then.
    if (!fadeIn) {
        gh::Ref<gh::GameObject> ref = &go;
        h.setOnComplete([ref] {
            if (gh::GameObject* g = ref.get()) g->SetActive(false);
        });
    }
}

// Sets the alpha at once, with no tween. Unlike a fade-out, it leaves the image active even at
// alpha 0.
void PlayerManager::InstantAlpha(gh::Image* img, bool isOpaque)
{
    if (!img) return;
    gh::CanvasGroup* group = img->GetComponent<gh::CanvasGroup>();
    if (!group) return;
    img->gameObject().SetActive(true);
    group->alpha = isOpaque ? 1.0f : 0.0f;
}

// Covers a fraction of the remaining turn per call, so the view eases in: with rotSpeed 15 and a
// frame of 1/60 s, a quarter of what is left.
void PlayerManager::Rotating(gh::Vec3 targetPos, gh::Transform& t)
{
    gh::Vec3 d = targetPos - t.position();
    // Closer than about 0.00001 units there is no usable direction to look along.
    if (d.sqrLength() < 1e-10f) return;
    t.setRotation(gh::Quat::Slerp(t.rotation(), gh::Quat::LookRotation(d), rotSpeed * gh::Time::deltaTime()));
}

void PlayerManager::panForce()
{
    gh::Rigidbody* rb = fakeRB.get();
    gh::GameObject* p = pan.get();
    if (!rb || !p) return;
    gh::Vec3 pos = p->transform().position();
    rb->AddForce(pos.normalized() * 0.5f, gh::ForceMode::Impulse);
    rb->AddTorque(gh::Vec3(pos.x, pos.y, -pos.z).normalized() * 5.0f, gh::ForceMode::Impulse);
}

// From the start: black at once, the body moved and the eyes opening at 2 s, control returned at 8
// s. The player is inactive from 2 s until then, while fakeCamera plays the waking.
gh::Routine PlayerManager::WakeUpPlayer()
{
    gh::Log::Info("Player wakes up");
    ShowTouchControls(false);
    if (CrosshairGUI* c = crosshair.get()) c->blockRaycast = true;
    if (gh::GameObject* p = padlock.get())
        if (IPadLock* lock = p->GetComponent<IPadLock>()) lock->changeMat();
    InstantAlpha(blackScreen.get(), true);
    isGonnaDie = false;
    co_await gh::WaitSeconds{2};

    if (gh::GameObject* p = player.get()) {
        p->tag = tags::Player;
        // Takes back the body that PlayerDie released, so physics does not move the camera during
        // the animation.
        if (gh::Rigidbody* rb = fakeRB.get()) rb->isKinematic = true;
        p->transform().setLocalPosition(wakePosition);
        p->transform().setLocalEulerAngles(wakeEuler);
        gh::Physics::SyncTransforms();
        p->SetActive(false);
    }
    if (gh::Camera* fake = fakeCamera.get()) {
        // PlayerDie narrows this field of view towards 40, so it is matched to the player's camera
        // again.
        if (gh::Camera* pc = playerCamera.get()) fake->fieldOfView = pc->fieldOfView;
        fake->gameObject().SetActive(true);
        if (gh::Animator* a = fakeAnim.get()) {
            a->setEnabled(true);
            a->SetTrigger(animparams::Wake);
        }
    }
    FadeImage(blackScreen.get(), false, 2);
    // The blackout's bed goes as the eyes open, until after the house is heard again 6 s on
    // (nothing to do on the first waking).
    if (AudioManager* a = AudioManager::Instance(); a && a->isPlaying(sounds::Blackout)) a->Ramp(sounds::Blackout, 0, 7, true);
    co_await gh::WaitSeconds{6};

    if (MonetizationManager* ads = Ads()) ads->ShowBanner();
    // Reset while the player is still inactive, before he can be met again.
    if (gh::GameObject* e = enemy.get())
        if (Enemy* en = e->GetComponent<Enemy>()) en->resetEnemy();
    if (CrosshairGUI* c = crosshair.get()) c->blockRaycast = false;
    if (gh::Camera* fake = fakeCamera.get()) fake->gameObject().SetActive(false);
    if (gh::GameObject* p = player.get()) p->SetActive(true);
    // Lifts the pause PlayerDie set once the screen was black.
    gh::AudioListener::settings().pause = false;
    ShowTouchControls(true);
    if (MonetizationManager* ads = Ads()) ads->ShowBanner();
    gh::Log::Info("Player is awake");
}

// Hands the view from the player to fakeCamera, then starts the knock-out. m_captured stays true
// through later wakings, whereas isGonnaDie is cleared by them.
void PlayerManager::onPlayerSpotted()
{
    m_captured = true;
    if (MonetizationManager* ads = Ads()) ads->HideBanner();
    gh::GameObject* p = player.get();
    if (p)
        if (GrabObject* held = p->GetComponentInChildren<GrabObject>(); held && held->hasObj) held->Throw(true);
    ShowTouchControls(false);
    // Stopped before the pose is copied, so the animation does not drive the camera away from it;
    // WakeUpPlayer enables it again.
    if (gh::Animator* a = fakeAnim.get()) a->setEnabled(false);
    gh::Camera* fake = fakeCamera.get();
    // The pose is copied before the cameras swap, so the view carries on from where the player was
    // looking.
    if (fake)
        if (gh::Camera* pc = playerCamera.get())
            fake->transform().setPositionAndRotation(pc->transform().position(), pc->transform().rotation());
    if (p) {
        p->tag = tags::Untagged;
        p->SetActive(false);
    }
    if (fake) fake->gameObject().SetActive(true);
    gh::Log::Info("Player spotted");
    // Must be set before the routine starts, or PlayerDie would skip its stare and go straight to
    // the knock-out.
    isGonnaDie = true;
    StartRoutine(PlayerDie());
}

// Stares at the enemy until setIsGonnaDie(false) ends the loop, then drops the camera, fades to
// blood over 2 s and to black over 2 more, and starts the waking.
gh::Routine PlayerManager::PlayerDie()
{
    if (CrosshairGUI* c = crosshair.get()) c->blockRaycast = true;
    // Read once, so the view turns to where the head was at the capture and does not follow it.
    gh::Vec3 head = enemyHead ? enemyHead->transform().position() : gh::Vec3{};
    while (isGonnaDie) {
        if (gh::Camera* fake = fakeCamera.get()) {
            Rotating(head, fake->transform());
            // The clamp keeps a long frame from overshooting 40. At rotSpeed 15 and 1/60 s the
            // factor is 0.25, so 60 goes to 55, then 51.25.
            fake->fieldOfView = gh::LerpF(fake->fieldOfView, 40, gh::Clamp01(gh::Time::deltaTime() * rotSpeed));
        }
        co_await gh::NextFrame{};
    }
    gh::Log::Info("Player knocked out");
    // Not twelve seconds of nothing: a ringing and the blood in his ears while the screen is black.
    if (AudioManager* a = AudioManager::Instance()) {
        if (Sound* bed = a->getSound(sounds::Blackout)) {
            float full = bed->volume;
            a->PlaySound(sounds::Blackout);
            // Silenced right after it starts, so that the ramp rises from nothing to the volume
            // saved in full.
            if (bed->source) bed->source->volume = 0;
            a->Ramp(sounds::Blackout, full, 1.5f, false);
        }
    }
    // Must come before panForce: a kinematic body does not respond to forces.
    if (gh::Rigidbody* rb = fakeRB.get()) rb->isKinematic = false;
    panForce();
    if (MonetizationManager* ads = Ads()) ads->HideBanner();
    FadeImage(bloodImage.get(), true, 2);
    co_await gh::WaitSeconds{2};
    FadeImage(blackScreen.get(), true, 2);
    co_await gh::WaitSeconds{2};
    gh::AudioListener::settings().pause = true;
    // Removed under the black screen; it would otherwise still be showing when the black fades out
    // on waking.
    if (gh::Image* b = bloodImage.get()) b->gameObject().SetActive(false);
    if (MonetizationManager* ads = Ads()) ads->ShowInterstitial();
    StartRoutine(WakeUpPlayer());
}

void PlayerManager::GameOver()
{
    if (MonetizationManager* ads = Ads()) ads->HideBanner();
    // Ends a capture or waking in progress, which could otherwise switch the player and the touch
    // controls back on during the ending.
    StopAllRoutines();
    if (AudioManager* a = AudioManager::Instance()) a->FadeSound(sounds::ChasePlayer, false, 1);
    if (CrosshairGUI* c = crosshair.get()) c->blockRaycast = true;
    if (FirstPersonController* fpc = FirstPersonController::Instance.get()) {
        fpc->DisableInput = true;
        fpc->setEnabled(false);
    }
    if (gh::Camera* pc = playerCamera.get()) gh::Tween::Rotate(&pc->gameObject(), gh::Vec3::zero(), 2);
    ShowTouchControls(false);
    if (gh::GameObject* e = enemy.get()) e->SetActive(false);
    gh::Log::Warning("Successfully Escaped");
    if (FadingText* f = FadingText::Instance.get())
        f->ShowFadingText(gh::Strings::Get("msg.escaped"), 5, 0.3f, nullptr);
    FadeImage(blackScreen.get(), true, 5);
    // The black is complete at 5 s, so the scene changes after 5 more seconds of it.
    gh::Tween::DelayedCall(&gameObject(), 10, [] { gh::SceneManager::LoadScene(0); });
}

} // namespace game
