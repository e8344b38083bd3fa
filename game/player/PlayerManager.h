// The player's fate: the scripted sequences that take control away from the
// player — the wake-up (at the start and after every capture), the capture by
// the enemy ending in a knock-out, and the escape ending.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/scene/Fields.h"
#include "engine/ui/Image.h"
#include "game/core/Interfaces.h"

namespace game {

class CrosshairGUI;

class PlayerManager : public gh::Component, public IPlayerFate {
public:
    static inline gh::Ref<PlayerManager> Instance;

    gh::Ref<gh::GameObject> pan;  // the enemy's pan
    bool TestMode = true;         // start without the wake-up sequence

    void Awake()
    {
        Instance = this;
        Seam<IPlayerFate>::Set(this);
    }
    void Start();

    void onPlayerSpotted() override;
    void setIsGonnaDie(bool value) override { isGonnaDie = value; }
    void GameOver();
    gh::Routine WakeUpPlayer();

    bool gonnaDie() const { return isGonnaDie; }
    bool captured() const { return m_captured; }

    static void Fields(auto& f)
    {
        f("fakeCamera", &PlayerManager::fakeCamera);
        f("rotSpeed", &PlayerManager::rotSpeed);
        f("padlock", &PlayerManager::padlock);
        f("crosshair", &PlayerManager::crosshair);
        f("playerCamera", &PlayerManager::playerCamera);
        f("enemy", &PlayerManager::enemy);
        f("enemyHead", &PlayerManager::enemyHead);
        f("pan", &PlayerManager::pan);
        f("bloodImage", &PlayerManager::bloodImage);
        f("blackScreen", &PlayerManager::blackScreen);
        f("TestMode", &PlayerManager::TestMode);
        f("wakePosition", &PlayerManager::wakePosition);
        f("wakeEuler", &PlayerManager::wakeEuler);
    }

    // The place the player wakes at, in the player's parent's space; the house puts it by the bed.
    gh::Vec3 wakePosition{-0.7f, 1.1f, 1.3f};
    gh::Vec3 wakeEuler{0, 180, 0};

private:
    gh::Routine PlayerDie();
    void panForce();
    void FadeImage(gh::Image* imgToFade, bool fadeIn, float fadeTime);
    void InstantAlpha(gh::Image* imgForAlpha, bool isOpaque);
    void Rotating(gh::Vec3 targetPos, gh::Transform& objToRotate);
    void ShowTouchControls(bool shown);

    gh::Ref<gh::Camera> fakeCamera;
    float rotSpeed = 15;
    gh::Ref<gh::GameObject> padlock; // the object with the main doors' padlock
    gh::Ref<CrosshairGUI> crosshair;
    gh::Ref<gh::Camera> playerCamera;
    gh::Ref<gh::GameObject> enemy;
    gh::Ref<gh::GameObject> enemyHead;
    gh::Ref<gh::Image> bloodImage;
    gh::Ref<gh::Image> blackScreen;
    bool isGonnaDie = false;
    bool m_captured = false;
    gh::Ref<gh::Animator> fakeAnim;
    gh::Ref<gh::Rigidbody> fakeRB;
    gh::Ref<gh::GameObject> player;
};

// Marks the player's body; nothing looks it up.
class PlayerDeath : public gh::Component {
public:
    static void Fields(auto&) {}
};

} // namespace game
