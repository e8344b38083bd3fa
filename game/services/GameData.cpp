// The record's JSON form and its asset loader, both from the one field list (GameData::Fields).
#include "GameData.h"

#include <memory>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/scene/Assets.h"

namespace game {

namespace {
// Converts the record to and from JSON text and loads it as an asset. Both directions walk
// GameData::Fields, so a member listed there is written and read without further code here.
// FromJson refuses bad text as a whole and gives the reason, while the loader answers each failure
// with a warning and a record of defaults. The text limit is inclusive: 16384 bytes pass, 16385 do
// not.
constexpr size_t kMaxText = 16 * 1024;
constexpr int kMaxDepth = 2; // the record, and one level in it (an unknown member may be a list)
} // namespace

// The ordered JSON type keeps insertion order, so the text follows Fields(). Since dump() throws
// on a string that is not valid UTF-8, a caller that must not fail has to catch.
std::string GameData::ToJson() const
{
    nlohmann::ordered_json j;
    Fields([&](const char* key, auto member) { j[key] = this->*member; });
    return j.dump();
}

std::optional<GameData> GameData::FromJson(const std::string& text, std::string* error)
{
    auto fail = [&](std::string why) -> std::optional<GameData> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    // Cleared first, because no record with an empty error is how callers tell empty text from
    // damaged text.
    if (error) error->clear();
    if (text.empty()) return std::nullopt;
    if (text.size() > kMaxText) return fail("the text is " + std::to_string(text.size()) + " bytes, more than a record can be");
    auto parsed = gh::ParseJson(text, "GameData", kMaxDepth);
    if (!parsed) return fail("not JSON");
    const nlohmann::json& j = parsed.value();
    if (!j.is_object()) return fail(std::string("a JSON ") + j.type_name() + ", not an object");
    GameData d;
    std::string wrong; // the first member of the wrong type, said as the reader sees it
    // Fills the local record member by member. The first mismatch in Fields() order stops further
    // reads, and the half-filled record is dropped: {"RemoveAds":1} gives "RemoveAds is a number,
    // not true or false".
    Fields([&](const char* key, auto member) {
        using T = std::remove_reference_t<decltype(d.*member)>;
        auto it = j.find(key);
        if (!wrong.empty() || it == j.end()) return;
        if constexpr (std::is_same_v<T, bool>) {
            if (it->is_boolean()) d.*member = it->template get<bool>();
            else wrong = std::string(key) + " is a " + it->type_name() + ", not true or false";
        } else {
            // A member of another type stops the build here until it gets a reading branch of its
            // own.
            static_assert(std::is_same_v<T, std::string>, "a GameData member is a flag or a name");
            if (it->is_string()) d.*member = it->template get<std::string>();
            else wrong = std::string(key) + " is a " + it->type_name() + ", not a string";
        }
    });
    if (!wrong.empty()) return fail(wrong);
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
        auto text = gh::ReadTextFile(path);
        if (!text) {
            gh::Log::Warning("Record " + path + " cannot be read (" + text.error() + "); starting from the defaults");
            return std::make_shared<GameData>();
        }
        std::string error;
        auto d = GameData::FromJson(text.value(), &error);
        if (!d) {
            // An empty error here means the file had no text at all.
            gh::Log::Warning("Record " + path + " cannot be read (" + (error.empty() ? "empty" : error) + "); starting from the defaults");
            return std::make_shared<GameData>();
        }
        return std::make_shared<GameData>(*d);
    });
}

} // namespace game
