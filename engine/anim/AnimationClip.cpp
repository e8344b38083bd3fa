// Reading animation clips from data, and their loader.
#include "engine/anim/AnimationClip.h"

#include <algorithm>

#include "engine/core/Json.h"
#include "engine/scene/Assets.h"
#include "engine/scene/SceneBuilder.h"

namespace gh {

// Turns the JSON of an animation clip into an AnimationClip and registers the loader that does so
// for named clip assets. FromJson checks each part as it reads it and returns a failure naming the
// clip at the first bad value, so a caller gets a whole clip or none. Along the way it tracks the
// latest curve key and the skeletal length, which supply the clip's length when the data gives
// none. This table turns a property name into an AnimProperty by position, so its order must match
// the enum.
static const char* kPropertyNames[] = {
    "localPosition.x", "localPosition.y", "localPosition.z",
    "localEulerAngles.x", "localEulerAngles.y", "localEulerAngles.z",
    "localScale.x", "localScale.y", "localScale.z",
};

Result<std::shared_ptr<AnimationClip>> AnimationClip::FromJson(const json& j, const std::string& name)
{
    using R = Result<std::shared_ptr<AnimationClip>>;
    if (!j.is_object()) return R::Fail("clip " + name + ": expected an object");
    auto clip = std::make_shared<AnimationClip>();
    clip->name = name;
    // Unknown keys fail the load, so a misspelt "lenght" is reported instead of being silently
    // ignored.
    for (auto& [k, _] : j.items())
        if (k != "length" && k != "loop" && k != "curves" && k != "events" && k != "skeletal") return R::Fail("clip " + name + ": unknown key \"" + k + "\"");
    if (j.contains("length")) {
        if (!GetFinite(j["length"], clip->length)) return R::Fail("clip " + name + ": \"length\" must be a number");
    }
    if (j.contains("loop")) {
        if (!j["loop"].is_boolean()) return R::Fail("clip " + name + ": \"loop\" must be true or false");
        clip->loop = j["loop"].get<bool>();
    }
    float lastKey = 0;
    if (j.contains("curves")) {
        if (!j["curves"].is_array()) return R::Fail("clip " + name + ": \"curves\" must be an array");
        int i = 0;
        for (const json& c : j["curves"]) {
            std::string where = "clip " + name + ", curve " + std::to_string(i++) + ": ";
            if (!c.is_object() || !c.contains("property") || !c["property"].is_string())
                return R::Fail(where + "needs \"property\"");
            ClipCurve cc;
            if (c.contains("path")) {
                if (!c["path"].is_string()) return R::Fail(where + "\"path\" must be a string");
                cc.path = c["path"].get<std::string>();
            }
            std::string prop = c["property"].get<std::string>();
            auto it = std::find(std::begin(kPropertyNames), std::end(kPropertyNames), prop);
            if (it == std::end(kPropertyNames)) return R::Fail(where + "unknown property \"" + prop + "\"");
            // The position in the table is the enum value: "localEulerAngles.y" is entry 4, which
            // is EulerY, vector 1 and axis 1.
            cc.property = AnimProperty(it - std::begin(kPropertyNames));
            // ParseCurve rejects keys it does not know, so "path" and "property" are left out of
            // the object handed to it.
            json curve = json::object();
            for (auto& [k, v] : c.items())
                if (k != "path" && k != "property") curve[k] = v;
            std::string error;
            if (!ParseCurve(curve, cc.curve, error)) return R::Fail(where + error);
            // ParseCurve accepts only ascending times, so the last key is the curve's latest.
            if (!cc.curve.keys.empty()) lastKey = std::max(lastKey, cc.curve.keys.back().time);
            clip->curves.push_back(std::move(cc));
        }
    }
    if (j.contains("events")) {
        if (!j["events"].is_array()) return R::Fail("clip " + name + ": \"events\" must be an array");
        for (const json& e : j["events"]) {
            if (!e.is_object() || !e.contains("time") || !e["time"].is_number() || !e.contains("function") ||
                !e["function"].is_string())
                return R::Fail("clip " + name + ": an event needs \"time\" and \"function\"");
            AnimationEvent ev;
            if (!GetFinite(e["time"], ev.time)) return R::Fail("clip " + name + ": an event's \"time\" is out of range");
            ev.function = e["function"].get<std::string>();
            int i = 0;
            float f = 0;
            // The first usable argument wins, in the order string, int, float. With none of the
            // three keys the event keeps its default of 0.0f; a key that is present but unusable
            // fails the load unless a later one fits.
            if (e.contains("string") && e["string"].is_string()) ev.arg = e["string"].get<std::string>();
            else if (e.contains("int") && GetWhole(e["int"], i)) ev.arg = i;
            else if (e.contains("float") && GetFinite(e["float"], f)) ev.arg = f;
            else if (e.contains("string") || e.contains("int") || e.contains("float"))
                return R::Fail("clip " + name + ", event " + ev.function + ": its argument is not a string, a 32-bit whole number or a number");
            clip->events.push_back(std::move(ev));
        }
        // Events may be listed in any order in the data; the stable sort keeps the listed order
        // for those at the same time.
        std::stable_sort(clip->events.begin(), clip->events.end(),
                         [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    }
    if (j.contains("skeletal")) {
        if (!j["skeletal"].is_string()) return R::Fail("clip " + name + ": \"skeletal\" must name a model's animation");
        std::string anim = j["skeletal"].get<std::string>();
        auto s = Assets::Load<SkeletalAnimation>(anim);
        if (!s) return R::Fail("clip " + name + ": " + s.error());
        clip->skeletal = s.value();
        // The longer of the two counts: curves ending at 1.0 with a skeletal animation of 1.5 give
        // 1.5.
        lastKey = std::max(lastKey, clip->skeletal->length);
    }
    // A missing, zero or negative length is replaced here. Event times do not count, so a clip
    // with events alone and no length stays at 0.
    if (clip->length <= 0) clip->length = lastKey;
    return clip;
}

void RegisterAnimationClipLoader()
{
    Assets::RegisterJsonLoader<AnimationClip>("animations", "animation clip",
                                              [](const json& doc, const std::string& name, const std::string&) {
                                                  return AnimationClip::FromJson(doc, name);
                                              });
}

} // namespace gh
