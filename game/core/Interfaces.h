// The behaviours objects share (being used by the player, being hit), and the
// few operations one game folder calls in a folder above it. The folders
// include one way (core, services, ui, enemy, player, props, each on the ones
// before it); where a lower folder must reach a higher one, it calls through an
// interface here, and the higher component implements it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace game {

// Usable objects (doors, drawers, items, eyes). The component sits on the
// object of the collider the crosshair hits, tagged "Interact".
struct IInteractable {
    virtual ~IInteractable() = default;
    virtual void OnInteract() = 0;
};

// Things a shot or the hammer can hit (the enemy, glass).
struct IDamageable {
    virtual ~IDamageable() = default;
    virtual void TakeDamage() = 0;
};

// A door that can be locked (Door): the enemy's door volume opens closed, unlocked ones.
struct IDoor : IInteractable {
    virtual bool getLocked() const = 0;
    virtual bool getOpened() const = 0;
    // The enemy's door volume opens it: as OnInteract, but the enemy does not hear himself.
    virtual void OnEnemyInteract() { OnInteract(); }
};

// The padlock on the main doors (PadLock): the wake-up draws its colour anew.
struct IPadLock {
    virtual ~IPadLock() = default;
    virtual void changeMat() = 0;
};

// The player's fate (PlayerManager), as the enemy's capture drives it.
struct IPlayerFate {
    virtual ~IPlayerFate() = default;
    virtual void onPlayerSpotted() = 0;
    virtual void setIsGonnaDie(bool value) = 0;
};

// The controller's switches the pause menu sets (FirstPersonController).
struct IPlayerControls {
    virtual ~IPlayerControls() = default;
    virtual void SetInputDisabled(bool disabled) = 0;
    virtual bool InputDisabled() const = 0;
    virtual void SetSensitivity(float sens) = 0;
    // The first-person camera's object, which the enemy's eye view switches off.
    virtual gh::GameObject* PlayerCameraObject() = 0;
};

// The pause menu (UI_GamePlay): a paused game stays paused when the window gets its focus back.
struct IPauseMenu {
    virtual ~IPauseMenu() = default;
    virtual bool IsGamePaused() const = 0;
};

// A place the player hides in (HidingPlace), as the enemy sees it: where one stands
// to open it, whether someone is inside, and opening it.
struct IHidingPlace {
    virtual ~IHidingPlace() = default;
    virtual gh::Vec3 exitPosition() const = 0; // the floor spot in front of it
    virtual bool occupied() const = 0;
    // The enemy opens it: its door swings and whoever hides there is pulled out to
    // the spot in front. True when someone was inside.
    virtual bool OpenUp() = 0;
};

// The one live implementation of an interface, set by the component behind it
// (next to its own static Instance); empty once that component is gone.
template <class I>
class Seam {
public:
    static void Set(gh::Component* implementation) { s_current = implementation; }
    static I* Get() { return dynamic_cast<I*>(s_current.get()); }

private:
    static inline gh::Ref<gh::Component> s_current;
};

} // namespace game
