// Field lists: each component type (and each plain record in a scene) declares
//     static void Fields(auto& f) { f("walkSpeed", &Mover::walkSpeed); ... }
// once, and that one list serves loading from a scene file, validation and dumping.
// Values: bool, int, float, double, string, Vec2, Vec3, Vec4, Quat (Euler degrees),
// Color, enums (by name where EnumNames is given), vectors, nested records,
// references to objects and components of the same scene, asset names and
// method calls bound to events.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Json.h"
#include "engine/core/Math.h"
#include "engine/scene/Assets.h"

namespace gh {

using json = nlohmann::json;

// Where a value is read, for error messages, and the references to resolve.
struct ReadContext {
    std::string file;
    std::string object;     // the object's id or name path
    std::string component;
    std::string field;
    std::string error;      // the first error; reading stops there
    std::string idPrefix;   // ids inside a template instance are "<instance>/<id>"
    const std::map<std::string, GameObject*>* ids = nullptr;
    // References resolved once every object exists. Each remembers whose field it
    // fills: a field read again (a template override) drops the earlier ones, which
    // point into storage that the new read replaces.
    struct Fixup {
        const void* owner = nullptr; // the component (or record) being read
        std::string field;           // its field path, "points[2]", "patrol.points[0]"
        std::function<bool(ReadContext&)> apply;
    };
    const void* owner = nullptr;
    std::vector<Fixup> fixups;

    bool failed() const { return !error.empty(); }
    bool Fail(const std::string& what)
    {
        if (error.empty()) {
            error = file + ": object '" + object + "'";
            if (!component.empty()) error += ", component " + component;
            if (!field.empty()) error += ", field '" + field + "'";
            error += ": " + what;
        }
        return false;
    }
    GameObject* FindId(const std::string& id) const;
    void AddFixup(std::function<bool(ReadContext&)> apply) { fixups.push_back({owner, field, std::move(apply)}); }
    // Forgets the pending references of `owner`'s field `path` and everything inside it.
    void DropFixups(const void* fieldOwner, const std::string& path)
    {
        std::erase_if(fixups, [&](const Fixup& f) {
            if (f.owner != fieldOwner || f.field.compare(0, path.size(), path) != 0) return false;
            return f.field.size() == path.size() || f.field[path.size()] == '.' || f.field[path.size()] == '[';
        });
    }
    std::string QualifyId(const std::string& id) const
    {
        return idPrefix.empty() || id.rfind("/", 0) == 0 ? id : idPrefix + id;
    }
};

struct WriteContext {
    std::function<std::string(const GameObject*)> idOf; // empty string: not in the dump
};

// Enum names for scene files: specialise with a static array `names`.
template <class E> struct EnumNames;

template <class V, class = void> struct FieldTraits;

template <class T, class = void> struct HasFields : std::false_type {};
struct FieldNameCollector;
template <class T>
struct HasFields<T, std::void_t<decltype(T::Fields(std::declval<FieldNameCollector&>()))>> : std::true_type {};

struct FieldNameCollector {
    std::vector<std::string> names;
    template <class C, class M> void operator()(const char* name, M C::*) { names.emplace_back(name); }
};

template <class T>
std::vector<std::string> FieldNamesOf()
{
    FieldNameCollector c;
    if constexpr (HasFields<T>::value) T::Fields(c);
    return c.names;
}

// Reads the keys of an object into a target's fields; unknown keys fail.
template <class Owner>
struct FieldReader {
    Owner* target;
    const json& j;
    ReadContext& ctx;
    template <class C, class M> void operator()(const char* name, M C::*ptr)
    {
        if (ctx.failed()) return;
        auto it = j.find(name);
        if (it == j.end()) return;
        std::string saved = ctx.field;
        ctx.field = saved.empty() ? name : saved + "." + name;
        FieldTraits<M>::Read(*it, target->*ptr, ctx);
        ctx.field = saved;
    }
};

template <class Owner>
struct FieldWriter {
    const Owner* source;
    json& j;
    WriteContext& ctx;
    template <class C, class M> void operator()(const char* name, M C::*ptr)
    {
        j[name] = FieldTraits<M>::Write(source->*ptr, ctx);
    }
};

// Reads all fields of a record or component from a JSON object. Keys in `reserved` are skipped.
template <class T>
bool ReadFields(T& target, const json& j, ReadContext& ctx, const std::set<std::string>& reserved = {})
{
    if (!j.is_object()) return ctx.Fail("expected an object");
    std::vector<std::string> known = FieldNamesOf<T>();
    for (auto& [key, _] : j.items()) {
        if (reserved.count(key)) continue;
        if (std::find(known.begin(), known.end(), key) == known.end()) {
            std::string saved = ctx.field;
            ctx.field = saved.empty() ? key : saved + "." + key;
            ctx.Fail("unknown field");
            ctx.field = saved;
            return false;
        }
    }
    if constexpr (HasFields<T>::value) {
        FieldReader<T> r{&target, j, ctx};
        T::Fields(r);
    }
    return !ctx.failed();
}

template <class T>
json WriteFields(const T& source, WriteContext& ctx)
{
    json j = json::object();
    if constexpr (HasFields<T>::value) {
        FieldWriter<T> w{&source, j, ctx};
        T::Fields(w);
    }
    return j;
}

// ---- value traits -------------------------------------------------------------

template <> struct FieldTraits<bool> {
    static bool Read(const json& j, bool& v, ReadContext& c)
    {
        if (!j.is_boolean()) return c.Fail("expected true or false");
        v = j.get<bool>();
        return true;
    }
    static json Write(bool v, WriteContext&) { return v; }
};


template <class I>
struct FieldTraits<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
    static bool Read(const json& j, I& v, ReadContext& c)
    {
        if (GetWhole(j, v)) return true;
        if (j.is_number())
            return c.Fail("expected a whole number from " + std::to_string(std::numeric_limits<I>::min()) + " to " +
                          std::to_string(std::numeric_limits<I>::max()));
        return c.Fail("expected a whole number");
    }
    static json Write(I v, WriteContext&) { return v; }
};

