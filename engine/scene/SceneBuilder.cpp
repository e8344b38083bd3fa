// Building objects from scene data, and dumping them back.
#include "SceneBuilder.h"

#include <set>

#include "engine/core/Json.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/scene/ComponentRegistry.h"

namespace gh {

namespace {

// Holds the handlers by section name. The map is a function-local static, so it is constructed on
// the first call and a registration made during static initialisation already finds it ready.
std::map<std::string, SceneBuilder::SettingsHandler>& SettingsHandlers()
{
    static std::map<std::string, SceneBuilder::SettingsHandler> h;
    return h;
}

std::map<std::string, SceneBuilder::SettingsPrefetch>& SettingsPrefetches()
{
    static std::map<std::string, SceneBuilder::SettingsPrefetch> p;
    return p;
}

// BuildObject refuses an entry with any key outside this set, so a misspelled key fails the build
// instead of being ignored. A new object key has to be added here as well as to the code that
// reads it.
const std::set<std::string> kObjectKeys = {"id", "name", "tag", "layer", "active", "position", "rotation",
                                           "scale", "components", "children", "template", "overrides"};

// Templates that include each other several times multiply: a build stops at this many objects.
constexpr int kMaxObjectsPerBuild = 100000;

// The working state of one build, shared by every nested BuildObject call. Each build starts a
// fresh one, so ids need to be unique only within that build and the same template can be
// instantiated repeatedly.
struct BuildState {
    int objectCount = 0;
    ReadContext ctx;
    // Full ids, prefix included. The root of a template instance can appear twice: under its own
    // id inside the instance and under the id of the entry that placed it.
    std::map<std::string, GameObject*> ids;
    // Only the objects a build starts from, not their descendants; DiscardBuilt destroys these
    // when the build fails.
    std::vector<GameObject*> roots;
    SceneInfo* scene = nullptr;
    // Component data read after all objects exist is not needed: fields read at once,
    // references are resolved by the fixups.
};

// Declared ahead because ReadComponentsAndChildren and BuildObject call each other.
GameObject* BuildObject(const json& j, Transform* parent, BuildState& st, const std::string& prefix, int depth,
                        bool top = false);

// Reads fields a second time on components the template has already built. Keys are looked up
// under the instance prefix: with prefix "boss1/", the key "hand" finds "boss1/hand", and
// "arm/hand" reaches into a nested instance whose entry has the id "arm". An override can change
// an existing component but cannot add one.
bool ApplyOverrides(const json& overrides, BuildState& st, const std::string& prefix)
{
    ReadContext& c = st.ctx;
    if (!overrides.is_object()) return c.Fail("\"overrides\" must be an object");
    for (auto& [localId, comps] : overrides.items()) {
        std::string id = prefix + localId;
        auto it = st.ids.find(id);
        if (it == st.ids.end()) return c.Fail("override for unknown template object \"" + localId + "\"");
        if (!comps.is_object()) return c.Fail("override of \"" + localId + "\" must be an object");
        for (auto& [typeName, fields] : comps.items()) {
            const ComponentType* t = ComponentRegistry::Get().Find(typeName);
            if (!t) return c.Fail("unknown component type \"" + typeName + "\"");
            Component* comp = t->find(*it->second);
            if (!comp) return c.Fail("template object \"" + localId + "\" has no " + typeName);
            // The context names what is being read in error messages, so it moves to the
            // overridden component here and is put back after each one. The early returns leave it
            // as it is, because a failure ends the build.
            std::string savedObj = c.object, savedComp = c.component;
            c.object = id;
            c.component = typeName;
            if (!fields.is_object()) return c.Fail("an override of a component is an object of fields");
            if (fields.contains("type")) return c.Fail("an override cannot change a component's \"type\"");
            if (fields.contains("enabled")) {
                if (!fields["enabled"].is_boolean()) return c.Fail("\"enabled\" must be true or false");
                comp->setEnabled(fields["enabled"].get<bool>());
            }
            // The fields read again replace what the template set, references included.
            for (auto& [field, _] : fields.items()) c.DropFixups(comp, field);
            if (!t->read(*comp, fields, c)) return false;
            c.object = savedObj;
            c.component = savedComp;
        }
    }
    return true;
}

bool ReadLayer(const json& j, int& layer, ReadContext& c)
{
    if (j.is_number_integer()) {
        // Accepts 0 to Layers::kCount - 1; a number that does not convert to a whole int is
        // reported the same way as one outside the range.
        if (!GetWhole(j, layer) || layer < 0 || layer >= Layers::kCount) return c.Fail("layer out of range");
        return true;
    }
    if (j.is_string()) {
        layer = Layers::NameToLayer(j.get<std::string>());
        if (layer < 0) return c.Fail("unknown layer \"" + j.get<std::string>() + "\"");
        return true;
    }
    return c.Fail("a layer is a name or a number");
}

// The keys an entry sets on its object, the same for a plain entry and for a
// template entry (which sets them on the template's root after it is built):
// tag, layer, active and the local transform.
bool ReadObjectKeys(const json& j, GameObject& go, ReadContext& c)
{
    // Each key is tested with contains before it is indexed, because operator[] on a const json
    // requires the key to exist. An absent key leaves the object's current value, which is how a
    // template's own value survives an entry that does not mention it.
    if (j.contains("tag")) {
        if (!j["tag"].is_string()) return c.Fail("\"tag\" must be a string");
        go.tag = j["tag"].get<std::string>();
    }
    if (j.contains("layer") && !ReadLayer(j["layer"], go.layer, c)) return false;
    if (j.contains("active")) {
        if (!j["active"].is_boolean()) return c.Fail("\"active\" must be true or false");
        go.SetActive(j["active"].get<bool>());
    }
    Vec3 v;
    // Set before the read so that an error names the right key, and cleared at the end so that
    // later errors do not carry a stale field name.
    c.field = "position";
    if (j.contains("position")) {
        if (!FieldTraits<Vec3>::Read(j["position"], v, c)) return false;
        go.transform().setLocalPosition(v);
    }
    c.field = "rotation";
    if (j.contains("rotation")) {
        if (!FieldTraits<Vec3>::Read(j["rotation"], v, c)) return false;
        go.transform().setLocalEulerAngles(v);
    }
    c.field = "scale";
    if (j.contains("scale")) {
        if (!FieldTraits<Vec3>::Read(j["scale"], v, c)) return false;
        go.transform().setLocalScale(v);
    }
    c.field.clear();
    return true;
}

// An entry's own components and children.
bool ReadComponentsAndChildren(const json& j, GameObject& go, BuildState& st, const std::string& prefix, int depth)
{
    ReadContext& c = st.ctx;
    if (j.contains("components")) {
        if (!j["components"].is_array()) return c.Fail("\"components\" must be an array");
        for (auto& cj : j["components"]) {
            if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string())
                return c.Fail("a component needs a \"type\"");
            std::string typeName = cj["type"].get<std::string>();
            const ComponentType* t = ComponentRegistry::Get().Find(typeName);
            if (!t) return c.Fail("unknown component type \"" + typeName + "\"");
            c.component = typeName;
            // The component is attached before its fields are read. This happens inside the
            // caller's batch, so a half-read component does not get its Awake yet.
            Component* comp = t->add(go);
            if (cj.contains("enabled")) {
                if (!cj["enabled"].is_boolean()) return c.Fail("\"enabled\" must be true or false");
                comp->setEnabled(cj["enabled"].get<bool>());
            }
            // The whole entry is passed on, "type" and "enabled" included, so the reader sees
            // those two keys among the component's fields.
            if (!t->read(*comp, cj, c)) return false;
            c.component.clear();
        }
    }
    if (j.contains("children")) {
        if (!j["children"].is_array()) return c.Fail("\"children\" must be an array");
        for (auto& ch : j["children"])
            if (!BuildObject(ch, &go.transform(), st, prefix, depth + 1)) return false;
    }
    return true;
}

// `top` marks the object a build starts from: it is what a failed build discards.
GameObject* BuildObject(const json& j, Transform* parent, BuildState& st, const std::string& prefix, int depth, bool top)
{
    ReadContext& c = st.ctx;
    // Depths 0 to 64 are accepted. Entering a template costs a level just as a child does, so a
    // template that includes itself ends here rather than exhausting the stack.
    if (depth > 64) { c.Fail("objects nested too deep (a template that includes itself?)"); return nullptr; }
    if (!j.is_object()) { c.Fail("an object entry must be a JSON object"); return nullptr; }
    std::string savedObject = c.object;
    c.component.clear();
    c.field.clear();
    if (j.contains("id") && !j["id"].is_string()) { c.Fail("\"id\" must be a string"); return nullptr; }
    std::string localId = j.contains("id") ? j["id"].get<std::string>() : std::string();
    // Inside an instance with prefix "boss1/", the local id "arm" becomes "boss1/arm". An entry
    // without an id stays unregistered, so no reference or override can find it by id.
    std::string id = localId.empty() ? std::string() : prefix + localId;
    c.object = !id.empty() ? id : "(unnamed)";
    if (j.contains("name") && !j["name"].is_string()) { c.Fail("\"name\" must be a string"); return nullptr; }
    std::string name = j.contains("name") ? j["name"].get<std::string>() : std::string();
    // Without an id, errors use a path built from names: a child named "Handle" under "door1" is
    // reported as "door1/Handle".
    if (id.empty() && !name.empty()) c.object = savedObject.empty() ? name : savedObject + "/" + name;
    for (auto& [k, _] : j.items())
        if (!kObjectKeys.count(k)) { c.Fail("unknown key \"" + k + "\""); return nullptr; }

    GameObject* go = nullptr;
    if (j.contains("template")) {
        // A template entry builds the template's tree, then applies this entry on top.
        if (!j["template"].is_string()) { c.Fail("\"template\" must be a name"); return nullptr; }
        if (j.contains("overrides") && !j["overrides"].is_object()) { c.Fail("\"overrides\" must be an object"); return nullptr; }
        std::string tname = j["template"].get<std::string>();
        auto t = Assets::Load<Template>(tname);
        if (!t) { c.Fail("template \"" + tname + "\": " + t.error()); return nullptr; }
        std::string savedFile = c.file, savedPrefix = c.idPrefix;
        // An entry without an id still needs a prefix of its own, or two instances of one template
        // would register the same ids. The number of ids registered so far provides it: with 5
        // registered, "Enemy" gets "Enemy#5/". If the count has not moved by the next instance,
        // the earlier one registered nothing that could clash.
        std::string instancePrefix = id.empty() ? prefix + tname + "#" + std::to_string(st.ids.size()) + "/" : id + "/";
        // While the template's tree is read, errors name the template's file and the id prefix is
        // the instance's. Both are put back before this entry's own keys and overrides are read,
        // since those belong to the outer file.
        c.file = t.value()->file;
        c.idPrefix = instancePrefix;
        // Passes `top` on, because the object is created by the innermost plain entry and that is
        // where it must be recorded as a root.
        go = BuildObject(t.value()->root, parent, st, instancePrefix, depth + 1, top);
        c.file = savedFile;
        c.idPrefix = savedPrefix;
        if (!go) return nullptr;
        c.object = id.empty() ? go->name : id;
        if (!name.empty()) go->name = name;
        if (!id.empty()) {
            if (st.ids.count(id)) { c.Fail("duplicate id \"" + id + "\""); return nullptr; }
            st.ids[id] = go;
        }
        if (!ReadObjectKeys(j, *go, c)) return nullptr;
        // Runs after the template's tree is complete, since an override may address any object in
        // it, and before this entry adds its own components and children.
        if (j.contains("overrides") && !ApplyOverrides(j["overrides"], st, instancePrefix)) return nullptr;
    } else {
        // Only plain entries count, as they alone create objects. Exactly 100000 pass; the next
        // one fails before it is created. The depth limit does not cover this case: templates that
        // each include two others double at every level.
        if (++st.objectCount > kMaxObjectsPerBuild) {
            c.Fail("more than " + std::to_string(kMaxObjectsPerBuild) + " objects (templates that include each other?)");
            return nullptr;
        }
        go = Engine::Get().CreateGameObject(name.empty() ? "GameObject" : name, st.scene);
        // Recorded straight after creation, so a failure in any later step still finds the object
        // to discard.
        if (top) st.roots.push_back(go);
        if (parent) go->transform().SetParent(parent, false);
        if (!id.empty()) {
            if (st.ids.count(id)) { c.Fail("duplicate id \"" + id + "\""); return nullptr; }
            st.ids[id] = go;
        }
        if (j.contains("overrides")) { c.Fail("\"overrides\" belong to a template entry"); return nullptr; }
        if (!ReadObjectKeys(j, *go, c)) return nullptr;
    }
    // The entry's own children keep the entry's prefix, also under a template instance.
    if (!ReadComponentsAndChildren(j, *go, st, prefix, depth)) return nullptr;
    c.object = savedObject;
    return go;
}

// Resolves the references noted while fields were read. It must wait until every object is
// registered, because an entry may refer to one that comes later in the data. The first reference
// that cannot be resolved stops the build.
bool RunFixups(BuildState& st)
{
    st.ctx.ids = &st.ids;
    for (auto& f : st.ctx.fixups)
        if (!f.apply(st.ctx)) return false;
    st.ctx.fixups.clear();
    return true;
}

// Runs one step of a build. Whatever a step throws (nlohmann's type_error or
// out_of_range from a value it did not expect, or anything else) becomes the
// build's error, naming the file, object, component and field it was reading.
template <class F>
bool Guarded(BuildState& st, F&& step)
{
    try {
        return step();
    } catch (const std::exception& e) {
        st.ctx.Fail(std::string("unreadable value (") + e.what() + ")");
        return false;
    }
}

// Called before EndBatch on the failure paths, so the objects are already given up when the batch
// closes.
void DiscardBuilt(BuildState& st)
{
    for (GameObject* go : st.roots) Engine::Get().Destroy(go);
}

} // namespace

