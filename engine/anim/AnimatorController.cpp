// Reading animator controllers from data, the "controller" field, and the loader.
#include "engine/anim/AnimatorController.h"

#include "engine/core/Json.h"
#include "engine/scene/Assets.h"
#include "engine/scene/SceneBuilder.h"

namespace gh {

// Turns a JSON controller description into a checked AnimatorController in which names have become
// indices, so the state machine can run without string lookups. FromJson works in dependency
// order: parameters first, then the states that may refer to them, then the default state and
// transitions that refer to both. The first problem it detects ends the read with a message naming
// the controller and, where known, the state, parameter or transition. Named files and inline
// objects go through the same parser; the field traits choose between them and write back
// whichever form was read.
int AnimatorController::FindState(const std::string& n) const
{
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == n) return int(i);
    return -1;
}

// Returns the first match, or -1. FromJson relies on the -1 to reject references to parameters
// that were not declared.
int AnimatorController::FindParameter(const std::string& n) const
{
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == n) return int(i);
    return -1;
}

// Maps a string to the enum value at the same position in names, so each table must list its names
// in the enum's declaration order: "Less" is entry 3 of kModes and becomes ConditionMode::Less. On
// failure out keeps its old value.
template <class E, size_t N>
static bool ByName(const json& j, const char* const (&names)[N], E& out)
{
    if (!j.is_string()) return false;
    for (size_t i = 0; i < N; ++i)
        if (j.get<std::string>() == names[i]) { out = E(i); return true; }
    return false;
}

