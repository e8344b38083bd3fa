// Getting into a hiding place, peeking out, and getting out again.
#include "HidingPlace.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/tween/Tween.h"
#include "game/core/InputManager.h"
#include "game/enemy/Enemy.h"
#include "game/player/CrosshairGUI.h"
#include "game/player/FirstPersonController.h"
#include "game/ui/FadingText.h"
#include "game/ui/OptionsMenu.h"

namespace game {

namespace {
// The first key bound to an action, by the name the controls page shows.
std::string BoundKeyName(const char* action)
{
    gh::InputBindings& b = gh::Input::bindings();
    int a = b.Find(action);
    if (a < 0) return "?";
    for (gh::KeyCode k : b.binding(size_t(a)).keys)
        if (k != gh::KeyCode::None) return OptionsMenu::KeyLabel(k);
    // Reached when every key of the action is None; the label then comes from the action's target.
    return OptionsMenu::KeyLabel(b.actions()[size_t(a)].target);
}
// Replaces the first {key} only, 5 being its length; text without one comes back unchanged. With a
// key labelled E, "Press {key} To Hide" becomes "Press E To Hide".
std::string WithKey(std::string text, const char* action)
{
    size_t at = text.find("{key}");
    if (at != std::string::npos) text.replace(at, 5, BoundKeyName(action));
    return text;
}
} // namespace

void HidingPlace::Start()
{
    if (!hidePoint || !exitPoint)
        gh::Log::Warning("HidingPlace " + gameObject().name + " has no HidePoint or no ExitPoint; nobody can hide in it");
    if (gh::GameObject* leaf = doorLeaf.get()) {
        // Later swings are measured from these angles, so the leaf has to stand shut when Start
        // runs.
        m_leafShut = leaf->transform().localEulerAngles();
        m_hasLeaf = true;
    }
}

void HidingPlace::OnDestroy()
{
    // Enter() told the enemy that the player hides here; this sends the matching end if the place
    // goes away first.
    if (m_occupied)
        if (Enemy* e = Enemy::Instance.get()) e->playerLeavesHiding();
}

gh::Vec3 HidingPlace::exitPosition() const
{
    if (gh::GameObject* x = exitPoint.get()) return x->transform().position();
    return transform().position();
}

// The angle counts from shut, not from where the leaf is now, so 0 shuts it. With a shut yaw of
// 90, -100 turns it to -10 and -22 to 68.
void HidingPlace::SwingLeaf(float angle)
{
    gh::GameObject* leaf = doorLeaf.get();
    if (!m_hasLeaf || !leaf) return;
    if (gh::Tween::IsTweening(leaf)) gh::Tween::Cancel(leaf);
    gh::Tween::RotateLocal(leaf, {m_leafShut.x, m_leafShut.y + angle, m_leafShut.z}, leafSwingTime);
}

void HidingPlace::SetBlocked(bool blocked)
{
    // While hidden the interact action means "get out", never "use what the crosshair is on".
    if (CrosshairGUI* c = CrosshairGUI::Instance.get()) c->blockRaycast = blocked;
}

bool HidingPlace::canEnter() const
{
    FirstPersonController* fpc = FirstPersonController::Instance.get();
    gh::GameObject* eye = hidePoint.get();
    if (m_occupied || !fpc || !eye || !exitPoint || fpc->hidden() || fpc->DisableInput) return false;
    if (!fpc->gameObject().activeInHierarchy() || !fpc->isActiveAndEnabled()) return false;
    gh::Vec3 feet = fpc->transform().position();
    gh::Vec3 spot = exitPosition();
    // Levels out the height so that reach is measured along the floor: 1 unit one way and 2 the
    // other is about 2.24, just too far for 2.2.
    feet.y = spot.y;
    if (gh::Distance(feet, spot) > reach) return false;
    CrosshairGUI* c = CrosshairGUI::Instance.get();
    if (c && (c->hitCollider || c->blockRaycast)) return false; // the action belongs to what is under the crosshair
    gh::GameObject* view = fpc->PlayerCameraObject();
    if (!view) return false;
    gh::Vec3 to = eye->transform().position() - view->transform().position();
    // Within a thousandth of a unit of the hide point there is no usable direction to compare, so
    // the look test is passed over.
    if (to.sqrLength() < 1e-6f) return true;
    // A larger dot product means a smaller angle. For a cone of 60 the limit is 0.5: looking 45
    // degrees off gives 0.71 and passes, 70 degrees off gives 0.34 and fails.
    return gh::Dot(view->transform().forward(), to.normalized()) >= std::cos(lookCone * gh::kDeg2Rad);
}

void HidingPlace::Enter()
{
    FirstPersonController* fpc = FirstPersonController::Instance.get();
    gh::GameObject* eye = hidePoint.get();
    // Asked again because Enter() is public and can be called without Update()'s check.
    if (!canEnter() || !fpc || !eye) return;
    if (needsCrouch && !fpc->crouching()) {
        if (FadingText* f = FadingText::Instance.get()) f->ShowFadingText(WithKey(crouchText, "Crouch"), 1.5f, nullptr);
        return;
    }
    m_occupied = true;
    m_canEnter = false;
    // Shared by all hiding places, so the press that got the player in cannot also get him out,
    // here or in another place updated later in the same frame.
    s_lastMoveFrame = gh::Time::frameCount();
    fpc->EnterHiding(eye->transform().position(), eye->transform().rotation());
    SetBlocked(true);
    // The door opens to let the player in and shuts behind, left ajar to peek through.
    if (gh::GameObject* leaf = doorLeaf.get(); leaf && m_hasLeaf) {
        // Set open at once, without a tween, so that the swing which follows is seen closing from
        // there to ajar.
        leaf->transform().setLocalEulerAngles({m_leafShut.x, m_leafShut.y + leafOpenAngle, m_leafShut.z});
        SwingLeaf(leafPeekAngle);
    }
    gh::Log::Info("The player hides in " + gameObject().name);
    if (Enemy* e = Enemy::Instance.get()) e->playerHides(this);
}

void HidingPlace::Leave()
{
    if (!m_occupied) return;
    // Cleared before the delayed call below is made, which shuts the leaf only if the place is
    // still empty by then.
    m_occupied = false;
    s_lastMoveFrame = gh::Time::frameCount();
    SetBlocked(false);
    if (FirstPersonController* fpc = FirstPersonController::Instance.get()) {
        gh::Quat facing = exitPoint ? exitPoint->transform().rotation() : transform().rotation();
        fpc->LeaveHiding(exitPosition(), facing);
    }
    if (m_hasLeaf) {
        SwingLeaf(leafOpenAngle);
        gh::Ref<HidingPlace> self = this;
        // With a swing of 0.4 s the leaf starts to shut 0.9 s after the player steps out. The
        // place may be destroyed or entered again by then, hence the Ref and the test of
        // m_occupied.
        gh::Tween::DelayedCall(&gameObject(), leafSwingTime + 0.5f, [self] {
            if (HidingPlace* h = self.get(); h && !h->m_occupied) h->SwingLeaf(0);
        });
    }
    gh::Log::Info("The player leaves " + gameObject().name);
    if (Enemy* e = Enemy::Instance.get()) e->playerLeavesHiding();
}

// Returns true if the player was inside. Leave() has then already stepped him out, swung the leaf
// and called the enemy's playerLeavesHiding(), all before the caller gets its answer.
bool HidingPlace::OpenUp()
{
    bool someone = m_occupied;
    gh::Log::Info("Enemy opens " + gameObject().name + (someone ? " and finds the player" : ": nobody"));
    if (someone) {
        Leave();
        return true;
    }
    if (m_hasLeaf) {
        SwingLeaf(leafOpenAngle);
        gh::Ref<HidingPlace> self = this;
        // An empty place stays open longer than after Leave(): 1.4 s from the start of a 0.4 s
        // swing.
        gh::Tween::DelayedCall(&gameObject(), leafSwingTime + 1.0f, [self] {
            if (HidingPlace* h = self.get(); h && !h->m_occupied) h->SwingLeaf(0);
        });
    }
    return false;
}

void HidingPlace::Update()
{
    InputManager* in = InputManager::Instance();
    bool pressed = in && in->Interact();
    bool movedThisFrame = s_lastMoveFrame == gh::Time::frameCount();
    if (!m_occupied) {
        // Kept for OnGUI(), which shows the hide hint from this answer without testing again.
        m_canEnter = canEnter();
        if (pressed && m_canEnter && !movedThisFrame) Enter();
        return;
    }
    FirstPersonController* fpc = FirstPersonController::Instance.get();
    // Taken out of play some other way (a capture, the escape): the place is empty again.
    if (!fpc || !fpc->hidden()) {
        // Leave() is not used here, since it would move the player to the exit point after
        // something else has already placed him.
        m_occupied = false;
        SetBlocked(false);
        if (Enemy* e = Enemy::Instance.get()) e->playerLeavesHiding();
        return;
    }
    if (pressed && !movedThisFrame && !fpc->DisableInput) Leave();
}

// Built afresh at each call, so a newly bound key shows at once.
std::string HidingPlace::hint() const { return WithKey(leaveText, "Interact"); }

void HidingPlace::OnGUI()
{
    if (!m_occupied && !m_canEnter) return;
    std::string text = m_occupied ? hint() : WithKey(hideText, "Interact");
    gh::Vec2 size = gh::GUI::CalcSize(text, hintStyle);
    // Centred, 5 pixels above the bottom edge: on a 1920 by 1080 screen a 200 by 20 text starts at
    // 860, 1055.
    gh::Rect r{float(gh::Screen::width() / 2) - size.x * 0.5f, float(gh::Screen::height()) - (size.y + 5), size.x, size.y};
    gh::GUI::Label(r, text, hintStyle);
}

} // namespace game
