// The audio mixer: named groups in a tree, each with a volume in decibels, and
// exposed parameters that set a group's volume by name (the pause menu's
// "mixerVolume"). A source routed to a group plays at the product of the gains
// from its group up to the root. Configured from assets/project.json, section "audio":
//   "audio": { "groups": [ {"name": "Master", "volume": 0},
//                          {"name": "Music", "parent": "Master"}, {"name": "SFX", "parent": "Master"} ],
//              "exposed": [ {"name": "mixerVolume", "group": "Master"} ] }
// Without the section: Master with children Music and SFX, and "mixerVolume" on Master.
// Beside its volume each group has a level, a plain gain factor that the game's mix
// moves from frame to frame (the music ducking under danger, a crossfade); it is
// 1 until set and does not touch the volume that the parameters set and read.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace gh {

class AudioMixer {
public:
    // Replaces the groups and parameters; bad entries are logged and skipped.
    static void Configure(const nlohmann::json& section);
    // Sets or reads an exposed parameter in decibels; false (and a warning) for an unknown name.
    static bool SetFloat(const std::string& parameter, float decibels);
    static bool GetFloat(const std::string& parameter, float& decibels);
    // Puts a parameter back to its group's configured volume.
    static bool ClearFloat(const std::string& parameter);
    static bool HasGroup(const std::string& group);
    // A group's level (0..1, see above); false (and a warning, once per name) for an unknown group.
    static bool SetLevel(const std::string& group, float gain);
    static float Level(const std::string& group); // 1 for an unknown group
    static void ResetLevels();                     // every level back to 1
    // The linear gain of a group with its parents; 1 for "" (a source routed to no group).
    static float GroupGain(const std::string& group);

    // 0 dB = 1; -80 dB and below = silence.
    static float DecibelsToGain(float decibels);
    static float GainToDecibels(float gain);
};

} // namespace gh