Result<json> SceneBuilder::ReadFile(const std::string& path) { return ReadJsonFile(path); }

// Objects are built first, then references resolved, then settings read, and only then is anything
// outside the new scene changed. A failure at any point before `beforeAwake` discards the new
// objects and drops the collected settings.
Status SceneBuilder::Build(const json& doc, const std::string& file, SceneInfo* scene, const std::function<void()>& beforeAwake)
{
    BuildState st;
    st.ctx.file = file;
    st.scene = scene;
    if (!doc.is_object()) return Status::Fail(file + ": a scene is a JSON object");
    for (auto& [k, _] : doc.items())
        if (k != "settings" && k != "objects") return Status::Fail(file + ": unknown key \"" + k + "\"");

    Engine& engine = Engine::Get();
    PrefetchSettings(doc);
    // The checks above return before this line because they would otherwise have to close the
    // batch. From here on, both ways out go through EndBatch.
    engine.BeginBatch();
    bool ok = true;
    if (doc.contains("objects")) {
        if (!doc["objects"].is_array()) {
            st.ctx.Fail("\"objects\" must be an array");
            ok = false;
        } else {
            for (auto& o : doc["objects"]) {
                // Starts each root with an empty name, so that error paths do not continue from
                // the previous entry.
                st.ctx.object.clear();
                if (!Guarded(st, [&] { return BuildObject(o, nullptr, st, "", 0, true) != nullptr; })) { ok = false; break; }
            }
        }
    }
    if (ok) ok = Guarded(st, [&] { return RunFixups(st); });
    // Handlers only hand over what they want changed. It is held here until all sections have been
    // read, so one bad section keeps the earlier ones from taking effect.
    std::vector<std::function<void()>> applySettings;
    if (ok && doc.contains("settings")) {
        const json& s = doc["settings"];
        if (!s.is_object()) {
            st.ctx.Fail("\"settings\" must be an object");
            ok = false;
        } else {
            for (auto& item : s.items()) {
                const std::string& section = item.key();
                const json& value = item.value();
                auto h = SettingsHandlers().find(section);
                st.ctx.object = "settings";
                st.ctx.component.clear();
                st.ctx.field = section;
                if (h == SettingsHandlers().end()) { st.ctx.Fail("unknown settings section"); ok = false; break; }
                std::function<void()> apply;
                if (!Guarded(st, [&] { return h->second(value, st.ctx, apply); })) { ok = false; break; }
                if (apply) applySettings.push_back(std::move(apply));
            }
        }
    }
    if (!ok) {
        DiscardBuilt(st);
        engine.EndBatch();
        if (st.ctx.error.empty()) st.ctx.error = file + ": scene could not be built";
        return Status::Fail(st.ctx.error);
    }
    if (beforeAwake) beforeAwake();
    // Accepted: its settings take effect before its first Awake.
    for (auto& apply : applySettings) apply();
    engine.EndBatch();
    return Ok{};
}

