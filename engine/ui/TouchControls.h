// The on-screen touch controls: a move stick that appears where a finger lands
// on the left part of the screen, a look area on the rest, and buttons that
// hold a key code or a virtual button while a finger is on them. They feed
// the same input state as the keyboard (source InputSource::Touch); switching
// their object off releases everything they held.
#pragma once

#include <map>
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/UiElement.h"

namespace gh {

class TouchControls : public Component {
public:
    float stickAreaWidth = 0.5f;    // fraction of the screen width, from the left, that starts the stick
    float stickRadius = 0.1f;       // full deflection, fraction of the screen height
    float stickDeadZone = 0.1f;     // fraction of full deflection
    float lookSensitivity = 60;     // look-axis units per screen height of finger travel
    bool showStick = true;
    Color stickColor{1, 1, 1, 0.35f};

    // A finger nobody else took; false when the controls do not want it.
    bool TakePointer(int id, Vec2 p);
    void MovePointer(int id, Vec2 p);
    void ReleasePointer(int id);
    // Once per frame after the fingers' events: the look axes get this frame's travel.
    void FrameTick();
    void DrawOverlay(ImDrawList* list) const;
    // The stick's deflection, x right, y up, within the unit circle.
    Vec2 stick() const { return m_stick; }

    void OnDisable();

    static void Fields(auto& f)
    {
        f("stickAreaWidth", &TouchControls::stickAreaWidth);
        f("stickRadius", &TouchControls::stickRadius);
        f("stickDeadZone", &TouchControls::stickDeadZone);
        f("lookSensitivity", &TouchControls::lookSensitivity);
        f("showStick", &TouchControls::showStick);
        f("stickColor", &TouchControls::stickColor);
    }

private:
    int m_stickId = -1, m_lookId = -1;
    bool m_stickActive = false, m_lookActive = false;
    Vec2 m_stickOrigin, m_stickPos, m_lookLast, m_lookTravel, m_stick;
};

// An on-screen button of the touch controls (with an Image, under a canvas).
class TouchButton : public Component, public UiElement, public PointerHandler {
public:
    KeyCode key = KeyCode::None; // the key it holds ("F", "Mouse0", "Escape"), or
    std::string button;          // the virtual button it holds ("Jump")
    bool interactable = true;

    bool pressed() const { return !m_fingers.empty(); }
    bool BlocksPointer() const override { return true; }
    bool IsInteractable() const override { return interactable; }
    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void OnDisable();

    static void Fields(auto& f)
    {
        f("key", &TouchButton::key);
        f("button", &TouchButton::button);
        f("interactable", &TouchButton::interactable);
    }

private:
    void hold(bool held);
    std::map<int, bool> m_fingers;
};

} // namespace gh
