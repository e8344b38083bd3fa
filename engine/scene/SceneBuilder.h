// Turns scene data (JSON) into objects and components, and objects back into
// data. A scene file:
//   { "settings": { "<section>": {...} },        // handed to the module that owns the section
//     "objects": [ <object>, ... ] }
// An object:
//   { "id": "door1", "name": "Door", "tag": "Interact", "layer": "Default", "active": true,
//     "position": [x,y,z], "rotation": [x,y,z], "scale": [x,y,z],
//     "components": [ {"type": "Door", "enabled": true, "<field>": value, ...} ],
//     "children": [ <object>, ... ],
//     "template": "Enemy",                          // build a template here (assets/templates/Enemy.json)
//     "overrides": { "<id in the template>": { "<Component>": { "<field>": value } } } }
// Ids are local to a file; inside a template instance they read "<instance id>/<id>".
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Result.h"
#include "engine/scene/Fields.h"

namespace gh {

// A template: one object tree kept as data and built on demand.
struct Template {
    std::string name;
    std::string file;
    json root;
};

class SceneBuilder {
public:
    // Reads and parses a scene or template file.
    static Result<json> ReadFile(const std::string& path);

    // Builds a whole scene document into `scene`. Every field and reference is set
    // before any Awake runs; `beforeAwake` runs just before the Awakes (the scene
    // loader unloads the old scene there). On error nothing of the new scene remains.
    static Status Build(const json& doc, const std::string& file, SceneInfo* scene,
                        const std::function<void()>& beforeAwake = {});

    // Builds one object tree (a template or a clone) under parent.
    static Result<GameObject*> Instantiate(const json& object, const std::string& file, Transform* parent = nullptr);
    static Result<GameObject*> Instantiate(const Template& t, Transform* parent = nullptr);
    static Result<GameObject*> Instantiate(const Template& t, Vec3 position, Quat rotation, Transform* parent = nullptr);

    // Copies an object tree with its components, re-pointing references inside the tree.
    static GameObject* Clone(const GameObject& original, Transform* parent = nullptr);

    // The data of an object tree (ids made up from names where needed).
    static json Dump(const GameObject& root);

    // A module that owns a section of a scene's "settings" reads it here and changes nothing:
    // what the section changes (the render settings, the next navigation bake) it leaves in
    // `apply`, which runs only once the whole scene is built and accepted, so a scene that
    // fails leaves the live game and the next scene as they were.
    using SettingsHandler = std::function<bool(const json& section, ReadContext& ctx, std::function<void()>& apply)>;
    static void RegisterSettings(const std::string& section, SettingsHandler handler);
    // Called with a section before the scene's objects are built (the handler reads it after
    // them), to start loading what it names early; it changes nothing and fails nothing.
    using SettingsPrefetch = std::function<void(const json& section)>;
    static void RegisterSettingsPrefetch(const std::string& section, SettingsPrefetch prefetch);
    // Runs the prefetches of a scene document's settings (Build does, first).
    static void PrefetchSettings(const json& doc);
};

} // namespace gh