Result<GameObject*> SceneBuilder::Instantiate(const json& object, const std::string& file, Transform* parent)
{
    BuildState st;
    st.ctx.file = file;
    // A child joins its parent's scene; without a parent the object goes to the active scene.
    st.scene = parent ? parent->gameObject().scene() : Engine::Get().activeScene();
    Engine& engine = Engine::Get();
    engine.BeginBatch();
    GameObject* go = nullptr;
    // The second step runs only if the first succeeded. The object counts as a root even under a
    // parent, so a failure removes just the new tree and leaves the parent alone.
    bool ok = Guarded(st, [&] { return (go = BuildObject(object, parent, st, "", 0, true)) != nullptr; }) &&
              Guarded(st, [&] { return RunFixups(st); });
    if (!ok) {
        DiscardBuilt(st);
        engine.EndBatch();
        return Result<GameObject*>::Fail(st.ctx.error.empty() ? file + ": object could not be built" : st.ctx.error);
    }
    engine.EndBatch();
    return go;
}

Result<GameObject*> SceneBuilder::Instantiate(const Template& t, Transform* parent)
{
    return Instantiate(t.root, t.file, parent);
}

Result<GameObject*> SceneBuilder::Instantiate(const Template& t, Vec3 position, Quat rotation, Transform* parent)
{
    // Works on a copy, since the template is shared by later instances. The stored position and
    // rotation are removed because the arguments replace them, in world space even under a parent;
    // the stored scale stays.
    json root = t.root;
    root.erase("position");
    root.erase("rotation");
    auto r = Instantiate(root, t.file, parent);
    if (r) {
        r.value()->transform().setPosition(position);
        r.value()->transform().setRotation(rotation);
    }
    return r;
}

