// Parsing with a depth limit.
#include "BoundedJson.h"

namespace gh::net {

// Parses text through a callback that watches the nesting depth, and answers bad JSON, excess
// depth and exceptions alike with a discarded value.
nlohmann::json ParseBoundedJson(const std::string& text, int maxDepth)
{
    bool tooDeep = false;
    auto watch = [&](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
        if (depth > maxDepth) tooDeep = true;
        return !tooDeep;
    };
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(text, watch, false);
    } catch (...) {
        return nlohmann::json::value_t::discarded;
    }
    // A callback returning false only drops values while parsing goes on, so without this check a
    // document cut short would pass as whole.
    if (tooDeep) return nlohmann::json::value_t::discarded;
    return j;
}

} // namespace gh::net
