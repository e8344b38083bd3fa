// What the UI pass asks of its components: elements that draw into their rect
// and may stop the pointer, and handlers that take pointer presses. A
// component takes part by also deriving from one of these.
#pragma once

#include "engine/ui/UiTypes.h"

struct ImDrawList;

namespace gh {

// One element's place in this pass. Valid for the call it is passed to.
struct UiDrawContext {
    ImDrawList* list = nullptr; // null in a layout-only pass: compute, draw nothing
    Rect rect;                  // the element's rect in screen pixels
    float alpha = 1;            // product of the canvas groups above, 0..1
    float scale = 1;            // screen pixels per canvas unit
    bool interactable = true;   // no canvas group above forbids interaction
};

class UiElement {
public:
    virtual ~UiElement() = default;
    virtual void DrawUi(const UiDrawContext&) {}
    // Whether the pointer stops here (unless a canvas group lets it through).
    virtual bool BlocksPointer() const { return false; }
};

struct PointerEventData {
    int pointerId = 0;
    bool touch = false;  // a finger rather than the mouse
    Vec2 position;       // screen pixels
    Rect rect;           // the handler's rect in the latest layout
};

class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual bool IsInteractable() const { return true; }
    virtual void OnPointerDown(const PointerEventData&) {}
    virtual void OnPointerDrag(const PointerEventData&) {}
    // Every down has an up, also when the pointer left the rect.
    virtual void OnPointerUp(const PointerEventData&) {}
    // Up over the same handler that took the down.
    virtual void OnPointerClick(const PointerEventData&) {}

    // Keyboard and gamepad: whether the menus' focus can rest here, what the submit control
    // (Return, the pad's A) does, and a step sideways (true when taken, as a slider does;
    // false lets the focus move on instead).
    virtual bool IsSelectable() const { return false; }
    virtual void OnSubmit() {}
    virtual bool OnNavigateSideways(int /*direction*/) { return false; }
    // Up (-1) and down (+1) taken by the control itself (an open list), else the focus moves.
    virtual bool OnNavigateVertically(int /*direction*/) { return false; }
};

} // namespace gh
