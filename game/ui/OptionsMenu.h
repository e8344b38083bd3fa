// The options screen, shared by the pause menu and the main menu: brightness
// (with its calibration picture), field of view, invert look, captions,
// subtitles, the colour symbols, look sensitivity and the confirmations on one page,
// the bindings of every action (two keys or mouse buttons and a gamepad button each)
// on another, the sound's volumes and headphones on a third, the window, sync, frame cap
// and caption box on a fourth. Every
// change applies at once and is saved (OptionsManager). The component builds
// its controls under its own object when it wakes, so a scene only places it.
#pragma once

#include <string>
#include <vector>

#include "engine/input/InputBindings.h"
#include "engine/scene/Fields.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/core/OptionsManager.h"

namespace game {

class OptionsMenu : public gh::Component {
public:
    enum Page { General = 0, Controls = 1, Calibration = 2, Sound = 3, Display = 4 };
    static constexpr int kPages = 5;
    // Slots of a binding row, as the binding buttons pass them: action * kSlots + slot.
    static constexpr int kSlots = gh::kKeysPerAction + 1; // the keys, then the pad button

    void Awake();
    void OnEnable();
    void OnDisable();
    void Update();

    // Bound to the screen's own controls (and to the menus' Options buttons).
    void Open();
    void Close();
    bool isOpen() const;
    void ShowPage(int page);
    void SetBrightness(float b);
    void SetFieldOfView(float degrees);
    void SetInvertLook(bool on);
    void SetCaptions(bool on);
    void SetSubtitles(bool on);
    void SetColourSymbols(bool on);
    // The General page's look and leave settings.
    void SetMouseSensitivity(float s);
    void SetStickSensitivity(float s);
    void SetConfirmLeave(bool on);
    // The Display page: applied to the window at once.
    void SetFullscreen(bool on);
    void NextWindowSize(); // the next size the display offers (wrapping round)
    void SetVSync(bool on);
    void NextFrameCap();   // 30, 60, 120, 144, 240, no cap, and round again
    void SetCaptionSize(float scale);
    void SetCaptionBackground(float opacity);
    // What the Display page's buttons read ("1280 × 720", "60 FPS", "None").
    static std::string WindowSizeLabel(const PlayerOptions& o);
    static std::string FrameCapLabel(int cap);
    // The next language of the tables (wrapping round), shown at once and kept.
    void NextLanguage();
    // A language's own name for itself ("Русский"), from the list of languages.
    static std::string LanguageName(const std::string& code);
    // The Sound page: the volumes (0..1 of a slider's travel) and headphones (HRTF).
    void SetMasterVolume(float v);
    void SetMusicVolume(float v);
    void SetEffectsVolume(float v);
    void SetHeadphones(bool on);
    void RestoreDefaults();
    // Waits for the control to put on a binding slot (action * kSlots + slot).
    void Rebind(int code);
    // Escape while the screen is open: ends a wait for a control, leaves the calibration,
    // or closes the screen. False when the screen was not open.
    bool Back();

    int page() const { return m_page; }
    bool waitingForControl() const { return m_waiting >= 0; }
    const std::string& status() const { return m_statusText; }
    // What a binding slot's button reads ("F", "Left mouse", "RT", "—").
    std::string SlotLabel(size_t action, int slot) const;
    static std::string KeyLabel(gh::KeyCode k);
    static std::string PadLabel(gh::GamepadButton b);
    // The calibration symbol's grey, as it shows at a brightness (its background stays black).
    static float CalibrationSymbolValue(float brightness);

    // Where no pause menu owns the menu key (the main menu), the screen backs out on it itself.
    bool handleMenuKey = false;

