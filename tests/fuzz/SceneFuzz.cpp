// Scene files and templates as a modder with a broken editor writes them: any
// text builds or fails with an error naming the file, never a crash, a hang or
// memory without bound; a scene that builds can be copied, dumped, stepped and
// its bound methods called.
//
// An input is one JSON document: a scene, plus an optional "templates" object
// of template trees by name that its "template" entries can use. The component
// types here cover every kind of field a scene can set.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "engine/core/Engine.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/scene/Assets.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneBuilder.h"

namespace fuzz {
enum class Mode { Walk, Run, Hide };
enum class Bare { One, Two };
} // namespace fuzz
template <> struct gh::EnumNames<fuzz::Mode> { static constexpr const char* names[] = {"Walk", "Run", "Hide"}; };

namespace fuzz {

struct Route {
    std::vector<gh::Ref<gh::GameObject>> points;
    float wait = 1;
    gh::Vec2 range;
    static void Fields(auto& f)
    {
        f("points", &Route::points);
        f("wait", &Route::wait);
        f("range", &Route::range);
    }
};

struct Kitchen : gh::Component {
    bool flag = false;
    int count = 0;
    int64_t big = 0;
    uint8_t small = 0;
    unsigned int mask = 0;
    float speed = 1;
    double precise = 0;
    std::string label;
    gh::Vec2 v2;
    gh::Vec3 v3;
    gh::Quat turn;
    gh::Color tint;
    Mode mode = Mode::Walk;
    Bare bare = Bare::One;
    Route route;
    std::vector<Route> routes;
    std::vector<int> numbers;
    gh::Ref<gh::GameObject> target;
    gh::Ref<Kitchen> partner;
    std::vector<gh::Ref<Kitchen>> crew;
    gh::MethodCall onUse;
    int taken = 0;

    void Take(int n) { taken += n; }
    void Scale(float k) { speed *= k; }
    void Rename(std::string s) { label = std::move(s); }
    void Toggle() { flag = !flag; }

    static void Fields(auto& f)
    {
        f("flag", &Kitchen::flag);
        f("count", &Kitchen::count);
        f("big", &Kitchen::big);
        f("small", &Kitchen::small);
        f("mask", &Kitchen::mask);
        f("speed", &Kitchen::speed);
        f("precise", &Kitchen::precise);
        f("label", &Kitchen::label);
        f("v2", &Kitchen::v2);
        f("v3", &Kitchen::v3);
        f("turn", &Kitchen::turn);
        f("tint", &Kitchen::tint);
        f("mode", &Kitchen::mode);
        f("bare", &Kitchen::bare);
        f("route", &Kitchen::route);
        f("routes", &Kitchen::routes);
        f("numbers", &Kitchen::numbers);
        f("target", &Kitchen::target);
        f("partner", &Kitchen::partner);
        f("crew", &Kitchen::crew);
        f("onUse", &Kitchen::onUse);
    }
    static void Methods(auto& m)
    {
        m("Take", &Kitchen::Take);
        m("Scale", &Kitchen::Scale);
        m("Rename", &Kitchen::Rename);
        m("Toggle", &Kitchen::Toggle);
    }
};

struct Marker : gh::Component {
    gh::Ref<gh::GameObject> anchor;
    static void Fields(auto& f) { f("anchor", &Marker::anchor); }
};

void CheckResolved(gh::GameObject& go)
{
    // Every reference the build set resolves to a live object or reads as empty.
    if (auto* k = go.GetComponent<Kitchen>()) {
        for (auto& r : k->route.points) (void)r.get();
        for (auto& r : k->crew) (void)r.get();
        (void)k->target.get();
        (void)k->partner.get();
        k->onUse.Invoke(1e30f);
        k->onUse.Invoke(std::string("word"));
        k->onUse.Invoke(-7);
    }
}

} // namespace fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    gh::Log::SetStderr(std::getenv("GRIMHOLD_FUZZ_LOG") != nullptr); // quiet unless asked
    gh::RegisterComponent<fuzz::Kitchen>("Kitchen");
    gh::RegisterComponent<fuzz::Marker>("Marker");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto parsed = gh::ParseJson(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.json");
    if (!parsed) {
        FUZZ_CHECK(parsed.error().rfind("fuzz.json: ", 0) == 0);
        return 0;
    }
    gh::json& doc = parsed.value();
    // A fresh engine for each input: it holds the asset cache and loaders too.
    auto engine = std::make_unique<gh::Engine>();
    gh::Assets::RegisterLoader<gh::Template>([](const std::string& name) -> gh::Result<std::shared_ptr<gh::Template>> {
        return gh::Result<std::shared_ptr<gh::Template>>::Fail("no template " + name);
    });
    if (doc.is_object() && doc.contains("templates") && doc["templates"].is_object()) {
        for (auto& [name, root] : doc["templates"].items()) {
            auto t = std::make_shared<gh::Template>();
            t->name = name;
            t->file = "templates/" + name + ".json";
            t->root = root;
            gh::Assets::Add(name, t);
        }
        doc.erase("templates");
    }

    gh::SceneInfo* scene = engine->CreateScene("fuzz", "fuzz.json", -1);
    engine->SetActiveScene(scene);
    gh::Status s = gh::SceneBuilder::Build(doc, "fuzz.json", scene);
    if (!s) {
        FUZZ_CHECK(!s.error().empty());
        engine->Step(1.0f / 60.0f);
        FUZZ_CHECK(engine->objects().empty());
        return 0;
    }
    std::vector<gh::GameObject*> roots;
    for (gh::GameObject* go : engine->objects())
        if (!go->transform().parent()) roots.push_back(go);
    for (gh::GameObject* go : engine->objects()) fuzz::CheckResolved(*go);
    if (!roots.empty()) {
        gh::json dump = gh::SceneBuilder::Dump(*roots.front());
        FUZZ_CHECK(dump.is_object());
        FUZZ_CHECK(gh::SceneBuilder::Clone(*roots.front()) != nullptr);
    }
    engine->Step(1.0f / 60.0f);
    return 0;
}
