// An on/off switch: a tap flips it and reports the new state.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/UiElement.h"

namespace gh {

class Toggle : public Component, public UiElement, public PointerHandler {
public:
    bool isOn = true;
    bool interactable = true;
    std::vector<MethodCall> onValueChanged; // each gets the new state
    Color boxColor{0.9f, 0.9f, 0.9f, 1};
    Color checkColor{0.1f, 0.1f, 0.1f, 1};

    // Sets the state and reports it when it changed.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on) { isOn = on; }

    void DrawUi(const UiDrawContext& ctx) override;
    bool BlocksPointer() const override { return true; }
    bool IsInteractable() const override { return interactable; }
    void OnPointerClick(const PointerEventData&) override { SetIsOn(!isOn); }
    bool IsSelectable() const override { return interactable; }
    void OnSubmit() override { SetIsOn(!isOn); }

    static void Fields(auto& f)
    {
        f("isOn", &Toggle::isOn);
        f("interactable", &Toggle::interactable);
        f("onValueChanged", &Toggle::onValueChanged);
        f("boxColor", &Toggle::boxColor);
        f("checkColor", &Toggle::checkColor);
    }
};

} // namespace gh