namespace {
// Gives every object in the tree a unique id made from its name, parents before children. Three
// objects named "Crate" become "Crate", "Crate#2" and "Crate#3"; an empty name counts as "object".
void CollectIds(const GameObject& go, std::map<const GameObject*, std::string>& ids, std::set<std::string>& used)
{
    std::string base = go.name.empty() ? "object" : go.name;
    std::string id = base;
    for (int n = 2; used.count(id); ++n) id = base + "#" + std::to_string(n);
    used.insert(id);
    ids[&go] = id;
    for (Transform* t : go.transform().children()) CollectIds(t->gameObject(), ids, used);
}

// Writes one object and its subtree in the form BuildObject reads. `ids` must come from CollectIds
// on the same tree, because at() throws for an object it does not hold.
json DumpObject(const GameObject& go, const std::map<const GameObject*, std::string>& ids, WriteContext& wc)
{
    json j;
    j["id"] = ids.at(&go);
    j["name"] = go.name;
    if (go.tag != "Untagged") j["tag"] = go.tag;
    // A layer without a name is written as its number; ReadLayer accepts both forms.
    if (go.layer != 0) j["layer"] = Layers::LayerToName(go.layer).empty() ? json(go.layer) : json(Layers::LayerToName(go.layer));
    if (!go.activeSelf()) j["active"] = false;
    const Transform& t = go.transform();
    j["position"] = FieldTraits<Vec3>::Write(t.localPosition(), wc);
    j["rotation"] = FieldTraits<Quat>::Write(t.localRotation(), wc);
    if (t.localScale() != Vec3::one()) j["scale"] = FieldTraits<Vec3>::Write(t.localScale(), wc);
    json comps = json::array();
    for (auto& c : go.components()) {
        if (c->destroyRequested()) continue;
        const ComponentType* type = ComponentRegistry::Get().TypeOf(*c);
        if (!type) continue; // not a scene type (made by code): not part of the data
        json cj = type->write(*c, wc);
        cj["type"] = type->name;
        if (!c->enabled()) cj["enabled"] = false;
        comps.push_back(std::move(cj));
    }
    if (!comps.empty()) j["components"] = std::move(comps);
    json children = json::array();
    for (Transform* ch : t.children())
        if (!ch->gameObject().destroyRequested()) children.push_back(DumpObject(ch->gameObject(), ids, wc));
    if (!children.empty()) j["children"] = std::move(children);
    return j;
}
} // namespace

