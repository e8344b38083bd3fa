// JSON from outside the game (answers of the online services, stored records):
// parsed without exceptions, and refused as a whole when it nests deeper than
// its kind of document ever does.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace gh::net {

// The document, or a discarded value when the text is not JSON or nests deeper than maxDepth.
nlohmann::json ParseBoundedJson(const std::string& text, int maxDepth);

} // namespace gh::net
