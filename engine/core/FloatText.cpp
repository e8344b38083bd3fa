// The float forms of std::to_chars and std::from_chars, or the same by printf and strtof.
#include "FloatText.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace gh {

#if defined(__EMSCRIPTEN__)

namespace {
bool ReadsBack(const char* text, float v)
{
    return std::strtof(text, nullptr) == v;
}
} // namespace

std::string ShortestFloatText(float v)
{
    if (std::isnan(v)) return std::signbit(v) ? "-nan" : "nan";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    char exp[64] = {}, fixed[128] = {};
    // The fewest significant digits that read back, in the exponent form...
    for (int p = 0; p < 12; ++p) {
        std::snprintf(exp, sizeof exp, "%.*e", p, double(v));
        if (ReadsBack(exp, v)) break;
    }
    // ...and the fewest decimals that do in the fixed form.
    for (int p = 0; p < 60; ++p) {
        std::snprintf(fixed, sizeof fixed, "%.*f", p, double(v));
        if (ReadsBack(fixed, v)) break;
    }
    std::string e = exp, f = fixed;
    return f.size() <= e.size() ? f : e;
}

std::errc ReadFloat(std::string_view text, float& out)
{
    // from_chars' general format: [-] then digits with at most one point (at least one digit),
    // then an optional exponent; or inf, infinity, nan.
    size_t i = 0, n = text.size();
    if (i < n && text[i] == '-') ++i;
    std::string word;
    for (size_t j = i; j < n; ++j) word += char(std::tolower(static_cast<unsigned char>(text[j])));
    bool special = word == "inf" || word == "infinity" || word == "nan";
    if (!special) {
        size_t digits = 0;
        bool point = false;
        for (; i < n; ++i) {
            char c = text[i];
            if (std::isdigit(static_cast<unsigned char>(c))) ++digits;
            else if (c == '.' && !point) point = true;
            else break;
        }
        if (digits == 0) return std::errc::invalid_argument;
        if (i < n && (text[i] == 'e' || text[i] == 'E')) {
            size_t j = i + 1;
            if (j < n && (text[j] == '+' || text[j] == '-')) ++j;
            size_t start = j;
            while (j < n && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
            if (j > start) i = j;
        }
        if (i != n) return std::errc::invalid_argument;
    }
    std::string copy(text);
    errno = 0;
    float v = std::strtof(copy.c_str(), nullptr);
    if (errno == ERANGE && (std::isinf(v) || v == 0.0f)) return std::errc::result_out_of_range;
    out = v;
    return {};
}

#else

std::string ShortestFloatText(float v)
{
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::errc ReadFloat(std::string_view text, float& out)
{
    auto r = std::from_chars(text.data(), text.data() + text.size(), out);
    if (r.ec != std::errc()) return r.ec;
    return r.ptr == text.data() + text.size() ? std::errc() : std::errc::invalid_argument;
}

#endif

} // namespace gh