json SceneBuilder::Dump(const GameObject& root)
{
    std::map<const GameObject*, std::string> ids;
    std::set<std::string> used;
    CollectIds(root, ids, used);
    WriteContext wc;
    // A reference to an object outside the dumped tree gets an empty id, as the data has nothing
    // to name it by. Clone handles the same case differently.
    wc.idOf = [&ids](const GameObject* go) {
        auto it = ids.find(go);
        return it == ids.end() ? std::string() : it->second;
    };
    return DumpObject(root, ids, wc);
}

// Copies by dumping the tree to data and building that data again, so only component types known
// to the registry are copied. Returns null, after logging the reason, if the build fails.
GameObject* SceneBuilder::Clone(const GameObject& original, Transform* parent)
{
    // References that leave the tree keep pointing at the same outside objects.
    std::map<const GameObject*, std::string> ids;
    std::set<std::string> used;
    CollectIds(original, ids, used);
    std::map<std::string, GameObject*> outside;
    WriteContext wc;
    wc.idOf = [&](const GameObject* go) -> std::string {
        auto it = ids.find(go);
        if (it != ids.end()) return it->second;
        // Makes up an id for an outside object from its handle: index 12, generation 3 gives
        // "/outside#12.3". It is noted in `outside` so that the build can map it back to the live
        // object.
        std::string id = "/outside#" + std::to_string(go->id().index) + "." + std::to_string(go->id().generation);
        outside[id] = const_cast<GameObject*>(go);
        return id;
    };
    json data = DumpObject(original, ids, wc);
    BuildState st;
    st.ctx.file = "(copy of " + original.name + ")";
    st.scene = parent ? parent->gameObject().scene() : original.scene();
    // Must follow DumpObject, which fills `outside` as it writes references. These objects are in
    // the id table but not among the roots, so discarding a failed copy does not touch them.
    for (auto& [id, go] : outside) st.ids[id] = go;
    Engine& engine = Engine::Get();
    engine.BeginBatch();
    GameObject* go = nullptr;
    bool ok = Guarded(st, [&] { return (go = BuildObject(data, parent, st, "", 0, true)) != nullptr; }) &&
              Guarded(st, [&] { return RunFixups(st); });
    if (!ok) {
        Log::Error("Copying " + original.name + " failed: " + st.ctx.error);
        DiscardBuilt(st);
        engine.EndBatch();
        return nullptr;
    }
    // The data holds the position relative to the original's parent, which this copy lacks. An
    // original at local x = 1 under an unrotated, unscaled parent at x = 10 stands at 11, and the
    // copy is moved there. With a parent given, the local values apply to that parent instead.
    if (!parent) {
        go->transform().setPosition(original.transform().position());
        go->transform().setRotation(original.transform().rotation());
    }
    go->name = original.name + "(Clone)";
    engine.EndBatch();
    return go;
}

void SceneBuilder::RegisterSettings(const std::string& section, SettingsHandler handler)
{
    // Registering a section again replaces its earlier handler.
    SettingsHandlers()[section] = std::move(handler);
}

void SceneBuilder::RegisterSettingsPrefetch(const std::string& section, SettingsPrefetch prefetch)
{
    SettingsPrefetches()[section] = std::move(prefetch);
}

// Walks the registered prefetches rather than the document's sections, so a section without one is
// passed over silently. A malformed document is ignored here too; Build reports it.
void SceneBuilder::PrefetchSettings(const json& doc)
{
    if (!doc.is_object() || !doc.contains("settings") || !doc["settings"].is_object()) return;
    for (auto& [section, prefetch] : SettingsPrefetches())
        if (auto it = doc["settings"].find(section); it != doc["settings"].end()) prefetch(*it);
}

} // namespace gh
