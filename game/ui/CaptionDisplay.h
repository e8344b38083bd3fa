// Captions and subtitles in a readable box at the bottom of the screen. Each
// frame it takes the captioned sounds the audio update heard start (a sound
// the player could not hear never arrives) and, when the player has captions
// on, shows them in brackets with the direction they came from; subtitles
// show the words of texts that are spoken or shown, when subtitles are on.
#pragma once

#include <optional>

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Fields.h"
#include "engine/ui/Text.h"

namespace game {

class CaptionDisplay : public gh::Component {
public:
    static inline gh::Ref<CaptionDisplay> Instance;

    gh::Ref<gh::Text> captionText;     // the box's text
    gh::Ref<gh::GameObject> captionBox; // shown only while there is something to read
    float holdSeconds = 3.5f;          // real seconds a line stays after its sound last started
    int maxLines = 3;

    void Awake() { Instance = this; }
    void Start()
    {
        refresh();
        followLookOption();
    }
    void Update();

    // The words of a spoken or shown text, for `seconds` (shown when subtitles are on).
    void ShowSubtitle(const std::string& text, float seconds = 4);
    // "ahead", "behind", "to the left" ... from a direction in the listener's space.
    static std::string DirectionWords(gh::Vec3 direction);
    // The lines on screen now, newest last.
    std::vector<std::string> lines() const;

    static void Fields(auto& f)
    {
        f("captionText", &CaptionDisplay::captionText);
        f("captionBox", &CaptionDisplay::captionBox);
        f("holdSeconds", &CaptionDisplay::holdSeconds);
        f("maxLines", &CaptionDisplay::maxLines);
    }

private:
    struct Line {
        std::string text;
        double until = 0; // real time
        std::string key;  // what it is about (a sound's words, without where it comes from)
    };
    // A line with the key of one shown replaces it.
    void add(const std::string& text, float seconds, const std::string& key);
    void refresh();
    void keepClearOfBanners();
    // The player's caption size and background, applied when they change.
    void followLookOption();

    std::vector<Line> m_lines;
    std::string m_shown;
    bool m_boxShown = true;
    std::optional<float> m_boxY; // the box's own place, before a banner lifted it
    struct Base {
        float fontSize = 0;
        gh::Vec2 box;
    };
    std::optional<Base> m_base; // the scene's text size and box size, at a caption size of 1
    float m_appliedSize = -1, m_appliedBackground = -1;
};

} // namespace game
