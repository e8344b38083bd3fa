// Slider value handling.
#include "Slider.h"

#include <algorithm>
#include <cmath>

namespace gh {

float Slider::clampValue(float v) const
{
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    if (!std::isfinite(v)) v = lo;
    v = std::clamp(v, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

void Slider::SetValue(float v)
{
    v = clampValue(v);
    if (v == value) return;
    value = v;
    for (auto& call : onValueChanged) call.Invoke(value);
}

void Slider::SetValueWithoutNotify(float v) { value = clampValue(v); }

float Slider::normalizedValue() const
{
    return maxValue == minValue ? 0.0f : (value - minValue) / (maxValue - minValue);
}

} // namespace gh

#include "engine/scene/ComponentRegistry.h"

namespace gh {
void RegisterUiComponents()
{
    RegisterComponent<Slider>("Slider");
}
} // namespace gh
