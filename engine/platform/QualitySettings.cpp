// Quality levels. The project's "quality" section reads:
//   "quality": {
//     "default": 2,                                  // level used until the game picks one
//     "levels": [ {"name": "Low", "renderScale": 0.75, "msaa": 0, "maxLights": 2,
//                  "shadows": false, "particleBudget": 0.5, "upscaleFilter": "auto"}, ... ] }
// Missing keys of a level take the QualityLevel defaults; bad values are logged and clamped.
#include "QualitySettings.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/scene/ProjectSettings.h"

namespace gh {

namespace {

// Turns the project's quality section into a list of levels and tracks which one is in force.
// Configure rebuilds the list, reading each value through ReadValue and then forcing it into
// range, while SetQualityLevel moves within the list. Both finish by setting the index and the
// current level together and raising the generation counter, which tells readers that something
// changed. The current level is a copy, not a pointer into the list, because a switch can leave it
// with values from two levels. The list is never empty, and the indexing relies on that.
std::vector<QualityLevel> BuiltInLevels()
{
    return {
        {"Low", 0.75f, 0, 2, false, 0.5f},
        {"Medium", 1.0f, 0, 4, false, 1.0f},
        {"High", 1.0f, 0, 6, false, 1.0f},
        {"Ultra", 1.0f, 4, 8, false, 1.0f}, // multisampling: cheap on phone GPUs, dear in software
    };
}

// The levels and the one in force belong to the engine (each game starts from the built-in
// levels until the project's are read); outside an engine one detached set serves.
struct QualityState {
    std::vector<QualityLevel> levels = BuiltInLevels();
    // Must agree with the copy below: index 2 is "High" in the built-in list.
    int index = 2;
    QualityLevel current = BuiltInLevels()[2];
    unsigned generation = 1;
};

QualityState& S() { return EngineState<QualityState>(); }

// A missing key gives the fallback silently; a value of the wrong kind gives it with a warning.
// The type asked for picks the test at compile time, and bool has to come before the integral case
// because bool counts as an integral type.
template <class T>
T ReadValue(const nlohmann::json& j, const char* key, T fallback, const std::string& where)
{
    auto it = j.find(key);
    if (it == j.end()) return fallback;
    if constexpr (std::is_same_v<T, bool>) {
        if (it->is_boolean()) return it->get<bool>();
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (it->is_string()) return it->get<std::string>();
    } else {
        T v{};
        if constexpr (std::is_integral_v<T>) {
            if (GetWhole(*it, v)) return v;
        } else {
            if (GetFinite(*it, v)) return v;
        }
    }
    Log::Warning(Str("project settings, quality ", where, ": \"", key, "\" has the wrong kind of value; using the default"));
    return fallback;
}

} // namespace

void QualitySettings::Configure(const nlohmann::json& section)
{
    QualityState& s = S();
    // Starting over from the built-in list means a rejected section still leaves usable levels,
    // and a second call doesn't add to the first one's.
    s.levels = BuiltInLevels();
    int def = 2;
    if (section.is_object()) {
        const nlohmann::json* levels = nullptr;
        if (auto it = section.find("levels"); it != section.end()) {
            // An empty array is refused like a wrong type, since zero levels would leave no valid
            // index.
            if (it->is_array() && !it->empty()) levels = &*it;
            else Log::Warning("project settings, quality: \"levels\" must be a non-empty array; using the built-in levels");
        }
        if (levels) {
            s.levels.clear();
            for (size_t i = 0; i < levels->size(); ++i) {
                const auto& l = (*levels)[i];
                std::string where = Str("level ", i);
                QualityLevel q;
                if (!l.is_object()) {
                    Log::Warning("project settings, quality " + where + ": expected an object; using the defaults");
                } else {
                    // A nameless level is called after its position, "Level 0" for the first. An
                    // entry that isn't an object skips all of this and keeps the struct's
                    // defaults, name included.
                    q.name = ReadValue<std::string>(l, "name", "Level " + std::to_string(i), where);
                    q.renderScale = ReadValue<float>(l, "renderScale", q.renderScale, where);
                    q.msaa = ReadValue<int>(l, "msaa", q.msaa, where);
                    q.maxLights = ReadValue<int>(l, "maxLights", q.maxLights, where);
                    q.shadows = ReadValue<bool>(l, "shadows", q.shadows, where);
                    q.particleBudget = ReadValue<float>(l, "particleBudget", q.particleBudget, where);
                    std::string filter = ReadValue<std::string>(l, "upscaleFilter", "auto", where);
                    // The "auto" case needs no assignment, as a fresh QualityLevel already holds
                    // it.
                    if (filter == "linear") q.upscaleFilter = UpscaleFilter::Linear;
                    else if (filter == "point") q.upscaleFilter = UpscaleFilter::Point;
                    else if (filter != "auto")
                        Log::Warning("project settings, quality " + where + ": \"upscaleFilter\" \"" + filter +
                                     "\" is not auto, linear or point; using auto");
                }
                // Clamped into separate variables first, so that they can be compared with what
                // was read and one warning covers all three.
                float scale = std::clamp(q.renderScale, 0.25f, 2.0f);
                int lights = std::clamp(q.maxLights, 1, 8);
                // Rounds up to the next supported sample count and stops at 8: 1 gives 2, 3 gives
                // 4, 5 gives 8, 16 gives 8, and anything negative gives 0.
                int msaa = q.msaa <= 0 ? 0 : q.msaa <= 2 ? 2 : q.msaa <= 4 ? 4 : 8;
                if (scale != q.renderScale || lights != q.maxLights || msaa != q.msaa)
                    Log::Warning("project settings, quality " + where + " \"" + q.name + "\": values out of range were clamped");
                q.renderScale = scale;
                q.maxLights = lights;
                q.msaa = msaa;
                q.particleBudget = std::clamp(q.particleBudget, 0.0f, 1.0f);
                s.levels.push_back(q);
            }
            def = int(s.levels.size()) - 1;
        }
        // The fallback is index 2, or the last level of a shorter list: four levels give 2, two
        // levels give 1.
        def = ReadValue<int>(section, "default", std::min(2, int(s.levels.size()) - 1), "");
        if (def < 0 || def >= int(s.levels.size())) {
            Log::Warning(Str("project settings, quality: \"default\" ", def, " names no level; using the last"));
            def = int(s.levels.size()) - 1;
        }
    } else if (!section.is_null()) {
        // A null section is the quiet way to get the built-in levels back, so only other kinds are
        // warned about.
        Log::Warning("project settings: \"quality\" must be an object; using the built-in levels");
    }
    s.index = def;
    // The whole level is taken, render scale and multisampling included; nothing is held back here
    // as SetQualityLevel can do.
    s.current = s.levels[size_t(def)];
    ++s.generation;
}

void QualitySettings::LoadFromProject() { Configure(ProjectSettings::Section("quality")); }

void QualitySettings::SetQualityLevel(int index, bool applyExpensiveChanges)
{
    QualityState& s = S();
    // Returns before anything is changed, so the generation stays put and no render target is
    // rebuilt for a bad index.
    if (index < 0 || index >= int(s.levels.size())) {
        Log::Warning(Str("Quality level ", index, " does not exist (", s.levels.size(), " levels); the level stays ",
                         s.levels[size_t(s.index)].name));
        return;
    }
    const QualityLevel& l = s.levels[size_t(index)];
    QualityLevel next = l;
    if (!applyExpensiveChanges) {
        // Kept from the level in force, not from the old index's list entry, because an earlier
        // deferred switch may have left the two different. Going from built-in High to Ultra this
        // way gives 8 lights but leaves msaa at 0.
        next.renderScale = s.current.renderScale;
        next.msaa = s.current.msaa;
        next.upscaleFilter = s.current.upscaleFilter;
    }
    // The index moves even when the expensive values wait. Calling again with the same index and
    // applyExpensiveChanges true then brings them in, as an unchanged index is not skipped.
    s.index = index;
    s.current = next;
    ++s.generation;
}

int QualitySettings::GetQualityLevel() { return S().index; }

std::vector<std::string> QualitySettings::names()
{
    std::vector<std::string> out;
    // Kept in list order, so a name's position is the index SetQualityLevel takes.
    for (auto& l : S().levels) out.push_back(l.name);
    return out;
}

// Configure clears and refills this vector, so references to its elements must not be held across
// that call.
const std::vector<QualityLevel>& QualitySettings::levels() { return S().levels; }
// Refers to the engine's own copy, which later switches overwrite in place; copy it to compare old
// with new.
const QualityLevel& QualitySettings::current() { return S().current; }
unsigned QualitySettings::generation() { return S().generation; }

} // namespace gh
