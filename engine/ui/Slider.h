// A slider of the screen UI: a value between a minimum and a maximum that the
// player drags, with an event that reports each change. Also the loading bar
// (not interactable, no handle).
#pragma once

#include "engine/core/Component.h"
#include "engine/scene/Fields.h"
#include "engine/ui/UiElement.h"

namespace gh {

class Slider : public Component, public UiElement, public PointerHandler {
public:
    float minValue = 0;
    float maxValue = 1;
    float value = 0;
    bool wholeNumbers = false;
    bool interactable = true;
    std::vector<MethodCall> onValueChanged; // each gets the new value
    Color backgroundColor{0.15f, 0.15f, 0.15f, 0.8f};
    Color fillColor{0.85f, 0.85f, 0.85f, 1};
    Color handleColor{1, 1, 1, 1};
    bool showHandle = true;

    // Sets the value (clamped) and fires onValueChanged when it changed.
    void SetValue(float v);
    // Sets the value without firing the event.
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    // The value under a screen point, dragging left to right across `rect`.
    float ValueAt(Vec2 p, const Rect& rect) const;

    void DrawUi(const UiDrawContext& ctx) override;
    bool BlocksPointer() const override { return true; }
    bool IsInteractable() const override { return interactable; }
    void OnPointerDown(const PointerEventData& e) override { SetValue(ValueAt(e.position, e.rect)); }
    void OnPointerDrag(const PointerEventData& e) override { SetValue(ValueAt(e.position, e.rect)); }
    bool IsSelectable() const override { return interactable; }
    // A twentieth of the range a step (one whole number at least, with wholeNumbers).
    bool OnNavigateSideways(int direction) override;

    static void Fields(auto& f)
    {
        f("minValue", &Slider::minValue);
        f("maxValue", &Slider::maxValue);
        f("value", &Slider::value);
        f("wholeNumbers", &Slider::wholeNumbers);
        f("interactable", &Slider::interactable);
        f("onValueChanged", &Slider::onValueChanged);
        f("backgroundColor", &Slider::backgroundColor);
        f("fillColor", &Slider::fillColor);
        f("handleColor", &Slider::handleColor);
        f("showHandle", &Slider::showHandle);
    }
    static void Methods(auto& m) { m("SetValue", &Slider::SetValue); }

private:
    float clampValue(float v) const;
};

} // namespace gh

namespace gh {
// Registers the screen UI's component types with the scene loader (once per process).
void RegisterUiComponents();
} // namespace gh
