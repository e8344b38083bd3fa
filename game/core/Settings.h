// The settings controls of the menu: quality and difficulty lists, the
// difficulty's description and the version label. Each change is written to
// the settings record and saved at once; a difficulty level expands into the
// six values the enemy, the cameras and the fog read when the game starts.
#pragma once

#include <string>

#include "engine/scene/Fields.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Text.h"

namespace game {

class Settings : public gh::Component {
public:
    gh::Ref<gh::Dropdown> qualityDropDown;
    gh::Ref<gh::Dropdown> difficultyDropDown;
    gh::Ref<gh::Text> difficultyMessage;
    gh::Ref<gh::WorldText> gameVersion;
    // The game scene carries a Settings without lists, so that a game started straight into
    // it (without the menu) runs at the stored quality level and frame pacing too; it leaves
    // the stored difficulty values as they are.
    bool applyDifficulty = true;

    void Start();
    void SetQuality(int qualityIndex);
    void SetDifficulty(int difficultyIndex);

    // The description of a level; empty outside 0..4.
    static std::string GetDifficultMessage(int index); // in the current language
    // The language tables' key of a quality level's name: "Very Low" -> "quality.very_low".
    static std::string QualityKey(const std::string& levelName);

    static void Fields(auto& f)
    {
        f("qualityDropDown", &Settings::qualityDropDown);
        f("difficultyDropDown", &Settings::difficultyDropDown);
        f("difficultyMessage", &Settings::difficultyMessage);
        f("gameVersion", &Settings::gameVersion);
        f("applyDifficulty", &Settings::applyDifficulty);
    }
    static void Methods(auto& m)
    {
        m("SetQuality", &Settings::SetQuality);
        m("SetDifficulty", &Settings::SetDifficulty);
    }

private:
    void PlatformQuality();
    void LoadQuality();
    void LoadDifficulty();
    void SetDifficultyValues(bool cameraWork, bool enemyCanHear, bool enemyWalkSound, float enemyRunSpeed,
                             float sceneDarkness, bool disableEnemy);
};

} // namespace game
