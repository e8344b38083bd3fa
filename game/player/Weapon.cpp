// The pistol.
#include "Weapon.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/input/Gamepad.h"
#include "engine/physics/Physics.h"
#include "game/core/InputManager.h"
#include "game/core/Interfaces.h"
#include "game/enemy/Enemy.h"
#include "game/player/Bullet.h"
#include "game/player/CrosshairGUI.h"

namespace game {

namespace {
// Runs the pistol from Update: while it is held and not reloading, input leads to a shot, a reload
// or the pickup of a loose bullet. The state shared by these paths is currentBullet, bulletsLeft
// and isReloading; each path that changes a count calls UpdateHud, since the text is not refreshed
// per frame. Reload is a routine, and isReloading blocks the other actions until it ends.
constexpr const char* kShootTrigger = "Shoot";
constexpr const char* kReloadTrigger = "Reload";
} // namespace

void Weapon::Start()
{
    if (gh::GameObject* s = shootSprite.get()) s->SetActive(false);
    if (gh::GameObject* r = reloadButton.get()) r->SetActive(false);
    grab = FindItemGrab(*this);
    source = GetComponent<gh::AudioSource>();
    anim = GetComponentInChildren<gh::Animator>(true);
    currentBullet = intitialBullets;
    if (gh::GameObject* h = glockHud.get()) h->SetActive(false);
    UpdateHud();
}

void Weapon::Update()
{
    GrabObject* g = grab.get();
    bool held = g && g->hasObj;
    if (held && !isReloading) {
        ShootingSystem();
        PickupBullet();
    }
    gh::GameObject* hud = glockHud.get();
    // The display's own active state serves as the memory of what was last shown, so the three
    // objects are switched only when the pistol is taken or let go. Without a glockHud the buttons
    // are not switched here either.
    if (hud && held != hud->activeSelf()) ShowHeldDisplay(held);
}

void Weapon::ShowHeldDisplay(bool shown)
{
    for (gh::GameObject* o : {glockHud.get(), shootSprite.get(), reloadButton.get()})
        if (o) o->SetActive(shown);
}

void Weapon::UpdateHud()
{
    if (gh::Text* t = hudText.get()) t->text = std::to_string(currentBullet) + "/" + std::to_string(bulletsLeft);
}

void Weapon::ShootingSystem()
{
    InputManager* input = InputManager::Instance();
    if (!input) return;
    // Fire wins when both inputs arrive in the same frame.
    if (input->Fire()) {
        Shoot();
        return;
    }
    if (input->Reload() && !isReloading && bulletsLeft > 0 && currentBullet != bulletsPerMag) StartRoutine(Reload());
}

void Weapon::Shoot()
{
    gh::AudioSource* s = source.get();
    // An empty pistol only clicks: the enemy is not called and the count stays at 0.
    if (currentBullet <= 0) {
        if (s && emptyClip) s->PlayOneShot(emptyClip);
        return;
    }
    // The shot is heard: the enemy comes to the pistol, in the player's hand.
    if (Enemy* e = Enemy::Instance.get()) e->setInspectingTransform(&gameObject());
    if (gh::Animator* a = anim.get()) a->SetTrigger(kShootTrigger);
    if (gh::Camera* cam = layerCam.get()) {
        gh::RaycastHit hit;
        const gh::Transform& t = cam->transform();
        if (gh::Physics::Raycast(t.position(), t.forward(), gh::Physics::Infinity, hit) && hit.collider) {
            gh::Log::Info("Shot hits " + hit.collider->gameObject().name);
            // The root first (the enemy's hierarchy), then the collider's own object (glass).
            if (auto* d = hit.collider->transform().root()->gameObject().GetComponent<IDamageable>()) d->TakeDamage();
            if (auto* d = hit.collider->gameObject().GetComponent<IDamageable>()) d->TakeDamage();
        }
    } else {
        // The shot still sounds and costs a bullet.
        gh::Log::Warning("Weapon " + gameObject().name + ": no aiming camera (layerCam), the shot hits nothing");
    }
    if (s && fireClip) s->PlayOneShot(fireClip.asset, 1, fireCaption);
    gh::Gamepad::Rumble(0.5f, 1.0f, 0.15f); // the kick of the shot, felt in the hands where the pad can
    if (gh::ParticleSystem* p = particle.get()) p->Play();
    currentBullet -= 1;
    UpdateHud();
}

gh::Routine Weapon::Reload()
{
    if (gh::Animator* a = anim.get()) a->SetTrigger(kReloadTrigger);
    isReloading = true;
    if (gh::AudioSource* s = source.get(); s && reloadClip) s->PlayOneShot(reloadClip);
    co_await gh::WaitSeconds{reloadClip ? reloadClip->length() : 0.0f};
    // Takes what fits or what is left, whichever is less. With 3 of 7 loaded and 14 in reserve, 4
    // move, giving 7/10; with 2 in reserve, 2 move, giving 5/0.
    int amount = std::min(bulletsLeft, bulletsPerMag - currentBullet);
    bulletsLeft -= amount;
    currentBullet += amount;
    UpdateHud();
    isReloading = false;
}

void Weapon::PickupBullet()
{
    InputManager* input = InputManager::Instance();
    CrosshairGUI* crosshair = CrosshairGUI::Instance.get();
    if (!input || !crosshair) return;
    gh::Collider* c = crosshair->hitCollider.get();
    if (!c || !input->Interact()) return;
    if (Bullet* b = c->gameObject().GetComponent<Bullet>()) {
        bulletsLeft += 1;
        UpdateHud();
        b->DestoryBullet();
    }
}

} // namespace game