template <class F>
struct FieldTraits<F, std::enable_if_t<std::is_floating_point_v<F>>> {
    static bool Read(const json& j, F& v, ReadContext& c)
    {
        if (!j.is_number()) return c.Fail("expected a number");
        if (!GetFinite(j, v)) return c.Fail("number out of range");
        return true;
    }
    static json Write(F v, WriteContext&) { return v; }
};

template <> struct FieldTraits<std::string> {
    static bool Read(const json& j, std::string& v, ReadContext& c)
    {
        if (!j.is_string()) return c.Fail("expected a string");
        v = j.get<std::string>();
        return true;
    }
    static json Write(const std::string& v, WriteContext&) { return v; }
};

namespace detail {
inline bool ReadFloats(const json& j, float* out, size_t n, size_t minN, ReadContext& c)
{
    if (!j.is_array() || j.size() < minN || j.size() > n) return c.Fail("expected an array of " + std::to_string(n) + " numbers");
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) return c.Fail("expected numbers in the array");
        if (!GetFinite(j[i], out[i])) return c.Fail("number out of range in the array");
    }
    return true;
}
} // namespace detail

template <> struct FieldTraits<Vec2> {
    static bool Read(const json& j, Vec2& v, ReadContext& c) { return detail::ReadFloats(j, &v.x, 2, 2, c); }
    static json Write(Vec2 v, WriteContext&) { return json::array({v.x, v.y}); }
};
template <> struct FieldTraits<Vec3> {
    static bool Read(const json& j, Vec3& v, ReadContext& c) { return detail::ReadFloats(j, &v.x, 3, 3, c); }
    static json Write(Vec3 v, WriteContext&) { return json::array({v.x, v.y, v.z}); }
};
template <> struct FieldTraits<Vec4> {
    static bool Read(const json& j, Vec4& v, ReadContext& c) { return detail::ReadFloats(j, &v.x, 4, 4, c); }
    static json Write(Vec4 v, WriteContext&) { return json::array({v.x, v.y, v.z, v.w}); }
};
template <> struct FieldTraits<Quat> {
    static bool Read(const json& j, Quat& v, ReadContext& c)
    {
        Vec3 e;
        if (!detail::ReadFloats(j, &e.x, 3, 3, c)) return false;
        v = Quat::Euler(e);
        return true;
    }
    static json Write(Quat v, WriteContext&)
    {
        Vec3 e = v.eulerAngles();
        return json::array({e.x, e.y, e.z});
    }
};
template <> struct FieldTraits<Color> {
    static bool Read(const json& j, Color& v, ReadContext& c)
    {
        v.a = 1;
        return detail::ReadFloats(j, &v.r, 4, 3, c);
    }
    static json Write(Color v, WriteContext&) { return json::array({v.r, v.g, v.b, v.a}); }
};

