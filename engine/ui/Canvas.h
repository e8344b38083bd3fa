// Screen-space layout: a canvas scaled from its reference resolution, the
// rectangle layout of the UI objects below it, and canvas groups that fade
// and lock whole branches of the UI.
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/UiTypes.h"

namespace gh {

enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };
template <> struct EnumNames<CanvasScaleMode> {
    static constexpr const char* names[] = {"ConstantPixelSize", "ScaleWithScreenSize"};
};

// The root of a screen UI. Its children are laid out in canvas units, which
// scale to the screen from the reference resolution.
class Canvas : public Component {
public:
    CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    Vec2 referenceResolution{1920, 1080}; // canvas units of the full screen
    float matchWidthOrHeight = 0.5f;     // 0 follows the width, 1 the height
    float scaleFactor = 1;               // screen pixels per unit with ConstantPixelSize
    int sortingOrder = 0;                // higher canvases draw on top and take the pointer first

    // Screen pixels per canvas unit on a screen of this size.
    float ScaleFor(float screenWidth, float screenHeight) const;

    static void Fields(auto& f)
    {
        f("scaleMode", &Canvas::scaleMode);
        f("referenceResolution", &Canvas::referenceResolution);
        f("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
        f("scaleFactor", &Canvas::scaleFactor);
        f("sortingOrder", &Canvas::sortingOrder);
    }
};

// Where a UI object sits inside its parent's rect: anchors are fractions of the
// parent (x right, y down, (0,0) the top-left corner), the pivot a fraction of
// the object's own rect; position and size are in canvas units. The object's
// local scale scales the rect about the pivot, and its children with it.
class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0}; // the pivot's offset from its anchor point, canvas units
    Vec2 sizeDelta{100, 100};    // size beyond the anchors' span, canvas units

    // The rect inside a parent rect (pixels) at `scale` pixels per unit, before local scale.
    Rect Compute(const Rect& parent, Vec2 scale) const;
    // The rect of the latest UI pass, in screen pixels.
    Rect screenRect() const { return m_screenRect; }

    static void Fields(auto& f)
    {
        f("anchorMin", &RectTransform::anchorMin);
        f("anchorMax", &RectTransform::anchorMax);
        f("pivot", &RectTransform::pivot);
        f("anchoredPosition", &RectTransform::anchoredPosition);
        f("sizeDelta", &RectTransform::sizeDelta);
    }

private:
    friend class UiSystem;
    Rect m_screenRect;
};

// Fades and locks a branch: alpha multiplies down the hierarchy; with
// interactable false the controls below ignore presses; with blocksRaycasts
// false presses pass through to whatever lies behind.
class CanvasGroup : public Component {
public:
    float alpha = 1;               // 0..1
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    static void Fields(auto& f)
    {
        f("alpha", &CanvasGroup::alpha);
        f("interactable", &CanvasGroup::interactable);
        f("blocksRaycasts", &CanvasGroup::blocksRaycasts);
        f("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
    }
};

} // namespace gh
