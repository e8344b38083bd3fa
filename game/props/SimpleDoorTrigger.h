// A door the player opens and closes with the interact action while standing
// in its trigger volume, with a hint on screen meanwhile.
#pragma once

#include <string>

#include "engine/physics/Colliders.h"
#include "engine/scene/Fields.h"
#include "engine/ui/GUI.h"

namespace game {

class SimpleDoorTrigger : public gh::Component {
public:
    gh::Ref<gh::GameObject> Door;       // the leaf that turns
    float OpenAngleAmount = 88;          // degrees of yaw from closed to open
    float SmoothRotation = 2;            // fraction of the remaining turn per second
    std::string interactText = "hint.interact"; // a key of the language tables
    gh::GUIStyle InteractTextStyle;
    bool init = false;
    bool hasEntered = false;
    bool doorOpen = false;

    void Start();
    void Update();
    void OnTriggerEnter(gh::Collider* other);
    void OnTriggerExit(gh::Collider* other);
    void OnGUI();
    const gh::Rect& textRect() const { return interactTextRect; }
    const std::string& hint() const { return m_hint; } // the words shown

    static void Fields(auto& f)
    {
        f("Door", &SimpleDoorTrigger::Door);
        f("OpenAngleAmount", &SimpleDoorTrigger::OpenAngleAmount);
        f("SmoothRotation", &SimpleDoorTrigger::SmoothRotation);
        f("interactText", &SimpleDoorTrigger::interactText);
        f("InteractTextStyle", &SimpleDoorTrigger::InteractTextStyle);
    }

private:
    void layoutHint();

    gh::Vec3 startAngle;
    gh::Vec3 openAngle;
    gh::Rect interactTextRect;
    std::string m_hint;
    uint64_t m_hintVersion = 0; // ControlHints::version() the hint was made at
};

} // namespace game
