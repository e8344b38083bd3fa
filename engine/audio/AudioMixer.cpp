// Mixer groups and exposed parameters.
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"

namespace gh {

namespace {
struct Group {
    // Names are looked up by a linear scan, and other entries refer to a group by its index, so
    // groups are only appended until Configure replaces the whole list.
    std::string name;
    int parent = -1;
    float volumeDb = 0;
    // The volume from the settings, kept apart from volumeDb so that ClearFloat can undo what
    // SetFloat changed.
    float configuredDb = 0;
    float level = 1;
};
struct Exposed {
    std::string name;
    // Index into MixerState::groups; Configure rebuilds both lists together, so it stays valid.
    int group = 0;
};
struct MixerState {
    std::vector<Group> groups;
    std::vector<Exposed> exposed;
    bool configured = false;
    std::vector<std::string> unknownLevels; // groups a level was asked for that are not there (said once)
};
MixerState& State() { return EngineState<MixerState>(); }
int FindGroup(const std::string& n)
{
    auto& g = State().groups;
    for (size_t i = 0; i < g.size(); ++i)
        if (g[i].name == n) return int(i);
    return -1;
}
// Lets the mixer be used before anything has configured it: the first lookup then installs the
// default groups.
void EnsureConfigured()
{
    if (!State().configured) AudioMixer::Configure(nullptr);
}
} // namespace

// Starts from an empty state, so volumes and levels set at run time are lost, as is the record of
// names already warned about. Entries are read in order, which lets a parent be found only among
// the groups before it.
void AudioMixer::Configure(const nlohmann::json& section)
{
    MixerState& s = State();
    s = {};
    s.configured = true;
    // Master sits at index 0, which is what the parent of Music and SFX and the group of
    // "mixerVolume" refer to.
    if (section.is_null()) {
        s.groups = {{"Master", -1, 0, 0, 1}, {"Music", 0, 0, 0, 1}, {"SFX", 0, 0, 0, 1}};
        s.exposed = {{"mixerVolume", 0}};
        return;
    }
    // Has to come before the value() calls below, which throw on JSON that is not an object.
    if (!section.is_object()) {
        Log::Warning("project settings, audio: expected an object; using the default mixer");
        Configure(nullptr);
        return;
    }
    for (const auto& g : section.value("groups", nlohmann::json::array())) {
        if (!g.is_object() || !g.contains("name") || !g["name"].is_string()) {
            Log::Warning("project settings, audio: a mixer group needs a \"name\"; skipped");
            continue;
        }
        Group grp;
        grp.name = g["name"].get<std::string>();
        if (g.contains("parent")) {
            // The group itself is not in the list yet, so a parent's index is always lower than
            // its child's and the tree cannot contain a cycle.
            grp.parent = g["parent"].is_string() ? FindGroup(g["parent"].get<std::string>()) : -1;
            if (grp.parent < 0)
                Log::Warning("project settings, audio: group " + grp.name + " names an unknown parent (parents come first); made a root");
        }
        if (g.contains("volume")) {
            float db = 0;
            if (GetFinite(g["volume"], db)) grp.volumeDb = grp.configuredDb = db;
            else Log::Warning("project settings, audio: group " + grp.name + " has a \"volume\" that is not a number; 0 dB");
        }
        // The first group of a name keeps its index, so children and parameters already tied to it
        // stay right.
        if (FindGroup(grp.name) >= 0) {
            Log::Warning("project settings, audio: group " + grp.name + " appears twice; the second is skipped");
            continue;
        }
        s.groups.push_back(grp);
    }
    // Only the group is filled in here; "mixerVolume" exists in this case only if the section
    // exposes it.
    if (s.groups.empty()) {
        Log::Warning("project settings, audio: no mixer groups; using Master");
        s.groups = {{"Master", -1, 0, 0, 1}};
    }
    for (const auto& e : section.value("exposed", nlohmann::json::array())) {
        int g = e.is_object() && e.contains("group") && e["group"].is_string() ? FindGroup(e["group"].get<std::string>()) : -1;
        if (!e.is_object() || !e.contains("name") || !e["name"].is_string() || g < 0) {
            Log::Warning("project settings, audio: an exposed parameter needs a \"name\" and a known \"group\"; skipped");
            continue;
        }
        s.exposed.push_back({e["name"].get<std::string>(), g});
    }
}

// Warns on every miss, unlike SetLevel. The pointer is good only until the next Configure; with
// two parameters of one name, the first is found.
static Exposed* FindExposed(const std::string& n)
{
    EnsureConfigured();
    for (Exposed& e : State().exposed)
        if (e.name == n) return &e;
    Log::Warning("Audio mixer has no exposed parameter \"" + n + "\"");
    return nullptr;
}

bool AudioMixer::SetFloat(const std::string& p, float db)
{
    Exposed* e = FindExposed(p);
    if (!e) return false;
    // The parameter holds no value of its own: parameters exposed on the same group change and
    // read the same volume. NaN or infinity becomes -80 dB, which is silence.
    State().groups[size_t(e->group)].volumeDb = std::isfinite(db) ? db : -80.0f;
    return true;
}

bool AudioMixer::GetFloat(const std::string& p, float& db)
{
    Exposed* e = FindExposed(p);
    if (!e) return false;
    db = State().groups[size_t(e->group)].volumeDb;
    return true;
}

bool AudioMixer::ClearFloat(const std::string& p)
{
    Exposed* e = FindExposed(p);
    if (!e) return false;
    Group& g = State().groups[size_t(e->group)];
    g.volumeDb = g.configuredDb;
    return true;
}

bool AudioMixer::HasGroup(const std::string& g)
{
    EnsureConfigured();
    return FindGroup(g) >= 0;
}

bool AudioMixer::SetLevel(const std::string& group, float gain)
{
    EnsureConfigured();
    int g = FindGroup(group);
    if (g < 0) {
        // Levels may be set every frame, so an unknown name is logged once and then remembered
        // until the next Configure.
        auto& warned = State().unknownLevels;
        if (std::find(warned.begin(), warned.end(), group) == warned.end()) {
            warned.push_back(group);
            Log::Warning("Audio mixer has no group \"" + group + "\" to set the level of");
        }
        return false;
    }
    // A level may also boost, up to a factor of 4 (about +12 dB); NaN or infinity falls back to
    // the neutral 1.
    State().groups[size_t(g)].level = std::isfinite(gain) ? std::clamp(gain, 0.0f, 4.0f) : 1.0f;
    return true;
}

float AudioMixer::Level(const std::string& group)
{
    EnsureConfigured();
    int g = FindGroup(group);
    return g < 0 ? 1.0f : State().groups[size_t(g)].level;
}

void AudioMixer::ResetLevels()
{
    for (Group& g : State().groups) g.level = 1;
}

float AudioMixer::GroupGain(const std::string& name)
{
    if (name.empty()) return 1;
    EnsureConfigured();
    int g = FindGroup(name);
    float gain = 1;
    // Walks from the group to its root, multiplying as it goes. SFX at -20 dB with level 0.5 under
    // Master at -20 dB gives 0.1 × 0.5 × 0.1 = 0.005. An unknown name skips the loop and plays at
    // 1.
    for (int depth = 0; g >= 0 && depth < 32; ++depth) {
        gain *= DecibelsToGain(State().groups[size_t(g)].volumeDb) * State().groups[size_t(g)].level;
        g = State().groups[size_t(g)].parent;
    }
    return gain;
}

// The formula alone would give 0.0001 at -80 dB; the cut makes that a true 0. -20 dB gives 0.1.
float AudioMixer::DecibelsToGain(float db) { return db <= -80.0f ? 0.0f : std::pow(10.0f, db / 20.0f); }

// The floor matches DecibelsToGain's cut and keeps zero and negative gains away from the
// logarithm.
float AudioMixer::GainToDecibels(float gain) { return gain <= 1e-4f ? -80.0f : 20.0f * std::log10(gain); }

} // namespace gh
