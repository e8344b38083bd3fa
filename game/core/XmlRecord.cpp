// Number formats of the XML records.
#include "XmlRecord.h"

#include <sstream>

#include "engine/core/FloatText.h"

namespace game::xml {

// Non-finite values get fixed words that ParseFloat accepts again, so they survive a save and a
// load.
std::string FormatFloat(float v)
{
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
    std::string s = gh::ShortestFloatText(v); // shortest text that reads back the same
    // Exponents in the serializer's style: 1E+20, 1E-07.
    size_t e = s.find('e');
    if (e != std::string::npos) {
        std::string mant = s.substr(0, e), ex = s.substr(e + 1);
        char sign = '+';
        // The sign is split off so that padding touches the digits alone: "1e-7" gives mantissa
        // "1", sign '-' and "7", which becomes "07" and then "1E-07".
        if (!ex.empty() && (ex[0] == '-' || ex[0] == '+')) {
            sign = ex[0];
            ex = ex.substr(1);
        }
        while (ex.size() < 2) ex = "0" + ex;
        s = mant + "E" + sign + ex;
    }
    return s;
}

// The result is a view into the caller's text, so it must not outlive that text.
static std::string_view Trim(std::string_view s)
{
    const char* ws = " \t\r\n";
    size_t a = s.find_first_not_of(ws);
    if (a == std::string_view::npos) return {};
    size_t b = s.find_last_not_of(ws);
    return s.substr(a, b - a + 1);
}

std::optional<float> ParseFloat(std::string_view s)
{
    s = Trim(s);
    if (s == "INF" || s == "Infinity") return INFINITY;
    if (s == "-INF" || s == "-Infinity") return -INFINITY;
    if (s == "NaN") return NAN;
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    float v = 0;
    // An empty element yields no value here, and Deserialize then rejects the whole record.
    if (s.empty() || gh::ReadFloat(s, v) != std::errc()) return std::nullopt;
    return v;
}

std::optional<int64_t> ParseInt(std::string_view s)
{
    s = Trim(s);
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    int64_t v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars stops at the first character it cannot use, so the end check turns "12abc" and
    // "1.5" into failures; a number beyond 64 bits fails through ec.
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || s.empty()) return std::nullopt;
    return v;
}

// Case matters: "True" yields no value.
std::optional<bool> ParseBool(std::string_view s)
{
    s = Trim(s);
    if (s == "true" || s == "1") return true;
    if (s == "false" || s == "0") return false;
    return std::nullopt;
}

std::string Finish(pugi::xml_document& doc)
{
    pugi::xml_node decl = doc.prepend_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "utf-16";
    std::ostringstream os;
    // The bytes are UTF-8 although the declaration names utf-16, so RootOf must name the encoding
    // itself when reading.
    doc.save(os, "  ", pugi::format_indent, pugi::encoding_utf8);
    std::string s = os.str();
    if (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
}

// The returned node belongs to doc, which must stay alive while the node is used; error is set
// only on failure.
pugi::xml_node RootOf(pugi::xml_document& doc, const std::string& text, const char* rootName, std::string& error)
{
    pugi::xml_parse_result r = doc.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_declaration,
                                               pugi::encoding_utf8);
    if (!r) {
        error = std::string("not XML (") + r.description() + " at offset " + std::to_string(r.offset) + ")";
        return {};
    }
    pugi::xml_node root = doc.document_element();
    if (!root || std::string(root.name()) != rootName) {
        error = std::string("the document is not a ") + rootName;
        return {};
    }
    return root;
}

} // namespace game::xml
