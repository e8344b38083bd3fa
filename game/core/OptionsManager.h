// The player's own options beyond the settings record: brightness, invert look,
// field of view, captions, subtitles, the colour symbols of the padlock's keys,
// the sound's volumes and headphones, the language and the key and button bindings. Kept as JSON under a preferences key of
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
    // Puts the options into effect now: brightness, the player's field of view, the language.
    void Apply();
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
};

} // namespace game
