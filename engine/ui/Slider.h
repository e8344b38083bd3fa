// A slider of the screen UI: a value between a minimum and a maximum that the
// player drags, with an event that reports each change.
#pragma once

#include "engine/core/Component.h"
#include "engine/scene/Fields.h"

namespace gh {

class Slider : public Component {
public:
    float minValue = 0;
    float maxValue = 1;
    float value = 0;
    bool wholeNumbers = false;
    bool interactable = true;
    std::vector<MethodCall> onValueChanged; // each gets the new value

    // Sets the value (clamped) and fires onValueChanged when it changed.
    void SetValue(float v);
    // Sets the value without firing the event.
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;

    static void Fields(auto& f)
    {
        f("minValue", &Slider::minValue);
        f("maxValue", &Slider::maxValue);
        f("value", &Slider::value);
        f("wholeNumbers", &Slider::wholeNumbers);
        f("interactable", &Slider::interactable);
        f("onValueChanged", &Slider::onValueChanged);
    }

private:
    float clampValue(float v) const;
};

} // namespace gh

namespace gh {
// Registers the screen UI's component types with the scene loader.
void RegisterUiComponents();
} // namespace gh
