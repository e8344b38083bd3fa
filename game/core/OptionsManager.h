// The player's own options beyond the settings record: brightness, invert look,
// field of view, captions and subtitles (with their size and background), the colour
// symbols of the padlock's keys, the sound's volumes and headphones, the language, the display
// (full screen, window size, vertical sync, frame cap), look sensitivity, confirmations, and the
// key and button bindings. Kept as JSON under a preferences key of
// their own ("PlayerOptions"; the settings record under "NewDataKey" is not
// touched), applied at once and saved on every change.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/core/Singleton.h"

namespace game {

struct PlayerOptions {
    static constexpr float kMinFieldOfView = 50, kMaxFieldOfView = 100; // degrees, vertical

    float brightness = 1;       // 0.5..2: colours show as c ^ (1 / brightness); the fog is separate
    bool invertLook = false;    // pushing the look up turns the view down
    float fieldOfView = 0;      // degrees at rest, 50..100; 0 keeps the scene camera's own. The run's kick adds to it
    bool captions = false;      // captions for the sounds that carry meaning
    bool subtitles = false;     // the shown texts repeated in the caption box
    bool colourSymbols = true;  // a shape on each coloured key and on the padlock
    std::string language;       // a language table's code ("ru", "pt-BR"); empty: the system's language

    // Sound: the volumes of everything, of the music and of the effects, 0..1 (a slider's
    // travel; the gain is its square, so half way is 12 dB down), set on the mixer's
    // "mixerVolume", "musicVolume" and "effectsVolume"; and binaural sound for headphones.
    float masterVolume = 1;
    float musicVolume = 1;
    float effectsVolume = 1;
    bool headphones = false;

    // A volume's travel as decibels on the mixer, and back.
    static float VolumeToDecibels(float v);
    static float DecibelsToVolume(float db);
    // The display. A new player gets the frame pacing the game always had: 60 frames a second, no sync.
    bool fullscreen = false;    // desktop-sized full screen
    int windowWidth = 0;        // the window's size in screen units; 0: the size it opened at
    int windowHeight = 0;
    bool vSync = false;         // frames wait for the display's refresh
    int frameCap = 60;          // frames a second when not synced, one of kFrameCaps; 0: no cap
    // The caption box.
    float captionSize = 1;          // kMinCaptionSize..kMaxCaptionSize times the box's own text size
    float captionBackground = 0.72f; // 0..1, the opacity of the box behind captions and subtitles
    // Look sensitivity, kept across games (the pause menu's slider writes the mouse's).
    float mouseSensitivity = 0; // degrees per look-axis unit, 0.5..6; 0 keeps the scene's own
    float stickSensitivity = 1; // times the pad's look rate, 0.25..3
    // The pause menu asks before Retry and Main Menu throw the game away.
    bool confirmLeave = true;

    static constexpr int kFrameCaps[] = {0, 30, 60, 120, 144, 240};
    static constexpr float kMinCaptionSize = 0.75f, kMaxCaptionSize = 1.75f;
    static constexpr float kMinMouseSensitivity = 0.5f, kMaxMouseSensitivity = 6;
    static constexpr float kMinStickSensitivity = 0.25f, kMaxStickSensitivity = 3;
    static constexpr int kMinWindowWidth = 640, kMinWindowHeight = 360, kMaxWindowSide = 16384;

    bool operator==(const PlayerOptions&) const = default;
};

class OptionsManager : public Singleton<OptionsManager> {
public:
    static constexpr const char* kKey = "PlayerOptions";

    PlayerOptions options;

    void Awake();
    void OnInstanceFound() { if (!m_loaded) Load(); }

    // The current options; defaults when no engine runs (plain tests).
    static const PlayerOptions& Current();

    // Reads the stored options and bindings and applies them. A value that cannot be used
    // falls back to its default with a warning, the rest are kept; unreadable text is
    // kept under "PlayerOptions.damaged" and replaced.
    void Load();
    // Writes the options and the bindings under the key.
    void Save();
    // Puts the options into effect now: brightness, the player's field of view, the language,
    // the display, the pad's look rate.
    void Apply();
    // The display's part of Apply: full screen and the window's size when they changed since
    // they were last applied (a window opened full screen from the command line stays so until
    // the player chooses), vertical sync and the frame cap always.
    void ApplyDisplay();
    // Apply, then Save: what every change in the options menu does.
    void Changed();
    void RestoreDefaults(); // options and bindings

    // The language the texts are shown in: the chosen one, else the system's first with a table.
    static std::string LanguageFor(const PlayerOptions& o);

    static std::string Serialize(const PlayerOptions& o, const nlohmann::json& bindings);
    // Fills `o` and `bindings` (null when none are stored) from text; false when the text is not
    // an options object at all. Problems with single values are listed and their defaults kept.
    static bool Deserialize(const std::string& text, PlayerOptions& o, nlohmann::json& bindings,
                            std::vector<std::string>& problems);

    static void Fields(auto&) {}

private:
    bool m_loaded = false;
    // The sound as last put into effect: a change elsewhere in the options leaves the mixer
    // alone (the pause menu's slider may have moved it since).
    float m_applied[3] = {-1, -1, -1};
    int m_appliedHeadphones = -1;
    // What ApplyDisplay last put on the window: at first what every window opens with.
    bool m_appliedFullscreen = false;
    int m_appliedWidth = 0, m_appliedHeight = 0;
};

} // namespace game
