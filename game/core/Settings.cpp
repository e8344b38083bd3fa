// Difficulty rows, their messages, and applying the stored levels.
#include "Settings.h"

#include <cctype>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/platform/QualitySettings.h"
#include "engine/ui/Strings.h"
#include "game/core/OptionsManager.h"
#include "game/core/SaveManager.h"

namespace game {

namespace {
struct DifficultyRow {
    bool cameraWork, enemyCanHear, enemyWalkSound;
    float enemyRunSpeed, sceneDarkness;
    bool disableEnemy;
};
constexpr int kLevels = 5;
constexpr DifficultyRow kRows[kLevels] = {
    {false, false, true, 1.0f, 13, true},
    {false, false, true, 0.5f, 13, false},
    {false, true, true, 0.7f, 11, false},
    {true, true, true, 1.1f, 9, false},
    {true, true, false, 1.5f, 7, false},
};
// A list shows no entry (rather than its nearest one) for a stored index it does not have;
// choosing any entry then reports it.
void ShowNoEntry(gh::Dropdown& list)
{
    list.value = -1;
    list.RefreshShownValue();
}

// The pointer is borrowed from the store's shared record, so callers fetch it anew for each use
// and check it for null.
PlayerData* Record()
{
    SaveManager* s = SaveManager::Instance();
    return s ? s->playerData.get() : nullptr;
}
void SaveRecord()
{
    if (SaveManager* s = SaveManager::Instance()) s->Save();
}
} // namespace

void Settings::Start()
{
    if (gameVersion) gameVersion->SetText(gh::Strings::Format("menu.version", {{"version", gh::Application::version()}}));
    PlatformQuality();
    LoadQuality();
    if (applyDifficulty) LoadDifficulty();
}

void Settings::PlatformQuality()
{
    gh::Application::targetFrameRate = 60;
    gh::QualitySettings::vSyncCount = 0;
    gh::Time::setFixedDeltaTime(0.02f);
    // Those are a new player's; the player's own sync and frame cap, where chosen, hold over them.
    // (Looked up, not made: a scene without the player's options keeps the pacing above.)
    if (gh::Engine* e = gh::Engine::Current())
        if (OptionsManager* o = e->FindObjectOfType<OptionsManager>()) o->ApplyDisplay();
}

void Settings::LoadQuality()
{
    PlayerData* r = Record();
    if (!r) return;
    int index = r->qualityIndex;
    int levels = int(gh::QualitySettings::names().size());
    if (qualityDropDown && qualityDropDown->options.empty()) {
        // The levels' names are the project's; their words are the language tables' ("Very Low": "quality.very_low").
        for (const std::string& name : gh::QualitySettings::names()) qualityDropDown->optionKeys.push_back(QualityKey(name));
        qualityDropDown->Localize();
    }
    if (index < 0 || index >= levels) {
        // The list would show (and report) its nearest entry: the stored index goes to the engine as it is.
        gh::Log::Warning(gh::Str("Stored quality level ", index, " is not one of the ", levels, " levels"));
        if (qualityDropDown) ShowNoEntry(*qualityDropDown);
    } else if (qualityDropDown) {
        qualityDropDown->SetValue(index);
    }
    SetQuality(index);
}

void Settings::LoadDifficulty()
{
    PlayerData* r = Record();
    if (!r) return;
    int index = r->difficultyIndex;
    if (index < 0 || index >= kLevels) {
        // No level applies: the six stored values stay, the description stays empty.
        gh::Log::Warning(gh::Str("Stored difficulty level ", index, " is not one of 0 to ", kLevels - 1,
                                 "; no level is applied"));
        if (difficultyDropDown) ShowNoEntry(*difficultyDropDown);
    } else if (difficultyDropDown) {
        difficultyDropDown->SetValue(index);
    }
    SetDifficulty(index);
}

void Settings::SetQuality(int qualityIndex)
{
    gh::QualitySettings::SetQualityLevel(qualityIndex, true);
    if (PlayerData* r = Record()) {
        r->qualityIndex = qualityIndex;
        SaveRecord();
    }
}

void Settings::SetDifficulty(int difficultyIndex)
{
    if (difficultyIndex >= 0 && difficultyIndex < kLevels) {
        const DifficultyRow& row = kRows[difficultyIndex];
        SetDifficultyValues(row.cameraWork, row.enemyCanHear, row.enemyWalkSound, row.enemyRunSpeed, row.sceneDarkness,
                            row.disableEnemy);
    }
    if (gh::Text* t = difficultyMessage.get()) {
        // The description follows the language; a level that does not exist has none.
        bool known = difficultyIndex >= 0 && difficultyIndex < kLevels;
        t->SetKey(known ? gh::Str("difficulty.", difficultyIndex, ".text") : std::string());
        if (!known) t->SetText("");
    }
    if (PlayerData* r = Record()) {
        r->difficultyIndex = difficultyIndex;
        SaveRecord();
    }
}

void Settings::SetDifficultyValues(bool cameraWork, bool enemyCanHear, bool enemyWalkSound, float enemyRunSpeed,
                                   float sceneDarkness, bool disableEnemy)
{
    PlayerData* r = Record();
    if (!r) return;
    r->cameraWillWork = cameraWork;
    r->enemyCanHear = enemyCanHear;
    r->enemyWalkSound = enemyWalkSound;
    r->enemySpeedModifier = enemyRunSpeed;
    r->sceneDarkness = sceneDarkness;
    r->disableEnemy = disableEnemy;
    SaveRecord();
}

std::string Settings::QualityKey(const std::string& levelName)
{
    std::string key = "quality.";
    for (char c : levelName) key += c == ' ' ? '_' : char(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

std::string Settings::GetDifficultMessage(int index)
{
    if (index >= 0 && index < kLevels) return gh::Strings::Get(gh::Str("difficulty.", index, ".text"));
    return {};
}

} // namespace game
