// Component types by name, for scene files: how to add one to an object, read
// and write its fields, and call its methods by name. A module registers its
// types once at start-up:
//     RegisterComponent<Door>("Door");
// and lists a type's methods that scenes may call (UI events, animation events):
//     static void Methods(auto& m) { m("SetQuality", &Settings::SetQuality); }
#pragma once

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>

#include "engine/core/Log.h"
#include "engine/scene/Fields.h"

namespace gh {

struct ComponentType {
    std::string name;
    std::type_index type = typeid(void);
    std::function<Component*(GameObject&)> add;
    std::function<Component*(const GameObject&)> find;        // first of this type on the object
    std::function<bool(Component&, const json&, ReadContext&)> read;
    std::function<json(const Component&, WriteContext&)> write;
    std::map<std::string, std::function<void(Component&, const MethodArg&)>> methods;
    std::vector<std::string> fields;
};

class ComponentRegistry {
public:
    static ComponentRegistry& Get();
    const ComponentType* Find(const std::string& name) const;
    const ComponentType* Find(std::type_index type) const;
    // The registered type of a component instance, or null.
    const ComponentType* TypeOf(const Component& c) const { return Find(std::type_index(typeid(c))); }
    void Add(ComponentType t);
    const std::map<std::string, ComponentType>& all() const { return m_byName; }

private:
    std::map<std::string, ComponentType> m_byName;
    std::map<std::type_index, std::string> m_byType;
};

namespace detail {
template <class A>
bool ConvertArg(const MethodArg& in, A& out)
{
    using D = std::decay_t<A>;
    if (auto* p = std::get_if<D>(&in)) { out = *p; return true; }
    if constexpr (std::is_arithmetic_v<D>) {
        if (auto* i = std::get_if<int>(&in)) { out = D(*i); return true; }
        if (auto* f = std::get_if<float>(&in)) {
            if constexpr (std::is_integral_v<D>) {
                // A float names a whole number only if it is one and it fits.
                float v = *f;
                if (!(v >= float(std::numeric_limits<D>::min()) && v < std::ldexp(1.0f, std::numeric_limits<D>::digits)))
                    return false;
            }
            out = D(*f);
            return true;
        }
        if (auto* b = std::get_if<bool>(&in)) { out = D(*b); return true; }
    }
    return false;
}

template <class T>
struct MethodCollector {
    std::map<std::string, std::function<void(Component&, const MethodArg&)>>& out;
    template <class C>
    void operator()(const char* name, void (C::*fn)())
    {
        out[name] = [fn](Component& c, const MethodArg&) { (static_cast<T&>(c).*fn)(); };
    }
    template <class C, class A>
    void operator()(const char* name, void (C::*fn)(A))
    {
        std::string n = name;
        out[name] = [fn, n](Component& c, const MethodArg& arg) {
            std::decay_t<A> v{};
            if (!ConvertArg(arg, v)) {
                Log::Warning("Method " + n + " was called with an argument of the wrong kind; call skipped");
                return;
            }
            (static_cast<T&>(c).*fn)(v);
        };
    }
};
} // namespace detail

// Registering a type again under its name changes nothing, so every module's
// registration can run once per engine set-up.
template <class T>
void RegisterComponent(const std::string& name, ComponentRegistry& registry = ComponentRegistry::Get())
{
    if (const ComponentType* known = registry.Find(name); known && known->type == typeid(T)) return;
    ComponentType t;
    t.name = name;
    t.type = typeid(T);
    t.add = [](GameObject& go) -> Component* { return go.AddComponent<T>(); };
    t.find = [](const GameObject& go) -> Component* {
        for (auto& c : go.components()) {
            const Component& each = *c;
            if (typeid(each) == typeid(T) && !each.destroyRequested()) return c.get();
        }
        return nullptr;
    };
    t.read = [](Component& c, const json& j, ReadContext& ctx) {
        const void* saved = std::exchange(ctx.owner, &c);
        bool ok = ReadFields(static_cast<T&>(c), j, ctx, {"type", "enabled"});
        ctx.owner = saved;
        return ok;
    };
    t.write = [](const Component& c, WriteContext& ctx) { return WriteFields(static_cast<const T&>(c), ctx); };
    if constexpr (requires(detail::MethodCollector<T>& m) { T::Methods(m); }) {
        detail::MethodCollector<T> m{t.methods};
        T::Methods(m);
    }
    t.fields = FieldNamesOf<T>();
    registry.Add(std::move(t));
}

} // namespace gh
