// Picking up, holding, throwing and landing.
#include "GrabObject.h"

#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "game/core/InputManager.h"
#include "game/core/Names.h"
#include "game/player/CrosshairGUI.h"
#include "game/enemy/Enemy.h"
#include "game/ui/ControlHints.h"
#include "game/ui/FadingText.h"

namespace game {

namespace {
// Eases an object from where it is towards its rest place plus an offset against
// this frame's look movement; returns that offset.
gh::Vec3 SwayTowards(gh::Transform& t, gh::Vec3 rest, float amount, float maxAmount, float smoothAmount)
{
    InputManager* in = InputManager::Instance();
    float mx = in ? in->MouseX() : 0, my = in ? in->MouseY() : 0;
    // The offset runs against the look movement and is capped on each axis: with amount and
    // maxAmount both 0.05, a MouseX of 0.4 gives -0.02, and anything from 1 upwards stays at
    // -0.05.
    gh::Vec3 offset{gh::Clamp(-(mx * amount), -maxAmount, maxAmount), gh::Clamp(-(my * amount), -maxAmount, maxAmount), 0};
    // Covers a share of the remaining distance each frame, for example a tenth at 60 frames per
    // second with smoothAmount 6. Clamp01 stops a long frame from overshooting the target.
    t.setLocalPosition(gh::Lerp(t.localPosition(), offset + rest, gh::Clamp01(gh::Time::deltaTime() * smoothAmount)));
    return offset;
}
} // namespace

void GrabObject::Awake()
{
    if (!particle) particle = GetComponentInChildren<gh::ParticleSystem>(true);
    objHolder = gh::Engine::Get().FindWithTag(tags::Holder);
    // Walks the hierarchy once and keeps the active objects. An inactive one is skipped with
    // everything below it, so a part activated later keeps its own layer, tag and colliders
    // through a pick-up.
    std::vector<gh::Transform*> stack{&transform()};
    while (!stack.empty()) {
        gh::Transform* t = stack.back();
        stack.pop_back();
        if (!t->gameObject().activeInHierarchy()) continue;
        objsLayer.push_back(&t->gameObject());
        for (gh::Transform* c : t->children()) stack.push_back(c);
    }
    source = GetComponent<gh::AudioSource>();
    rb = GetComponent<gh::Rigidbody>();
    if (rb) rb->collisionDetectionMode = gh::CollisionDetectionMode::Continuous;
    if (particle && useParticle) particle->Play();
    hasObj = false;
    // Off until OnInteract switches it on, so Update and LateUpdate don't run for items lying
    // about.
    setEnabled(false);
}

void GrabObject::SetLayers(const char* layer, const char* tag)
{
    int l = gh::Layers::NameToLayer(layer);
    for (auto& o : objsLayer)
        if (gh::GameObject* go = o.get()) {
            // A layer name that isn't found comes back negative and falls back to layer 0.
            go->layer = l < 0 ? 0 : l;
            go->tag = tag;
        }
}

void GrabObject::SetHeldColliders(bool held)
{
    if (held) {
        for (auto& o : objsLayer)
            if (gh::GameObject* go = o.get())
                for (gh::Collider* c : go->GetComponents<gh::Collider>())
                    if (c->enabled() && !c->isTrigger) {
                        // Only solid colliders that were on are switched off and remembered, so
                        // the throw doesn't enable one that was already off before the pick-up.
                        c->setEnabled(false);
                        m_heldOff.push_back(c);
                    }
        return;
    }
    for (auto& c : m_heldOff)
        if (c) c->setEnabled(true);
    m_heldOff.clear();
}

void GrabObject::OnInteract()
{
    if (hasObj) return;
    gh::GameObject* holder = objHolder.get();
    if (!holder) {
        gh::Log::Warning("GrabObject: no object tagged \"Holder\" to carry " + gameObject().name);
        return;
    }
    // The hold point carries one item: another one still there is thrown first, which also
    // detaches it before this one is attached.
    if (GrabObject* held = holder->GetComponentInChildren<GrabObject>(true); held && held != this) {
        gh::Log::Info("Threw Already Picked Up : " + held->gameObject().name);
        held->Throw(true);
    }
    setEnabled(true);
    if (showOnce) {
        if (FadingText* f = FadingText::Instance.get()) f->ShowFadingText(ControlHints::Text(pickupMessage), 2.5f, nullptr);
        // Cleared even when there is no FadingText to show the message, because takenOnce() reads
        // this flag.
        showOnce = false;
    }
    SetLayers(layers::GrabObjects, tags::Untagged);
    SetHeldColliders(true);
    if (rb) {
        rb->collisionDetectionMode = gh::CollisionDetectionMode::Discrete;
        rb->isKinematic = true;
    }
    transform().SetParent(nullptr, true);
    transform().SetParent(&holder->transform(), true);
    // Starts exactly at the hold point; LateUpdate then eases the item out to pos_Offset and sets
    // rot_Offset.
    transform().setLocalPosition(gh::Vec3::zero());
    transform().setLocalRotation(gh::Quat::identity());
    if (particle && useParticle) particle->Stop(true, gh::ParticleStopBehavior::StopEmittingAndClear);
    if (source && pickupClip) {
        source->clip = pickupClip;
        source->Play();
    }
    hasObj = true;
}

void GrabObject::Update()
{
    InputManager* in = InputManager::Instance();
    if (in && in->Grab() && hasObj) Throw(true);
}

void GrabObject::LateUpdate()
{
    // forDestroyer clears hasObj without disabling the component, so this can still be reached
    // with nothing in hand.
    if (!hasObj) return;
    finalPos = SwayTowards(transform(), pos_Offset, amount, maxAmount, smoothAmount);
    transform().setLocalEulerAngles(rot_Offset);
}

gh::Routine GrabObject::RestoreLayers()
{
    // Until this wait ends the item keeps the layer and the Untagged tag it was given at the
    // pick-up.
    co_await gh::WaitSeconds{wait};
    SetLayers(layers::Default, tags::Interact);
}

void GrabObject::Throw(bool addForce)
{
    // The restore outlives the component's switch-off below: routines stop only with the object.
    StartRoutine(RestoreLayers());
    gh::Log::Info("Dropped : " + gameObject().name);
    if (rb) {
        // Has to come before the push below, since a kinematic body doesn't respond to forces.
        rb->isKinematic = false;
        rb->collisionDetectionMode = gh::CollisionDetectionMode::Continuous;
    }
    transform().SetParent(nullptr, true);
    SetHeldColliders(false);
    if (addForce && rb) {
        gh::GameObject* holder = objHolder.get();
        // Flies the way the holder faces, or along the item's own forward axis if the holder is
        // gone.
        gh::Vec3 forward = holder ? holder->transform().forward() : transform().forward();
        rb->AddForce(forward * m_Force);
        rb->AddTorque(gh::Random::insideUnitSphere(), gh::ForceMode::Impulse);
    }
    if (particle && useParticle) particle->Play();
    hasObj = false;
    setEnabled(false);
}

// Gives layer and tag back at once, without the delay of a throw. The item stays attached to the
// holder, kinematic and with its colliders off.
void GrabObject::forDestroyer()
{
    SetLayers(layers::Default, tags::Interact);
    hasObj = false;
}

// ---- landing noise ----------------------------------------------------------------

void DynamicBody::Start()
{
    source = GetComponent<gh::AudioSource>();
    StartRoutine(Initialize());
}

gh::Routine DynamicBody::Initialize()
{
    co_await gh::WaitSeconds{3};
    initialized = true;
}

void DynamicBody::FixedUpdate()
{
    gh::Rigidbody* body = m_body.get();
    // Looked up on first use and again whenever the reference is empty.
    if (!body) body = (m_body = GetComponent<gh::Rigidbody>()).get();
    if (!body || body->isKinematic) return;
    gh::Vec3 v = body->velocity();
    float speed = v.length();
    // Scales the whole vector, so the direction is kept: (12, 0, 16) has speed 20 and becomes
    // (9.6, 0, 12.8) at a maxSpeed of 16.
    if (speed > maxSpeed) body->setVelocity(v * (maxSpeed / speed));
}

void DynamicBody::OnCollisionEnter(const gh::Collision& c)
{
    // Tagged objects count only from knockSpeed upwards and make no drop sound. The speed is
    // relative, so a resting item struck by something fast counts too.
    if (initialized && c.gameObject && !c.gameObject->CompareTag(tags::Untagged) && c.relativeVelocity.length() >= knockSpeed) {
        // Knocked against furniture or another item: a bang the enemy may hear, weighed in his next update.
        if (Enemy* e = Enemy::Instance.get()) e->hearNoise(transform().position(), Enemy::Noise::Bang);
    }
    if (!initialized || !c.gameObject || !c.gameObject->CompareTag(tags::Untagged)) return;
    // The enemy is told even when PlayDrop stays silent.
    if (Enemy* e = Enemy::Instance.get()) e->setInspectingTransform(&gameObject());
    PlayDrop();
}

void DynamicBody::PlayDrop()
{
    // A clip still playing isn't cut off. GrabObject on the same object plays its pick-up clip
    // through the same source, so that can hold back the drop sound as well.
    if (!source || !dropClip || source->isPlaying()) return;
    source->clip = dropClip;
    source->Play();
}

// ---- sway ------------------------------------------------------------------------

void Sway::Start() { initialPos = transform().localPosition(); }

// Eases around the local position stored in Start, so moving the object locally afterwards is
// pulled back to it.
void Sway::LateUpdate() { finalPos = SwayTowards(transform(), initialPos, amount, maxAmount, smoothAmount); }

// ---- the item contract, for items' own components --------------------------------

GrabObject* FindItemGrab(const gh::Component& item)
{
    GrabObject* g = item.GetComponent<GrabObject>();
    if (!g) gh::Log::Warning("Script Missing: " + item.gameObject().name + " has no GrabObject");
    return g;
}

gh::Collider* UsedOn(const GrabObject* grab)
{
    InputManager* in = InputManager::Instance();
    CrosshairGUI* c = CrosshairGUI::Instance.get();
    // Accepts a null grab, so the result of FindItemGrab can be passed in unchecked.
    if (!grab || !grab->hasObj || !in || !in->Interact() || !c) return nullptr;
    return c->hitCollider.get();
}

} // namespace game
