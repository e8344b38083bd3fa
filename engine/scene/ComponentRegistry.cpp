// The component type table and method calls bound in scenes.
#include "ComponentRegistry.h"

#include "engine/core/Log.h"

namespace gh {

// Keeps one process-wide table of component types and uses it to read, write and run method calls
// that scenes bind to events. Reading a call checks its component and method names against the
// table, so types must be registered before a scene that names them is read. Invoke looks
// everything up again by name at call time, because the target may have gone or lost the component
// since.
ComponentRegistry& ComponentRegistry::Get()
{
    static ComponentRegistry r;
    return r;
}

const ComponentType* ComponentRegistry::Find(const std::string& name) const
{
    auto it = m_byName.find(name);
    return it == m_byName.end() ? nullptr : &it->second;
}

const ComponentType* ComponentRegistry::Find(std::type_index type) const
{
    // Goes through the name, so both lookups end at the same entry in m_byName.
    auto it = m_byType.find(type);
    return it == m_byType.end() ? nullptr : Find(it->second);
}

void ComponentRegistry::Add(ComponentType t)
{
    // The name is copied first because t is moved from below. Adding a known name overwrites its
    // entry in place.
    std::string name = t.name;
    m_byType[t.type] = name;
    m_byName[name] = std::move(t);
}

GameObject* ReadContext::FindId(const std::string& id) const
{
    // Without an id table no id resolves, and the caller gets null just as for an unknown id.
    if (!ids) return nullptr;
    auto it = ids->find(id);
    return it == ids->end() ? nullptr : it->second;
}

void MethodCall::Invoke(const MethodArg& eventValue) const
{
    GameObject* go = target.get();
    if (!go) return; // the target was destroyed: nothing to call
    const ComponentType* type = ComponentRegistry::Get().Find(component);
    Component* c = type ? type->find(*go) : nullptr;
    if (!c) {
        Log::Warning("Event target " + go->name + " has no " + component + "; call to " + method + " skipped");
        return;
    }
    auto m = type->methods.find(method);
    if (m == type->methods.end()) {
        Log::Warning(component + " has no method " + method + "; call skipped");
        return;
    }
    // An argument bound in the scene wins over the event's own value: with arg 3 bound, an event
    // sending 0.5 still passes 3. The event's value goes through when none was bound.
    m->second(*c, std::holds_alternative<std::monostate>(arg) ? eventValue : arg);
}

bool FieldTraits<MethodCall>::Read(const json& j, MethodCall& v, ReadContext& c)
{
    v = {};
    if (j.is_null()) return true; // no call bound
    if (!j.is_object()) return c.Fail("expected {\"target\", \"component\", \"method\"} or null");
    // Unknown keys fail the read, so a misspelt "args" is reported instead of being dropped
    // silently.
    for (auto& [k, _] : j.items())
        if (k != "target" && k != "component" && k != "method" && k != "arg") return c.Fail("unknown key \"" + k + "\" in a method call");
    if (!j.contains("target") || !j.contains("component") || !j.contains("method") || !j["component"].is_string() ||
        !j["method"].is_string())
        return c.Fail("a method call needs \"target\", \"component\" and \"method\"");
    v.component = j["component"].get<std::string>();
    v.method = j["method"].get<std::string>();
    const ComponentType* t = ComponentRegistry::Get().Find(v.component);
    if (!t) return c.Fail("unknown component type \"" + v.component + "\"");
    if (!t->methods.count(v.method)) return c.Fail(v.component + " has no method \"" + v.method + "\"");
    if (j.contains("arg")) {
        const json& a = j["arg"];
        int i = 0;
        float f = 0;
        // Whole numbers are tried before floats, so 3 is kept as an int and 3.0 as a float.
        // 3000000000 is refused, not rounded into a float. A null argument fails too; leaving the
        // key out is how to bind none.
        if (a.is_boolean()) v.arg = a.get<bool>();
        else if (a.is_number_integer() && GetWhole(a, i)) v.arg = i;
        else if (a.is_number_integer()) return c.Fail("a whole-number method argument must fit 32 bits");
        else if (a.is_number() && GetFinite(a, f)) v.arg = f;
        else if (a.is_number()) return c.Fail("method argument out of range");
        else if (a.is_string()) v.arg = a.get<std::string>();
        else return c.Fail("a method argument is a boolean, a number or a string");
    }
    // Whether the target carries the component is not checked here; Invoke finds that out.
    return FieldTraits<Ref<GameObject>>::Read(j["target"], v.target, c);
}

json FieldTraits<MethodCall>::Write(const MethodCall& v, WriteContext& c)
{
    // An unbound call reads back as one: copies of objects with an empty event slot stay copyable.
    if (v.component.empty() && v.method.empty()) return nullptr;
    json j = {{"target", FieldTraits<Ref<GameObject>>::Write(v.target, c)}, {"component", v.component}, {"method", v.method}};
    std::visit([&](auto&& a) {
        using A = std::decay_t<decltype(a)>;
        // With no bound argument the key is left out, so reading the call back again lets the
        // event's value through.
        if constexpr (!std::is_same_v<A, std::monostate>) j["arg"] = a;
    }, v.arg);
    return j;
}

} // namespace gh
