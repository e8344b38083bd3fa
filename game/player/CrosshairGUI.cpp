// The interaction ray and the reticle.
#include "CrosshairGUI.h"

#include "engine/input/Touch.h"
#include "engine/physics/Physics.h"
#include "engine/ui/GUI.h"
#include "game/core/InputManager.h"
#include "game/core/Interfaces.h"
#include "game/player/GrabObject.h"
#include "game/ui/ControlHints.h"
#include "game/ui/FadingText.h"
#include "game/ui/UI_GamePlay.h"

namespace game {

// Casts a ray from the centre of the view each frame and keeps the result in m_UseReticle and
// hitCollider, which the drawing and the public queries read. A hit on the interact tag together
// with a press calls the object's IInteractable first and its Interacting message second. Awake
// publishes the instance and places the reticle once.
void CrosshairGUI::Awake()
{
    Instance = this;
    Init();
}

void CrosshairGUI::Init()
{
    const gh::AssetRef<gh::Texture>& tex = m_UseReticle ? m_useTexture : m_crosshairTexture;
    // A missing texture counts as 0 by 0. On a 1920 by 1080 screen a 64 by 64 texture lands at
    // (928, 508).
    int w = tex ? tex->width : 0, h = tex ? tex->height : 0;
    // Integer arithmetic, as the reticle has always been placed.
    int x = (gh::Screen::width() - w) / 2, y = (gh::Screen::height() - h) / 2;
    // Both textures are drawn into this one rectangle, sized from the texture chosen at Awake.
    m_crosshairRect = gh::Rect(float(x), float(y), float(w), float(h));
}

bool CrosshairGUI::Paused()
{
    UI_GamePlay* ui = UI_GamePlay::Instance.get();
    return ui && ui->isPaused;
}

void CrosshairGUI::Update() { RayCasting(); }

void CrosshairGUI::RayCasting()
{
    if (Paused() || blockRaycast) return;
    gh::Camera* cam = playerCam.get();
    if (!cam) return;
    gh::Ray ray = cam->ViewportPointToRay({0.5f, 0.5f, 0});
    gh::RaycastHit hit;
    if (Reach(ray.origin, ray.direction, hit)) {
        m_UseReticle = true;
        hitCollider = hit.collider;
        InputManager* input = InputManager::Instance();
        if (input && input->Interact()) {
            gh::GameObject& target = hit.collider->gameObject();
            gh::Ref<gh::GameObject> targetRef = &target;
            if (IInteractable* i = target.GetComponent<IInteractable>()) i->OnInteract();
            // Using it may have destroyed or re-tagged it; only its own object is searched.
            if (gh::GameObject* t = targetRef.get())
                if (Interacting* msg = t->GetComponent<Interacting>()) msg->OnInteract();
        }
        return;
    }
    m_UseReticle = false;
    hitCollider.reset();
}

namespace {
bool ReachWith(float rayLength, float drop, gh::Vec3 eye, gh::Vec3 dir, gh::RaycastHit& hit)
{
    drop = drop > 0 ? drop : 0;
    // Cast as far as an item's reach can be from the eye; the nearest hit decides, then its distance.
    // The player's own capsule is not in the way: a view bobbed or pitched to its skin would meet it.
    float start = 0;
    for (;;) {
        if (!gh::Physics::Raycast(eye + dir * start, dir, rayLength + drop - start, hit) || !hit.collider) return false;
        hit.distance += start;
        if (!hit.collider->isController() || start > rayLength) break;
        start = hit.distance + 0.01f;
    }
    gh::GameObject& target = hit.collider->gameObject();
    if (!target.CompareTag(tags::Interact)) return false;
    if (hit.distance <= rayLength) return true;
    gh::Vec3 shoulders = eye - gh::Vec3{0, drop, 0};
    return target.GetComponent<GrabObject>() && gh::Distance(shoulders, hit.point) <= rayLength;
}
} // namespace

bool CrosshairGUI::Reach(gh::Vec3 eye, gh::Vec3 dir, gh::RaycastHit& hit) const
{
    return ReachWith(RayLength, itemReachDrop, eye, dir, hit);
}

bool CrosshairGUI::ReachFrom(gh::Vec3 eye, gh::Vec3 dir, gh::RaycastHit& hit)
{
    if (CrosshairGUI* c = Instance.get()) return c->Reach(eye, dir, hit);
    return ReachWith(1.75f, 0.5f, eye, dir, hit);
}

bool CrosshairGUI::reticleShown() const
{
    gh::Camera* cam = playerCam.get();
    // Without a camera reference only pause and block decide.
    return !Paused() && !blockRaycast && (!cam || cam->isActiveAndEnabled());
}

void CrosshairGUI::OnGUI()
{
    if (!reticleShown()) return;
    const gh::AssetRef<gh::Texture>& tex = m_UseReticle ? m_useTexture : m_crosshairTexture;
    if (tex) gh::GUI::DrawTexture(m_crosshairRect, tex.name);
}

void Interacting::OnInteract()
{
    if (!showText || !showOnce) return;
    showOnce = false;
    if (FadingText* f = FadingText::Instance.get()) f->ShowFadingText(ControlHints::Text(displayString), 1, nullptr);
}

} // namespace game
