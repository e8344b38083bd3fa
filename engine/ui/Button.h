// A pressable button: a tap that starts and ends on it calls its onClick list.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/UiElement.h"

namespace gh {

class Button : public Component, public UiElement, public PointerHandler {
public:
    bool interactable = true;
    std::vector<MethodCall> onClick;
    Color color{0.2f, 0.2f, 0.2f, 0.8f}; // drawn only when the object has no Image
    Color pressedTint{0.75f, 0.75f, 0.75f, 1};

    // Calls onClick as a tap would.
    void Click();
    bool pressed() const { return m_pressed > 0; }

    void DrawUi(const UiDrawContext& ctx) override;
    bool BlocksPointer() const override { return true; }
    bool IsInteractable() const override { return interactable; }
    void OnPointerDown(const PointerEventData&) override { ++m_pressed; }
    void OnPointerUp(const PointerEventData&) override { if (m_pressed > 0) --m_pressed; }
    void OnPointerClick(const PointerEventData&) override { Click(); }
    bool IsSelectable() const override { return interactable; }
    void OnSubmit() override { Click(); }
    void OnDisable() { m_pressed = 0; }

    static void Fields(auto& f)
    {
        f("interactable", &Button::interactable);
        f("onClick", &Button::onClick);
        f("color", &Button::color);
        f("pressedTint", &Button::pressedTint);
    }

private:
    int m_pressed = 0;
};

} // namespace gh
