// Reading, storing and taking over the monetization record.
#include "PersistentDataManager.h"

#include <tuple>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace game {

// Keeps one shared monetization record in step with two outside sources: the preferences and the
// server's text. Each source owns different members: the stored text supplies RemoveAds, the
// server's text the other five. Both are parsed into a separate record first, so unreadable text
// leaves the shared one as it was. Awake must register the instance before quitting can save,
// since only the registered instance stores the record.
gh::AssetRef<GameData> SharedGameData()
{
    gh::AssetRef<GameData> ref;
    ref.name = "GameData";
    if (auto r = gh::Assets::Load<GameData>(ref.name)) ref.asset = r.value();
    else {
        ref.asset = std::make_shared<GameData>();
        // Added under the same name, so later loads of it can find this record instead of making a
        // second one.
        gh::Assets::Add<GameData>(ref.name, ref.asset);
    }
    return ref;
}

void PersistentDataManager::Awake()
{
    if (!RegisterInstance()) return;
    // A record already set on the component is kept.
    if (!GData) GData = SharedGameData();
}

void PersistentDataManager::LoadLocalData()
{
    gh::Preferences& prefs = gh::Engine::Get().prefs();
    std::string text = prefs.GetString(kKey);
    std::string error;
    std::optional<GameData> stored = GameData::FromJson(text, &error);
    if (!stored && error.empty()) {
        gh::Log::Info("No GameData found! (Saving New Data)");
        return;
    }
    if (!stored) {
        // Keep what was there where it can be recovered; the record keeps its starting values.
        prefs.SetString(std::string(kKey) + ".damaged", text);
        gh::Log::Warning(std::string("Stored GameData cannot be read (") + error + "); kept under \"" + kKey +
                         ".damaged\", the starting values stand");
        return;
    }
    gh::Log::Info("GameData Loaded From PlayerPrefs");
    if (!GData) GData = SharedGameData();
    // Only this member is taken: stored {"RemoveAds":true,"BannerData":"Ostrel"} turns ads off but
    // leaves BannerData alone. Stored text without RemoveAds parses to the default false, which is
    // copied too.
    GData->RemoveAds = stored->RemoveAds;
}

void PersistentDataManager::SaveData()
{
    // Without a record nothing is written, so the text stored earlier stays.
    if (!GData) return;
    gh::Preferences& prefs = gh::Engine::Get().prefs();
    prefs.SetString(kKey, GData->ToJson());
    gh::Log::Info("GameData Saved To PlayerPrefs\n" + prefs.GetString(kKey));
}

void PersistentDataManager::OnApplicationQuit()
{
    // A duplicate manager must not write its own record over the one in use.
    if (m_instance.get() != this) return;
    try {
        SaveData();
    } catch (...) {
        // Quitting goes on whatever happens here.
    }
}

// Takes over the server's values once the whole text has parsed. An unknown network name is only
// warned about and still copied.
void PersistentDataManager::LoadDataFromServer(const std::string& dataInJsonFormat)
{
    std::string error;
    std::optional<GameData> remote = GameData::FromJson(dataInJsonFormat, &error);
    if (!remote && error.empty()) {
        gh::Log::Error("Data From Server Is Null...");
        return;
    }
    if (!remote) {
        gh::Log::Warning("GameData from the server cannot be read (" + gh::Printable(error) + "); the record is unchanged");
        return;
    }
    // The server's text on one line of its own: it cannot write a line that reads as the game's.
    gh::Log::Info("GameData Loaded From Server:\n" + gh::Printable(dataInJsonFormat));
    // Names are compared exactly: say so when one will route nothing.
    for (auto [field, value, kind] : {std::tuple{"BannerData", &remote->BannerData, "banner"},
                                      std::tuple{"InterstitialData", &remote->InterstitialData, "interstitial"},
                                      std::tuple{"RewardedData", &remote->RewardedData, "rewarded ad"}})
        if (*value != networks::Kestro && *value != networks::Ostrel)
            gh::Log::Warning(std::string("GameData from the server: ") + field + " \"" + gh::Printable(*value) +
                             "\" names no network (\"Kestro\" or \"Ostrel\"); no " + kind + " will be shown");
    if (!GData) GData = SharedGameData();
    // RemoveAds is left out, so a delivery cannot change it. A member absent from the text arrives
    // as its default, not as the current value: {"BannerData":"Ostrel"} alone also sets
    // InterstitialData back to Kestro and UpdatePending to false.
    GData->UpdatePending = remote->UpdatePending;
    GData->BannerData = remote->BannerData;
    GData->InterstitialData = remote->InterstitialData;
    GData->RewardedData = remote->RewardedData;
    GData->MrecData = remote->MrecData;
}

} // namespace game
