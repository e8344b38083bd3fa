// Plain records to and from the XML form a standard .NET-style serializer
// gives them: a utf-16 declaration, the xsi and xsd namespaces on the root,
// one element per field in field order, two-space indent, shortest floats.
// Reading is tolerant: any order, unknown elements skipped, missing fields
// keep the record's defaults.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

#include <pugixml.hpp>

namespace game::xml {

std::string FormatFloat(float v);
std::optional<float> ParseFloat(std::string_view s);
std::optional<int64_t> ParseInt(std::string_view s);
std::optional<bool> ParseBool(std::string_view s);
std::string Finish(pugi::xml_document& doc);
// The root element of the text if it is a document of that name, or an empty node.
pugi::xml_node RootOf(pugi::xml_document& doc, const std::string& text, const char* rootName, std::string& error);

template <class R>
struct Writer {
    const R* rec;
    pugi::xml_node node;
    template <class C, class M> void operator()(const char* name, M C::*ptr)
    {
        const M& v = rec->*ptr;
        std::string text;
        if constexpr (std::is_same_v<M, bool>) text = v ? "true" : "false";
        else if constexpr (std::is_integral_v<M>) text = std::to_string(v);
        else if constexpr (std::is_floating_point_v<M>) text = FormatFloat(float(v));
        else text = v;
        node.append_child(name).text().set(text.c_str());
    }
};

template <class R>
struct Reader {
    R* rec;
    pugi::xml_node root;
    std::string error;
    template <class C, class M> void operator()(const char* name, M C::*ptr)
    {
        if (!error.empty()) return;
        pugi::xml_node n = root.child(name);
        if (!n) return;
        std::string_view text = n.text().get();
        M& out = rec->*ptr;
        bool ok = true;
        if constexpr (std::is_same_v<M, bool>) {
            auto b = ParseBool(text);
            ok = b.has_value();
            if (ok) out = *b;
        } else if constexpr (std::is_integral_v<M>) {
            auto i = ParseInt(text);
            ok = i && *i >= INT32_MIN && *i <= INT32_MAX;
            if (ok) out = M(*i);
        } else if constexpr (std::is_floating_point_v<M>) {
            auto f = ParseFloat(text);
            ok = f.has_value();
            if (ok) out = M(*f);
        } else {
            out = std::string(text);
        }
        if (!ok) error = std::string("element ") + name + " holds \"" + std::string(text) + "\", which is not a valid value";
    }
};

} // namespace game::xml

namespace game {

template <class T>
std::string Serialize(const T& record)
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child(T::kTypeName);
    root.append_attribute("xmlns:xsi") = "http://www.w3.org/2001/XMLSchema-instance";
    root.append_attribute("xmlns:xsd") = "http://www.w3.org/2001/XMLSchema";
    xml::Writer<T> w{&record, root};
    T::Fields(w);
    return xml::Finish(doc);
}

// The record parsed from such a text; empty (with the reason) when it is not a document of type T.
template <class T>
std::optional<T> Deserialize(const std::string& text, std::string* error = nullptr)
{
    pugi::xml_document doc;
    std::string why;
    pugi::xml_node root = xml::RootOf(doc, text, T::kTypeName, why);
    if (!root) {
        if (error) *error = why;
        return std::nullopt;
    }
    T record{};
    xml::Reader<T> r{&record, root, {}};
    T::Fields(r);
    if (!r.error.empty()) {
        if (error) *error = r.error;
        return std::nullopt;
    }
    return record;
}

} // namespace game
