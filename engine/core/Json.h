// Reading JSON that comes from outside the code: scenes, templates, materials,
// animations, animators, the project file, preferences and remote values. One
// parser for all of them, with one nesting limit and one size limit, that never
// throws: every nlohmann error comes back as a message naming the source.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/Result.h"

namespace gh {

// Arrays and objects nested deeper than this are refused, so that nothing that
// walks a document recursively (copies, field readers, dumps) can run out of stack.
constexpr int kMaxJsonDepth = 96;
// Files larger than this are refused before they are parsed.
constexpr size_t kMaxJsonFileBytes = size_t(64) << 20;

// Parses text; `source` names it in the error ("assets/scenes/Game.json"). A document that nests
// arrays and objects deeper than maxDepth (at most kMaxJsonDepth) is refused as a whole: a kind of
// document that is never deep (a stored record, a server's answer) names its own smaller limit.
Result<nlohmann::json> ParseJson(std::string_view text, const std::string& source, int maxDepth = kMaxJsonDepth);

// Reads a whole regular file of at most maxBytes. Anything else (a missing file,
// a directory, a device, a pipe, a file that is too large) is an error that says why.
Result<std::string> ReadTextFile(const std::string& path, size_t maxBytes = kMaxJsonFileBytes);

// ReadTextFile, then ParseJson.
Result<nlohmann::json> ReadJsonFile(const std::string& path, size_t maxBytes = kMaxJsonFileBytes);

// A JSON number as an integer of type I, when it is a whole number that fits
// (nlohmann's own get<int>() wraps large integers and converts out-of-range
// floats without a check).
template <class I>
bool GetWhole(const nlohmann::json& j, I& v)
{
    using L = std::numeric_limits<I>;
    if (j.is_number_unsigned()) {
        uint64_t u = j.get<uint64_t>();
        if (!std::in_range<I>(u)) return false;
        v = I(u);
        return true;
    }
    if (j.is_number_integer()) {
        int64_t i = j.get<int64_t>();
        if (!std::in_range<I>(i)) return false;
        v = I(i);
        return true;
    }
    if (j.is_number_float()) {
        double d = j.get<double>();
        // [min, max + 1): both ends are powers of two, exact in a double.
        if (!(d >= double(L::min()) && d < std::ldexp(1.0, L::digits)) || d != std::trunc(d)) return false;
        v = I(d);
        return true;
    }
    return false;
}

// A JSON number as a finite F (a large double does not fit a float).
template <class F>
bool GetFinite(const nlohmann::json& j, F& v)
{
    if (!j.is_number()) return false;
    double d = j.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > double(std::numeric_limits<F>::max())) return false;
    v = F(d);
    return true;
}

// Runs `read` (code that reads a parsed document and returns a Result); an
// exception it lets out becomes a failed Result that names `where`.
template <class R, class F>
R ReadGuarded(const std::string& where, F&& read)
{
    try {
        return read();
    } catch (const std::exception& e) {
        return R::Fail(where + ": unreadable value (" + e.what() + ")");
    }
}

} // namespace gh
