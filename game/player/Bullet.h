// A loose bullet lying in the house, tagged "Interact" so the crosshair reports
// it; the pistol in hand takes it into its reserve (Weapon::PickupBullet).
#pragma once

#include "engine/scene/Fields.h"

namespace game {

class Bullet : public gh::Component {
public:
    void Start();
    // Removes the bullet once it is taken (at the end of the frame).
    void DestoryBullet();

    static void Fields(auto&) {}
};

} // namespace game
