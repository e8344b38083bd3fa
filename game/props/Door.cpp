// Door swings, drawer slides and door keys.
#include "Door.h"

#include "engine/core/Log.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tween/Tween.h"
#include "game/core/InputManager.h"
#include "game/enemy/Enemy.h"
#include "game/player/CrosshairGUI.h"
#include "game/player/FirstPersonController.h"
#include "game/player/GrabObject.h"
#include "game/ui/FadingText.h"

namespace game {

// The yaw the door has at this moment counts as closed, and the open pose is worked out from it. A
// door with no Rigidbody gets neither pose nor sound source.
void Door::Start()
{
    gh::Rigidbody* rb = GetComponent<gh::Rigidbody>();
    if (!rb) {
        gh::Log::Error("Door " + gameObject().name + " has no Rigidbody; it cannot swing");
        return;
    }
    rb->isKinematic = true;
    source = GetComponent<gh::AudioSource>();
    defaultRot = transform().eulerAngles();
    // Only the yaw changes: closed at 30 with doorOpenAngle 90, the door opens to 120; with -90,
    // to -60.
    nextRot = {defaultRot.x, defaultRot.y + doorOpenAngle, defaultRot.z};
    syncObstacle();
}

void Door::syncObstacle()
{
    // The enemy walks through closed doors by opening them; only a locked one is in its way.
    if (gh::NavMeshObstacle* o = GetComponent<gh::NavMeshObstacle>()) o->setEnabled(Locked);
}

// Locking goes through here because writing Locked alone would leave the obstacle as it was.
void Door::setLocked(bool isLocked)
{
    Locked = isLocked;
    syncObstacle();
}

void Door::Unlock()
{
    setLocked(false);
    if (gh::AudioSource* s = source.get(); s && unlockClip) s->PlayOneShot(unlockClip.asset, 1, std::string());
}

void Door::OnInteract()
{
    if (Locked) {
        // The handle rattles against the bolt; once at a time, however often it is tried.
        if (gh::AudioSource* s = source.get(); s && lockedClip && !s->isPlaying()) s->PlayOneShot(lockedClip.asset, 1, std::string());
        return;
    }
    // Swung fast (turned back mid-swing, or by a running player), a door bangs: the enemy may hear it.
    FirstPersonController* fpc = FirstPersonController::Instance.get();
    // Worked out before OpenDoor(), which starts a tween itself: asked afterwards, IsTweening
    // would make every swing count as fast.
    bool fast = gh::Tween::IsTweening(&gameObject()) || (fpc && !fpc->isWalking() && !fpc->crouching());
    OpenDoor();
    SoundSystem();
    if (fast)
        if (Enemy* e = Enemy::Instance.get()) e->hearNoise(transform().position(), Enemy::Noise::Bang);
}

// Unlike OnInteract(), a locked door stays silent here and no swing is reported as a noise.
void Door::OnEnemyInteract()
{
    if (Locked) return;
    OpenDoor();
    SoundSystem();
}

void Door::OpenDoor()
{
    // Two tweens must not turn the door at once. The new one takes the full 0.75 s even from
    // halfway.
    if (gh::Tween::IsTweening(&gameObject())) gh::Tween::Cancel(&gameObject());
    open = !open;
    gh::Tween::Rotate(&gameObject(), open ? nextRot : defaultRot, 0.75f);
}

// Reads open after OpenDoor() has flipped it, so it has to be called second. With no openClip, an
// opening door falls back on closeClip.
void Door::SoundSystem()
{
    gh::AudioSource* s = source.get();
    if (!s) return;
    const gh::AssetRef<gh::AudioClip>* clip = nullptr;
    if (open && openClip) clip = &openClip;
    else if (closeClip) clip = &closeClip;
    if (!clip) return;
    s->clip = *clip;
    s->caption = open ? openCaption : closeCaption;
    s->Play();
}

void Drawer::Start()
{
    source = GetComponent<gh::AudioSource>();
    if (!source) gh::Log::Warning("Drawer " + gameObject().name + " has no AudioSource; it slides silently");
    // Both places are in the parent's space. Unturned, a drawer shut at x = 1 slides out to 1.45.
    currentPos = transform().localPosition();
    // Out along the drawer's own +X, whichever way its furniture is turned.
    nexPos = currentPos + transform().localRotation() * gh::Vec3(0.45f, 0, 0);
}

void Drawer::OnInteract()
{
    // Cancelled here and not in OpenDrawer(), so any other caller of OpenDrawer() must stop a
    // running slide itself.
    if (gh::Tween::IsTweening(&gameObject())) gh::Tween::Cancel(&gameObject());
    OpenDrawer();
    PlaySound();
}

void Drawer::OpenDrawer()
{
    open = !open;
    gh::Tween::MoveLocal(&gameObject(), open ? nexPos : currentPos, openTime);
}

void Drawer::PlaySound()
{
    gh::AudioSource* s = source.get();
    if (!s) return;
    s->volume = volume;
    s->PlayOneShot(open ? openSound : closeSound);
}

void DoorsKey::Start()
{
    grab = GetComponent<GrabObject>();
    if (!grab) gh::Log::Warning("Script Missing: " + gameObject().name + " has no GrabObject");
    // Works whether this or Door::Start runs first: setLocked() sets the obstacle now, and
    // Door::Start sets it again from Locked.
    for (auto& d : doors)
        if (Door* door = d.get()) door->setLocked(true);
}

void DoorsKey::Update() { UnlockDoor(); }

void DoorsKey::UnlockDoor()
{
    GrabObject* g = grab.get();
    InputManager* in = InputManager::Instance();
    CrosshairGUI* c = CrosshairGUI::Instance.get();
    if (!g || !g->hasObj || !in || !in->Interact() || !c || !c->hitCollider) return;
    // Looks only on the object the crosshair hit, not on its parents; anything but a door gives
    // null.
    Door* target = c->hitCollider->gameObject().GetComponent<Door>();
    for (auto& d : doors) {
        // Testing target first keeps an empty entry in doors from matching a null target.
        if (target && d.get() == target) {
            if (FadingText* f = FadingText::Instance.get()) f->ShowFadingText("", 0.1f, nullptr);
            target->Unlock();
            gh::Log::Info("Door " + target->gameObject().name + " unlocked");
        }
    }
}

} // namespace game