Result<std::shared_ptr<AnimatorController>> AnimatorController::FromJson(const json& j, const std::string& name)
{
    using R = Result<std::shared_ptr<AnimatorController>>;
    static const char* const kTypes[] = {"Float", "Int", "Bool", "Trigger"};
    static const char* const kModes[] = {"If", "IfNot", "Greater", "Less", "Equals", "NotEqual"};
    std::string who = "animator controller " + (name.empty() ? std::string("(inline)") : name) + ": ";
    if (!j.is_object()) return R::Fail(who + "expected an object");
    // Rejecting unknown top-level keys turns a misspelt section into an error rather than a
    // silently missing one.
    for (auto& [k, _] : j.items())
        if (k != "parameters" && k != "states" && k != "transitions" && k != "defaultState")
            return R::Fail(who + "unknown key \"" + k + "\"");
    auto c = std::make_shared<AnimatorController>();
    c->name = name;
    // Write returns this copy for an inline controller, so the data goes back out as it was read
    // rather than being rebuilt from the indices.
    c->source = j;
    for (const json& p : j.value("parameters", json::array())) {
        AnimParamDef d;
        if (!p.is_object() || !p.contains("name") || !p["name"].is_string()) return R::Fail(who + "a parameter needs a \"name\"");
        d.name = p["name"].get<std::string>();
        if (p.contains("type") && !ByName(p["type"], kTypes, d.type))
            return R::Fail(who + "parameter " + d.name + ": \"type\" is Float, Int, Bool or Trigger");
        if (p.contains("default")) {
            const json& v = p["default"];
            // Defaults are stored as floats whatever the type, so true becomes 1 and false 0. The
            // empty branch below is the success case for numbers: the call in its condition has
            // already filled defaultValue.
            if (v.is_boolean()) d.defaultValue = v.get<bool>() ? 1.0f : 0.0f;
            else if (GetFinite(v, d.defaultValue)) {}
            else return R::Fail(who + "parameter " + d.name + ": \"default\" must be a number or a bool");
        }
        c->parameters.push_back(std::move(d));
    }
    // At least one state is required because defaultState stays 0 when the key is absent, and that
    // index has to exist.
    if (!j.contains("states") || !j["states"].is_array() || j["states"].empty()) return R::Fail(who + "needs at least one state in \"states\"");
    for (const json& s : j["states"]) {
        AnimState st;
        if (!s.is_object() || !s.contains("name") || !s["name"].is_string()) return R::Fail(who + "a state needs a \"name\"");
        st.name = s["name"].get<std::string>();
        // A missing or null clip is accepted and leaves st.clip empty. A string loads a shared
        // clip asset, while an object is parsed in place and takes the state's name.
        if (s.contains("clip")) {
            const json& cj = s["clip"];
            if (cj.is_string()) {
                auto clip = Assets::Load<AnimationClip>(cj.get<std::string>());
                if (!clip) return R::Fail(who + "state " + st.name + ": " + clip.error());
                st.clip = clip.value();
            } else if (cj.is_object()) {
                auto clip = AnimationClip::FromJson(cj, st.name);
                if (!clip) return R::Fail(who + "state " + st.name + ": " + clip.error());
                st.clip = clip.value();
            } else if (!cj.is_null()) {
                return R::Fail(who + "state " + st.name + ": \"clip\" is a clip name or an inline clip");
            }
        }
        if (s.contains("speed")) {
            if (!GetFinite(s["speed"], st.speed)) return R::Fail(who + "state " + st.name + ": \"speed\" must be a number");
        }
        if (s.contains("speedParameter")) {
            // A value that isn't a string becomes -1 and shares the error below. The test for a
            // negative index must come first, since it keeps the type check from indexing
            // parameters with -1.
            st.speedParameter = s["speedParameter"].is_string() ? c->FindParameter(s["speedParameter"].get<std::string>()) : -1;
            if (st.speedParameter < 0 || c->parameters[size_t(st.speedParameter)].type != AnimParamType::Float)
                return R::Fail(who + "state " + st.name + ": \"speedParameter\" must name a Float parameter");
        }
        // Checked before the push, otherwise the state would find itself. Unique names keep the
        // lookups by transitions and defaultState unambiguous.
        if (c->FindState(st.name) >= 0) return R::Fail(who + "two states are named " + st.name);
        c->states.push_back(std::move(st));
    }
    if (j.contains("defaultState")) {
        c->defaultState = j["defaultState"].is_string() ? c->FindState(j["defaultState"].get<std::string>()) : -1;
        if (c->defaultState < 0) return R::Fail(who + "\"defaultState\" names no state");
    }
    int ti = 0;
    for (const json& t : j.value("transitions", json::array())) {
        // Transitions have no names, so errors identify them by zero-based position in the array.
        std::string where = who + "transition " + std::to_string(ti++) + ": ";
        AnimTransition tr;
        if (!t.is_object() || !t.contains("to") || !t["to"].is_string()) return R::Fail(where + "needs \"to\"");
        // An absent or non-string "from" counts as "Any", which is stored as -1. The check two
        // lines down therefore has to tell that -1 from a failed lookup.
        std::string from = t.contains("from") && t["from"].is_string() ? t["from"].get<std::string>() : "Any";
        tr.from = from == "Any" ? -1 : c->FindState(from);
        if (from != "Any" && tr.from < 0) return R::Fail(where + "no state " + from);
        tr.to = c->FindState(t["to"].get<std::string>());
        if (tr.to < 0) return R::Fail(where + "no state " + t["to"].get<std::string>());
        for (const json& cj : t.value("conditions", json::array())) {
            AnimCondition cond;
            if (!cj.is_object() || !cj.contains("parameter") || !cj["parameter"].is_string()) return R::Fail(where + "a condition needs \"parameter\"");
            cond.parameter = c->FindParameter(cj["parameter"].get<std::string>());
            if (cond.parameter < 0) return R::Fail(where + "no parameter " + cj["parameter"].get<std::string>());
            if (cj.contains("mode") && !ByName(cj["mode"], kModes, cond.mode))
                return R::Fail(where + "\"mode\" is If, IfNot, Greater, Less, Equals or NotEqual");
            if (cj.contains("threshold") && !GetFinite(cj["threshold"], cond.threshold))
                return R::Fail(where + "\"threshold\" must be a number");
            tr.conditions.push_back(cond);
        }
        if (t.contains("duration") && !GetFinite(t["duration"], tr.duration)) return R::Fail(where + "\"duration\" must be a number");
        if (t.contains("exitTime") && !GetFinite(t["exitTime"], tr.exitTime)) return R::Fail(where + "\"exitTime\" must be a number");
        // Giving an exitTime switches waiting on by default, and an explicit "hasExitTime" then
        // overrides it: exitTime 0.9 with hasExitTime false keeps the 0.9 but does not wait. The
        // rule for empty conditions runs last and wins over both.
        tr.hasExitTime = t.contains("exitTime");
        for (auto [key, flag] : {std::pair{"hasExitTime", &tr.hasExitTime}, std::pair{"canTransitionToSelf", &tr.canTransitionToSelf}}) {
            if (!t.contains(key)) continue;
            if (!t[key].is_boolean()) return R::Fail(where + "\"" + key + "\" must be true or false");
            *flag = t[key].get<bool>();
        }
        // Without conditions a transition can only wait for its exit time.
        if (tr.conditions.empty()) tr.hasExitTime = true;
        c->transitions.push_back(std::move(tr));
    }
    return c;
}

// Clearing v first drops any earlier controller, and leaves the name empty for inline data, which
// is how Write recognises it. Null or an empty string is a valid "no controller".
bool FieldTraits<ControllerRef>::Read(const json& j, ControllerRef& v, ReadContext& c)
{
    v = {};
    if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) return true;
    if (j.is_string()) {
        // The name is set before loading, so after a failed load v holds the name with a null
        // asset.
        v.name = j.get<std::string>();
        auto r = Assets::Load<AnimatorController>(v.name);
        if (!r) return c.Fail("asset \"" + v.name + "\": " + r.error());
        v.asset = r.value();
        return true;
    }
    auto r = AnimatorController::FromJson(j, "");
    if (!r) return c.Fail(r.error());
    v.asset = r.value();
    return true;
}

// The name takes precedence, so a named controller is saved as a reference and not as a copy of
// its contents. With neither name nor asset the result is null, which Read accepts.
json FieldTraits<ControllerRef>::Write(const ControllerRef& v, WriteContext&)
{
    if (!v.name.empty()) return v.name;
    return v.asset ? v.asset->source : json(nullptr);
}

void RegisterAnimatorControllerLoader()
{
    Assets::RegisterJsonLoader<AnimatorController>("animators", "animator controller",
                                                   [](const json& doc, const std::string& name, const std::string&) {
                                                       return AnimatorController::FromJson(doc, name);
                                                   });
}

} // namespace gh
