// Picking up, holding, throwing and landing.
#include "GrabObject.h"

#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "game/enemy/Enemy.h"
#include "game/player/InputManager.h"
#include "game/ui/FadingText.h"

namespace game {

void GrabObject::Awake()
{
    if (!particle) particle = GetComponentInChildren<gh::ParticleSystem>(true);
    objHolder = gh::Engine::Get().FindWithTag("Holder");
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
    setEnabled(false);
}

void GrabObject::SetLayers(const char* layer, const char* tag)
{
    int l = gh::Layers::NameToLayer(layer);
    for (auto& o : objsLayer)
        if (gh::GameObject* go = o.get()) {
            go->layer = l < 0 ? 0 : l;
            go->tag = tag;
        }
}

void GrabObject::OnInteract()
{
    if (hasObj) return;
    gh::GameObject* holder = objHolder.get();
    if (!holder) {
        gh::Log::Warning("GrabObject: no object tagged \"Holder\" to carry " + gameObject().name);
        return;
    }
    if (GrabObject* held = holder->GetComponentInChildren<GrabObject>(true); held && held != this) {
        gh::Log::Info("Threw Already Picked Up : " + held->gameObject().name);
        held->Throw(true);
    }
    setEnabled(true);
    if (showOnce) {
        if (FadingText* f = FadingText::Instance.get()) f->ShowFadingText(pickupMessage, 2.5f, nullptr);
        showOnce = false;
    }
    SetLayers("GrabObjects", "Untagged");
    if (rb) {
        rb->collisionDetectionMode = gh::CollisionDetectionMode::Discrete;
        rb->isKinematic = true;
    }
    transform().SetParent(nullptr, true);
    transform().SetParent(&holder->transform(), true);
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
    if (!hasObj) return;
    InputManager* in = InputManager::Instance();
    float mx = in ? in->MouseX() : 0, my = in ? in->MouseY() : 0;
    swayX = gh::Clamp(-(mx * amount), -maxAmount, maxAmount);
    swayY = gh::Clamp(-(my * amount), -maxAmount, maxAmount);
    finalPos = {swayX, swayY, 0};
    transform().setLocalPosition(gh::Lerp(transform().localPosition(), finalPos + pos_Offset,
                                          gh::Clamp01(gh::Time::deltaTime() * smoothAmount)));
    transform().setLocalEulerAngles(rot_Offset);
}

gh::Routine GrabObject::RestoreLayers()
{
    co_await gh::WaitSeconds{wait};
    SetLayers("Default", "Interact");
}

void GrabObject::Throw(bool addForce)
{
    // The restore outlives the component's switch-off below: routines stop only with the object.
    StartRoutine(RestoreLayers());
    gh::Log::Info("Dropped : " + gameObject().name);
    if (rb) {
        rb->isKinematic = false;
        rb->collisionDetectionMode = gh::CollisionDetectionMode::Continuous;
    }
    transform().SetParent(nullptr, true);
    if (addForce && rb) {
        gh::GameObject* holder = objHolder.get();
        gh::Vec3 forward = holder ? holder->transform().forward() : transform().forward();
        rb->AddForce(forward * m_Force);
        rb->AddTorque(gh::Random::insideUnitSphere(), gh::ForceMode::Impulse);
    }
    if (particle && useParticle) particle->Play();
    hasObj = false;
    setEnabled(false);
}

void GrabObject::forDestroyer()
{
    SetLayers("Default", "Interact");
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

void DynamicBody::OnCollisionEnter(const gh::Collision& c)
{
    if (!initialized || !c.gameObject || !c.gameObject->CompareTag("Untagged")) return;
    if (Enemy* e = Enemy::Instance.get()) e->setInspectingTransform(&gameObject());
    PlayDrop();
}

void DynamicBody::PlayDrop()
{
    if (!source || !dropClip || source->isPlaying()) return;
    source->clip = dropClip;
    source->Play();
}

// ---- sway ------------------------------------------------------------------------

void Sway::Start() { initialPos = transform().localPosition(); }

void Sway::LateUpdate()
{
    InputManager* in = InputManager::Instance();
    float mx = in ? in->MouseX() : 0, my = in ? in->MouseY() : 0;
    swayX = gh::Clamp(-(mx * amount), -maxAmount, maxAmount);
    swayY = gh::Clamp(-(my * amount), -maxAmount, maxAmount);
    finalPos = {swayX, swayY, 0};
    transform().setLocalPosition(gh::Lerp(transform().localPosition(), initialPos + finalPos,
                                          gh::Clamp01(gh::Time::deltaTime() * smoothAmount)));
}

} // namespace game
