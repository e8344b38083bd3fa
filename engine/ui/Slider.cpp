// Slider value handling and drawing.
#include "Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/UiDraw.h"

namespace gh {

float Slider::clampValue(float v) const
{
    // Sorted first because std::clamp requires lo <= hi, and minValue may exceed maxValue.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    // NaN would pass through std::clamp unchanged; infinities also land on the lower bound.
    if (!std::isfinite(v)) v = lo;
    v = std::clamp(v, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

void Slider::SetValue(float v)
{
    v = clampValue(v);
    // Compared after clamping, so dragging on past an end fires nothing more.
    if (v == value) return;
    value = v;
    for (auto& call : onValueChanged) call.Invoke(value);
}

void Slider::SetValueWithoutNotify(float v) { value = clampValue(v); }

bool Slider::OnNavigateSideways(int direction)
{
    // A range of 0 to 1 steps by 0.05; with wholeNumbers, 0 to 100 steps by 5 and 0 to 4 by 1.
    float step = (maxValue - minValue) / 20.0f;
    if (wholeNumbers) step = std::max(1.0f, std::round(step));
    SetValue(value + step * float(direction > 0 ? 1 : -1));
    return true;
}

float Slider::normalizedValue() const
{
    // An empty range reads as 0 instead of dividing by zero.
    return maxValue == minValue ? 0.0f : (value - minValue) / (maxValue - minValue);
}

float Slider::ValueAt(Vec2 p, const Rect& r) const
{
    // With r.x 100 and width 200, a point at 150 gives t = 0.25, which is 2.5 on a 0 to 10 slider.
    float t = r.width > 0 ? std::clamp((p.x - r.x) / r.width, 0.0f, 1.0f) : 0.0f;
    return minValue + (maxValue - minValue) * t;
}

void Slider::DrawUi(const UiDrawContext& ctx)
{
    if (!ctx.list) return;
    const Rect& r = ctx.rect;
    // Clamped again because `value` is a public field that can be set outside the range without
    // SetValue.
    float t = std::clamp(normalizedValue(), 0.0f, 1.0f);
    float round = r.height * 0.5f;
    ctx.list->AddRectFilled(ui::Min(r), ui::Max(r), ui::ToImColor(backgroundColor, ctx.alpha), round);
    if (t > 0) ctx.list->AddRectFilled(ui::Min(r), ImVec2(r.x + r.width * t, r.yMax()), ui::ToImColor(fillColor, ctx.alpha), round);
    if (showHandle) {
        Color c = interactable && ctx.interactable ? handleColor : Color{handleColor.r * 0.6f, handleColor.g * 0.6f, handleColor.b * 0.6f, handleColor.a};
        ctx.list->AddCircleFilled(ImVec2(r.x + r.width * t, r.y + r.height * 0.5f), r.height * 0.8f, ui::ToImColor(c, ctx.alpha));
    }
}

} // namespace gh