template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static constexpr bool kNamed = requires { EnumNames<E>::names; };
    static bool Read(const json& j, E& v, ReadContext& c)
    {
        if constexpr (kNamed) {
            if (j.is_string()) {
                int i = 0;
                for (const char* n : EnumNames<E>::names) {
                    if (j.get<std::string>() == n) { v = E(i); return true; }
                    ++i;
                }
                return c.Fail("unknown value \"" + j.get<std::string>() + "\"");
            }
        }
        if (j.is_number_integer()) {
            std::underlying_type_t<E> i{};
            bool ok = GetWhole(j, i);
            if constexpr (kNamed) ok = ok && std::cmp_greater_equal(i, 0) && std::cmp_less(i, std::size(EnumNames<E>::names));
            if (!ok) return c.Fail("no value " + j.dump());
            v = E(i);
            return true;
        }
        return c.Fail("expected a name or a number");
    }
    static json Write(E v, WriteContext&)
    {
        if constexpr (kNamed) {
            size_t i = size_t(v);
            if (i < std::size(EnumNames<E>::names)) return EnumNames<E>::names[i];
        }
        return int(v);
    }
};

template <class V> struct FieldTraits<std::vector<V>> {
    static bool Read(const json& j, std::vector<V>& v, ReadContext& c)
    {
        if (!j.is_array()) return c.Fail("expected an array");
        v.clear();
        v.resize(j.size());
        std::string saved = c.field;
        for (size_t i = 0; i < j.size(); ++i) {
            c.field = saved + "[" + std::to_string(i) + "]";
            if (!FieldTraits<V>::Read(j[i], v[i], c)) return false;
        }
        c.field = saved;
        return true;
    }
    static json Write(const std::vector<V>& v, WriteContext& c)
    {
        json a = json::array();
        for (auto& e : v) a.push_back(FieldTraits<V>::Write(e, c));
        return a;
    }
};

// A reference to an object (by id), or to a component of a type on that object.
template <class T> struct FieldTraits<Ref<T>> {
    static bool Read(const json& j, Ref<T>& v, ReadContext& c)
    {
        v.reset();
        if (j.is_null()) return true;
        if (!j.is_string()) return c.Fail("expected an object id or null");
        std::string id = c.QualifyId(j.get<std::string>());
        Ref<T>* slot = &v;
        std::string where = c.field, object = c.object, component = c.component;
        c.AddFixup([slot, id, where, object, component](ReadContext& ctx) {
            ctx.field = where;
            ctx.object = object;
            ctx.component = component;
            GameObject* go = ctx.FindId(id);
            if (!go) return ctx.Fail("no object with id \"" + id + "\"");
            if constexpr (std::is_same_v<T, GameObject>) {
                *slot = go;
            } else {
                T* comp = go->GetComponent<T>();
                if (!comp) return ctx.Fail("object \"" + id + "\" has no component of the referenced type");
                *slot = comp;
            }
            return true;
        });
        return true;
    }
    static json Write(const Ref<T>& v, WriteContext& c)
    {
        T* p = v.get();
        if (!p) return nullptr;
        const GameObject* go;
        if constexpr (std::is_same_v<T, GameObject>) go = p;
        else go = &p->gameObject();
        std::string id = c.idOf ? c.idOf(go) : std::string();
        if (id.empty()) return nullptr;
        return id;
    }
};

template <class T> struct FieldTraits<AssetRef<T>> {
    static bool Read(const json& j, AssetRef<T>& v, ReadContext& c)
    {
        v = {};
        if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) return true;
        if (!j.is_string()) return c.Fail("expected an asset name");
        v.name = j.get<std::string>();
        auto r = Assets::Load<T>(v.name);
        if (!r) return c.Fail("asset \"" + v.name + "\": " + r.error());
        v.asset = r.value();
        return true;
    }
    static json Write(const AssetRef<T>& v, WriteContext&)
    {
        return v.name.empty() ? json(nullptr) : json(v.name);
    }
};

// Plain records with their own field list.
template <class R> struct FieldTraits<R, std::enable_if_t<HasFields<R>::value && !std::is_base_of_v<Object, R>>> {
    static bool Read(const json& j, R& v, ReadContext& c) { return ReadFields(v, j, c); }
    static json Write(const R& v, WriteContext& c) { return WriteFields(v, c); }
};

// ---- methods bound by name --------------------------------------------------------

// The argument of a method called from a scene (a UI event, an animation event).
using MethodArg = std::variant<std::monostate, bool, int, float, std::string>;

// A method of a component on an object, bound in a scene file:
//   {"target": "settings", "component": "Settings", "method": "SetQuality"}
// An event passes its own value (a slider's, a list's index) unless "arg" fixes one.
struct MethodCall {
    Ref<GameObject> target;
    std::string component;
    std::string method;
    MethodArg arg;
    void Invoke(const MethodArg& eventValue = {}) const;
};

template <> struct FieldTraits<MethodCall> {
    static bool Read(const json& j, MethodCall& v, ReadContext& c);
    static json Write(const MethodCall& v, WriteContext& c);
};

} // namespace gh