    static void Fields(auto& f) { f("handleMenuKey", &OptionsMenu::handleMenuKey); }
    static void Methods(auto& m)
    {
        m("Open", &OptionsMenu::Open);
        m("Close", &OptionsMenu::Close);
        m("ShowPage", &OptionsMenu::ShowPage);
        m("NextLanguage", &OptionsMenu::NextLanguage);
        m("SetBrightness", &OptionsMenu::SetBrightness);
        m("SetFieldOfView", &OptionsMenu::SetFieldOfView);
        m("SetInvertLook", &OptionsMenu::SetInvertLook);
        m("SetCaptions", &OptionsMenu::SetCaptions);
        m("SetSubtitles", &OptionsMenu::SetSubtitles);
        m("SetColourSymbols", &OptionsMenu::SetColourSymbols);
        m("SetMasterVolume", &OptionsMenu::SetMasterVolume);
        m("SetMusicVolume", &OptionsMenu::SetMusicVolume);
        m("SetEffectsVolume", &OptionsMenu::SetEffectsVolume);
        m("SetHeadphones", &OptionsMenu::SetHeadphones);
        m("SetMouseSensitivity", &OptionsMenu::SetMouseSensitivity);
        m("SetStickSensitivity", &OptionsMenu::SetStickSensitivity);
        m("SetConfirmLeave", &OptionsMenu::SetConfirmLeave);
        m("SetFullscreen", &OptionsMenu::SetFullscreen);
        m("NextWindowSize", &OptionsMenu::NextWindowSize);
        m("SetVSync", &OptionsMenu::SetVSync);
        m("NextFrameCap", &OptionsMenu::NextFrameCap);
        m("SetCaptionSize", &OptionsMenu::SetCaptionSize);
        m("SetCaptionBackground", &OptionsMenu::SetCaptionBackground);
        m("RestoreDefaults", &OptionsMenu::RestoreDefaults);
        m("Rebind", &OptionsMenu::Rebind);
    }

private:
    struct Row {
        gh::Ref<gh::Text> label;
        gh::Ref<gh::Text> slots[kSlots];
    };
    void build();
    void refresh();
    void refreshBindings();
    void finishWait(const gh::CapturedControl& c);
    void setStatus(const std::string& text, bool warning);
    void changed();
    void setFlag(bool PlayerOptions::*flag, bool on);
    void setVolume(float PlayerOptions::*volume, float v);
    void buildSound(gh::Transform& root, gh::GameObject& self);
    void refreshSound();

    bool m_built = false;
    int m_page = General;
    int m_waiting = -1; // the slot waiting for a control, or -1
    uint64_t m_bindingsVersion = 0;
    std::string m_statusText;
    gh::Ref<gh::GameObject> m_pages[kPages];
    gh::Ref<gh::Image> m_tabs[kPages]; // the page buttons; the open page's is lit (none for the calibration)
    gh::Ref<gh::Slider> m_volumes[3];  // master, music, effects
    gh::Ref<gh::Text> m_volumeValues[3];
    gh::Ref<gh::Toggle> m_headphones;
    gh::Ref<gh::Slider> m_brightness, m_calibrationSlider, m_fov;
    gh::Ref<gh::Text> m_fovValue, m_brightnessValue, m_status;
    gh::Ref<gh::Toggle> m_invert, m_captions, m_subtitles, m_symbols;
    gh::Ref<gh::Slider> m_mouse, m_stick, m_captionSize, m_captionBack;
    gh::Ref<gh::Text> m_mouseValue, m_stickValue, m_captionSizeValue, m_captionBackValue, m_windowSize, m_frameCap;
    gh::Ref<gh::Toggle> m_confirmLeave, m_fullscreen, m_vSync;
    gh::Ref<gh::Image> m_calibrationSymbol[2], m_calibrationBright;
    gh::Ref<gh::GameObject> m_waitOverlay;
    gh::Ref<gh::Text> m_waitText;
    gh::Ref<gh::Text> m_language;     // the language button's words: the language's own name
    uint64_t m_languageVersion = 0;   // the Strings version the code's texts were written in
    std::vector<Row> m_rows;
    int m_flashRow = -1;
    double m_flashUntil = 0;
};

} // namespace game
