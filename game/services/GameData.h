// The monetization record: which network serves each ad kind, whether ads are
// removed, and whether only the second network may be asked. One shared
// record, an asset of the project (assets/data/GameData.json): the ad facade
// and the persistence manager hold the same one. Stored under the preferences
// key "GameData" and delivered by the remote configuration as JSON text.
#pragma once

#include <optional>
#include <string>

#include "engine/scene/Fields.h"
#include "game/core/Names.h"

namespace game {

struct GameData {
    bool RemoveAds = false;       // no banner, medium rectangle or interstitial; rewarded ads still show
    bool UpdatePending = false;   // only the second network serves; no medium rectangle
    std::string BannerData = networks::Kestro;
    std::string InterstitialData = networks::Kestro;
    std::string RewardedData = networks::Kestro;
    std::string MrecData = networks::Kestro; // "Kestro" enables the medium rectangle; anything else disables it

    bool CanShowAds() const { return !RemoveAds; }

    // The six members, in the order of Fields().
    std::string ToJson() const;
    // A fresh record with the members the text has; absent members keep their defaults and
    // unknown ones are ignored. Empty text, text that is not a JSON object, or a member of the
    // wrong type gives no record (and `error` says why; empty for empty text).
    static std::optional<GameData> FromJson(const std::string& text, std::string* error = nullptr);

    // The one list of the record's members: its JSON text is written and read from it.
    static void Fields(auto&& f)
    {
        f("RemoveAds", &GameData::RemoveAds);
        f("UpdatePending", &GameData::UpdatePending);
        f("BannerData", &GameData::BannerData);
        f("InterstitialData", &GameData::InterstitialData);
        f("RewardedData", &GameData::RewardedData);
        f("MrecData", &GameData::MrecData);
    }
};

// Loads "data/<name>.json" records through the asset cache, so every holder of one name shares it.
void RegisterGameDataLoader();

} // namespace game
