// A drop-down list: a tap opens the options below it, a tap on an option
// chooses it and reports its index; a tap elsewhere closes the list.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiElement.h"

namespace gh {

class Dropdown : public Component, public UiElement, public PointerHandler {
public:
    std::vector<std::string> options;
    std::vector<std::string> optionKeys;    // keys of the language tables: `options` follows them and the language
    int value = 0;                          // index into options
    bool interactable = true;
    std::vector<MethodCall> onValueChanged; // each gets the new index
    Ref<Text> captionText;                  // shows the chosen option; none: the list draws its own caption
    float fontSize = 32;                    // canvas units, of the own caption and the options
    Color color{0.9f, 0.9f, 0.9f, 1};
    Color textColor{0.1f, 0.1f, 0.1f, 1};
    Color highlightColor{0.6f, 0.75f, 1, 1};

    // Chooses an option (clamped) and reports it when it changed.
    void SetValue(int index);
    void SetValueWithoutNotify(int index);
    // Puts the chosen option's text on the caption.
    void RefreshShownValue();
    void ClearOptions();
    void AddOptions(const std::vector<std::string>& more);
    // Takes the options' texts in the current language from optionKeys (nothing without keys).
    void Localize();
    void Awake() { Localize(); }

    bool expanded() const { return m_expanded; }
    void Show();
    void Hide() { m_expanded = false; }
    // The open list's rect below the control, and the option under a point (-1 for none).
    Rect ListRect() const;
    int OptionAt(Vec2 p) const;

    void DrawUi(const UiDrawContext& ctx) override;
    // The open list, drawn over everything else of the UI.
    void DrawList(ImDrawList* list) const;
    // The open list's ground: the control's colour made opaque, so nothing under the list shows
    // through its words (a see-through control still fades with its group).
    Color ListColor() const { return {color.r, color.g, color.b, 1}; }
    bool BlocksPointer() const override { return true; }
    bool IsInteractable() const override { return interactable; }
    void OnPointerClick(const PointerEventData&) override;
    // Keys and pad: left and right step through the options with the list closed; submit
    // opens the list on the chosen option, up and down walk it, and submit again chooses.
    bool IsSelectable() const override { return interactable && !options.empty(); }
    bool OnNavigateSideways(int direction) override;
    bool OnNavigateVertically(int direction) override;
    void OnSubmit() override;
    void OnDisable() { m_expanded = false; }
    int highlighted() const { return m_highlight; } // the option the keys stand on in the open list

    static void Fields(auto& f)
    {
        f("options", &Dropdown::options);
        f("optionKeys", &Dropdown::optionKeys);
        f("value", &Dropdown::value);
        f("interactable", &Dropdown::interactable);
        f("onValueChanged", &Dropdown::onValueChanged);
        f("captionText", &Dropdown::captionText);
        f("fontSize", &Dropdown::fontSize);
        f("color", &Dropdown::color);
        f("textColor", &Dropdown::textColor);
        f("highlightColor", &Dropdown::highlightColor);
    }
    static void Methods(auto& m)
    {
        m("SetValue", &Dropdown::SetValue);
        m("RefreshShownValue", &Dropdown::RefreshShownValue);
    }

private:
    int clampIndex(int i) const;
    bool m_expanded = false;
    int m_highlight = 0;
    uint64_t m_language = 0; // the Strings version the options were taken at
    Rect m_rect;       // latest layout, pixels
    float m_scale = 1; // latest layout, pixels per unit
    float m_alpha = 1;
};

} // namespace gh
