// The crosshair: a short ray from the centre of the view decides what the
// player can use; the reticle shows it, and an interact press reaches it.
#pragma once

#include <string>

#include "engine/physics/Colliders.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture.h"
#include "engine/scene/Fields.h"
#include "engine/ui/UiTypes.h"
#include "game/core/Names.h"

namespace game {

class CrosshairGUI : public gh::Component {
public:
    static inline gh::Ref<CrosshairGUI> Instance;

    gh::Ref<gh::Collider> hitCollider; // the "Interact" collider under the centre of the view, within reach
    bool blockRaycast = false;         // no ray, no reticle (the fate sequences set it)

    void Awake();
    void Update();
    void OnGUI();

    bool CanInteract() const { return bool(hitCollider); }
    bool MatchCollider(const gh::Collider* col) const { return hitCollider.get() == col; }
    bool useReticle() const { return m_UseReticle; }
    // Whether the reticle is drawn: not while paused or blocked, nor while the view on screen
    // is not the player's own (the eye power shows the enemy's).
    bool reticleShown() const;
    const gh::Rect& crosshairRect() const { return m_crosshairRect; }

    // The reach rule, for the crosshair and for anyone who asks what a player can take: a ray
    // from `eye` along `dir` whose nearest hit is an "Interact" collider within reach. Reach is
    // RayLength from the eye; an item (a GrabObject) is also in reach within RayLength of the
    // shoulders, itemReachDrop below the eye, so one lying on the floor by the player's feet
    // is taken by looking down at it. Uses the crosshair's values, or the defaults without one.
    static bool ReachFrom(gh::Vec3 eye, gh::Vec3 dir, gh::RaycastHit& hit);
    float reachLength() const { return RayLength; }

    static void Fields(auto& f)
    {
        f("m_crosshairTexture", &CrosshairGUI::m_crosshairTexture);
        f("m_useTexture", &CrosshairGUI::m_useTexture);
        f("RayLength", &CrosshairGUI::RayLength);
        f("itemReachDrop", &CrosshairGUI::itemReachDrop);
        f("playerCam", &CrosshairGUI::playerCam);
    }

private:
    void Init();
    void RayCasting();
    static bool Paused();

    gh::AssetRef<gh::Texture> m_crosshairTexture;
    gh::AssetRef<gh::Texture> m_useTexture;
    float RayLength = 1.75f; // units of reach
    float itemReachDrop = 0.5f; // units below the eye that items' reach is also measured from, >= 0
    bool Reach(gh::Vec3 eye, gh::Vec3 dir, gh::RaycastHit& hit) const;
    const std::string interactTag = tags::Interact;
    gh::Ref<gh::Camera> playerCam;
    bool m_UseReticle = false;
    gh::Rect m_crosshairRect;
};

// A one-time message shown when the object it sits on is used.
class Interacting : public gh::Component {
public:
    bool showText = true;
    std::string displayString;

    void OnInteract();

    static void Fields(auto& f)
    {
        f("showText", &Interacting::showText);
        f("displayString", &Interacting::displayString);
    }

private:
    bool showOnce = true;
};

} // namespace game
