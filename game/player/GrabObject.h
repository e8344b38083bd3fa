// Carrying: an item is a physics object the player picks up through the
// crosshair; it hangs at the hold point ("Holder") with a little sway until the
// grab action throws it. A second component on the same object reads hasObj
// and ends the holding with Throw or consumes the item with forDestroyer.
#pragma once

#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Fields.h"
#include "game/core/Interfaces.h"

namespace game {

class GrabObject : public gh::Component, public IInteractable {
public:
    bool hasObj = false;          // in the player's hand
    std::string pickupMessage;    // shown at the first pick-up

    void Awake();
    void Update();
    void LateUpdate();

    void OnInteract() override;
    void Throw(bool addForce);
    void forDestroyer();
    // The item has been in the player's hand at least once (its pick-up message is shown then).
    bool takenOnce() const { return !showOnce; }

    static void Fields(auto& f)
    {
        f("m_Force", &GrabObject::m_Force);
        f("pos_Offset", &GrabObject::pos_Offset);
        f("rot_Offset", &GrabObject::rot_Offset);
        f("useParticle", &GrabObject::useParticle);
        f("particle", &GrabObject::particle);
        f("pickupClip", &GrabObject::pickupClip);
        f("pickupMessage", &GrabObject::pickupMessage);
    }

private:
    void SetLayers(const char* layer, const char* tag);
    // A held item touches nothing: its colliders are off from the pick-up to the throw,
    // so it never shoves loose things about; thrown, it collides (and lands) again.
    void SetHeldColliders(bool held);
    gh::Routine RestoreLayers();

    gh::Ref<gh::GameObject> objHolder;
    float m_Force = 50;
    gh::Ref<gh::Rigidbody> rb;
    gh::Vec3 pos_Offset;
    gh::Vec3 rot_Offset;
    const float amount = 0.05f;
    const float maxAmount = 0.05f;
    const float smoothAmount = 6;
    gh::Vec3 finalPos;
    std::vector<gh::Ref<gh::GameObject>> objsLayer;
    std::vector<gh::Ref<gh::Collider>> m_heldOff; // colliders switched off while held
    bool useParticle = false;
    gh::Ref<gh::ParticleSystem> particle;
    const float wait = 1; // seconds before a thrown item can be taken again
    gh::AssetRef<gh::AudioClip> pickupClip;
    gh::Ref<gh::AudioSource> source;
    bool showOnce = true;
};

// The landing noise of an item: after its first 3 seconds, every contact with
// an untagged surface (floor, walls) sounds and sends the enemy to look.
class DynamicBody : public gh::Component {
public:
    void Start();
    void OnCollisionEnter(const gh::Collision& c);
    bool isInitialized() const { return initialized; }
    // Units per second: striking anything but the floor and walls this hard is a knock the enemy may hear.
    float knockSpeed = 2.5f;
    // Units per second: no item flies faster (a throw is about 8). An item thrown into a body that stands
    // right there (the enemy's, at a capture) is pushed out of it no faster than this, and stays in the house.
    float maxSpeed = 16;
    void FixedUpdate();

    static void Fields(auto& f)
    {
        f("dropClip", &DynamicBody::dropClip);
        f("knockSpeed", &DynamicBody::knockSpeed);
        f("maxSpeed", &DynamicBody::maxSpeed);
    }

private:
    gh::Routine Initialize();
    void PlayDrop();

    bool initialized = false;
    gh::Ref<gh::AudioSource> source;
    gh::AssetRef<gh::AudioClip> dropClip;
    gh::Ref<gh::Rigidbody> m_body;
};

// Sways its own object against the look movement.
class Sway : public gh::Component {
public:
    void Start();
    void LateUpdate();

    static void Fields(auto& f)
    {
        f("amount", &Sway::amount);
        f("maxAmount", &Sway::maxAmount);
        f("smoothAmount", &Sway::smoothAmount);
    }

private:
    float amount = 0.1f;
    float maxAmount = 0.2f;
    float smoothAmount = 3;
    gh::Vec3 initialPos;
    gh::Vec3 finalPos;
};

// For an item's own component (a key, the rod, the coin): the item's carrying component,
// with the warning "Script Missing" when the item has none, so it never works.
GrabObject* FindItemGrab(const gh::Component& item);
// The collider a held item is used on in this frame: the crosshair's target when the item
// is in the hand and the interact action was pressed; null otherwise.
gh::Collider* UsedOn(const GrabObject* grab);

} // namespace game
