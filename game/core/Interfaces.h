// The two behaviours objects share: being used by the player, and being hit.
#pragma once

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

} // namespace game
