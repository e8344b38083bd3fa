// The record's JSON form and its asset loader.
#include "GameData.h"

#include <fstream>
#include <memory>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/net/BoundedJson.h"
#include "engine/scene/Assets.h"

namespace game {

namespace {
// Converts the record to JSON text and back, and loads it as an asset. FromJson checks size, then
// syntax, then each member's type, and gives a record only if all pass. The loader answers every
// failure with a default record, so its callers need no error path.
constexpr size_t kMaxText = 16 * 1024;
constexpr int kMaxDepth = 2; // the record, and nothing nested in it
} // namespace

// The ordered type keeps insertion order, where plain json would sort the keys and put BannerData
// first. The strings must be valid UTF-8, or dump throws.
std::string GameData::ToJson() const
{
    nlohmann::ordered_json j;
    j["RemoveAds"] = RemoveAds;
    j["UpdatePending"] = UpdatePending;
    j["BannerData"] = BannerData;
    j["InterstitialData"] = InterstitialData;
    j["RewardedData"] = RewardedData;
    j["MrecData"] = MrecData;
    return j.dump();
}

std::optional<GameData> GameData::FromJson(const std::string& text, std::string* error)
{
    auto fail = [&](std::string why) -> std::optional<GameData> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    // Cleared first, so empty text returns with an empty error, which the loader reports as
    // "empty".
    if (error) error->clear();
    if (text.empty()) return std::nullopt;
    // Checked before parsing: 16384 bytes pass, 16385 do not.
    if (text.size() > kMaxText) return fail("the text is " + std::to_string(text.size()) + " bytes, more than a record can be");
    nlohmann::json j = gh::net::ParseBoundedJson(text, kMaxDepth);
    if (j.is_discarded()) return fail("not JSON");
    if (!j.is_object()) return fail(std::string("a JSON ") + j.type_name() + ", not an object");
    GameData d;
    // False means only a wrong type; an absent key is true and leaves the default. So
    // {"RemoveAds": 1} fails, while {} succeeds.
    auto flag = [&](const char* key, bool& out) {
        auto it = j.find(key);
        if (it == j.end()) return true;
        if (!it->is_boolean()) return false;
        out = it->get<bool>();
        return true;
    };
    auto name = [&](const char* key, std::string& out) {
        auto it = j.find(key);
        if (it == j.end()) return true;
        if (!it->is_string()) return false;
        out = it->get<std::string>();
        return true;
    };
    // Indexing j in the message inserts nothing, since a failed check means the key exists. A
    // partly filled d is dropped with the failure.
    for (auto [key, field] : {std::pair{"RemoveAds", &d.RemoveAds}, std::pair{"UpdatePending", &d.UpdatePending}})
        if (!flag(key, *field)) return fail(std::string(key) + " is a " + j[key].type_name() + ", not true or false");
    for (auto [key, field] : {std::pair{"BannerData", &d.BannerData}, std::pair{"InterstitialData", &d.InterstitialData},
                              std::pair{"RewardedData", &d.RewardedData}, std::pair{"MrecData", &d.MrecData}})
        if (!name(key, *field)) return fail(std::string(key) + " is a " + j[key].type_name() + ", not a string");
    return d;
}

void RegisterGameDataLoader()
{
    gh::Assets::RegisterLoader<GameData>([](const std::string& name) -> gh::Result<std::shared_ptr<GameData>> {
        std::string path = gh::Assets::FindFile("data", name, {".json"});
        if (path.empty()) {
            gh::Log::Warning("Record \"" + name + "\": no file data/" + name + ".json; starting from the defaults");
            return std::make_shared<GameData>();
        }
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        // A file that cannot be opened yields no text here and so ends up as an empty record file.
        ss << in.rdbuf();
        std::string error;
        auto d = GameData::FromJson(ss.str(), &error);
        if (!d) {
            gh::Log::Warning("Record " + path + " cannot be read (" + (error.empty() ? "empty" : error) + "); starting from the defaults");
            return std::make_shared<GameData>();
        }
        return std::make_shared<GameData>(*d);
    });
}

} // namespace game
