// The interaction ray and the reticle.
#include "CrosshairGUI.h"

#include "engine/input/Touch.h"
#include "engine/physics/Physics.h"
#include "engine/ui/GUI.h"
#include "game/core/InputManager.h"
#include "game/core/Interfaces.h"
#include "game/ui/ControlHints.h"
#include "game/ui/FadingText.h"
#include "game/ui/UI_GamePlay.h"

namespace game {

void CrosshairGUI::Awake()
{
    Instance = this;
    Init();
}

void CrosshairGUI::Init()
{
    const gh::AssetRef<gh::Texture>& tex = m_UseReticle ? m_useTexture : m_crosshairTexture;
    int w = tex ? tex->width : 0, h = tex ? tex->height : 0;
    // Integer arithmetic, as the reticle has always been placed.
    int x = (gh::Screen::width() - w) / 2, y = (gh::Screen::height() - h) / 2;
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
    if (gh::Physics::Raycast(ray.origin, ray.direction, RayLength, hit) && hit.collider &&
        hit.collider->gameObject().CompareTag(interactTag)) {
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

bool CrosshairGUI::reticleShown() const
{
    gh::Camera* cam = playerCam.get();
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
