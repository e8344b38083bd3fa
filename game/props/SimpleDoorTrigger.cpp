// The trigger door.
#include "SimpleDoorTrigger.h"

#include "engine/ads/AdScreen.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Screen.h"
#include "game/core/InputManager.h"
#include "game/core/Names.h"
#include "game/ui/ControlHints.h"

namespace game {

void SimpleDoorTrigger::Start()
{
    gh::GameObject* door = Door.get();
    if (!door) {
        gh::Log::Error(gameObject().name + " :: Door Object Not Defined!");
        return;
    }
    startAngle = door->transform().eulerAngles();
    openAngle = {startAngle.x, startAngle.y + OpenAngleAmount, startAngle.z};
    layoutHint();
    init = true;
}

void SimpleDoorTrigger::layoutHint()
{
    // The hint's words in the player's language with the player's own control (taken again
    // when either changes), centred at the bottom of the screen, above a banner that shows there.
    if (m_hint.empty() || m_hintVersion != ControlHints::version()) {
        m_hint = ControlHints::Text(interactText);
        m_hintVersion = ControlHints::version();
    }
    gh::Vec2 size = gh::GUI::CalcSize(m_hint, InteractTextStyle);
    float bottom = float(gh::Screen::height()) - gh::ads::AdScreen::BottomInset();
    interactTextRect = {float(gh::Screen::width() / 2) - size.x * 0.5f, bottom - (size.y + 5), size.x, size.y};
}

void SimpleDoorTrigger::Update()
{
    if (!init) return;
    if (gh::GameObject* door = Door.get()) {
        // Turned as a rotation, so a door whose open angle passes 360 degrees takes the short way.
        gh::Quat target = gh::Quat::Euler(doorOpen ? openAngle : startAngle);
        // A 0.02 s frame at SmoothRotation 2 covers 4 percent of what remains; the cap at 1 keeps
        // a long frame from overshooting.
        door->transform().setRotation(gh::Quat::Slerp(door->transform().rotation(), target,
                                                      std::min(1.0f, gh::Time::deltaTime() * SmoothRotation)));
    }
    InputManager* in = InputManager::Instance();
    if (in && in->Interact() && hasEntered) doorOpen = !doorOpen;
}

void SimpleDoorTrigger::OnTriggerEnter(gh::Collider* other)
{
    if (other && other->gameObject().CompareTag(tags::Player)) hasEntered = true;
}

void SimpleDoorTrigger::OnTriggerExit(gh::Collider*) { hasEntered = false; }

void SimpleDoorTrigger::OnGUI()
{
    if (!init || !hasEntered) return;
    layoutHint();
    gh::GUI::Label(interactTextRect, m_hint, InteractTextStyle);
}

} // namespace game
