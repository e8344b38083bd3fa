// Scene files become objects with their fields and references; bad files fail
// with an error that names the file, the object and the field.
#include <gtest/gtest.h>

#include "engine/scene/ComponentRegistry.h"
#include "support/TestWorld.h"

using grimhold::test::TestWorld;

namespace {
enum class Mode { Ordered, Random };
} // namespace
template <> struct gh::EnumNames<Mode> { static constexpr const char* names[] = {"Ordered", "Random"}; };

namespace {
struct Waypoints {
    std::vector<gh::Ref<gh::GameObject>> points;
    float idleTime = 2;
    static void Fields(auto& f)
    {
        f("points", &Waypoints::points);
        f("idleTime", &Waypoints::idleTime);
    }
};

struct Probe : gh::Component {
    float speed = 1;
    int count = 0;
    bool on = false;
    std::string label;
    gh::Vec3 offset;
    Mode mode = Mode::Ordered;
    Waypoints patrol;
    gh::Ref<gh::GameObject> target;
    gh::Ref<Probe> partner;
    bool sawPartnerInAwake = false;
    int hits = 0;

    void Awake() { sawPartnerInAwake = bool(partner); }
    void Hit(int n) { hits += n; }

    static void Fields(auto& f)
    {
        f("speed", &Probe::speed);
        f("count", &Probe::count);
        f("on", &Probe::on);
        f("label", &Probe::label);
        f("offset", &Probe::offset);
        f("mode", &Probe::mode);
        f("patrol", &Probe::patrol);
        f("target", &Probe::target);
        f("partner", &Probe::partner);
    }
    static void Methods(auto& m) { m("Hit", &Probe::Hit); }
};

struct Caller : gh::Component {
    gh::MethodCall onFire;
    static void Fields(auto& f) { f("onFire", &Caller::onFire); }
};

void Register()
{
    gh::RegisterComponent<Probe>("Probe");
    gh::RegisterComponent<Caller>("Caller");
}

const char* kScene = R"({
  "objects": [
    { "id": "a", "name": "A", "tag": "Player", "layer": "GrabObjects", "position": [1, 2, 3], "rotation": [0, 90, 0],
      "components": [ { "type": "Probe", "speed": 2.5, "count": 3, "on": true, "label": "hi", "offset": [0, 1, 0],
                        "mode": "Random", "target": "b/c", "partner": "b",
                        "patrol": { "points": ["a", "b/c"], "idleTime": 4 } } ] },
    { "id": "b", "name": "B", "components": [ { "type": "Probe" }, { "type": "Caller",
        "onFire": { "target": "a", "component": "Probe", "method": "Hit", "arg": 5 } } ],
      "children": [ { "id": "b/c", "name": "C", "active": false } ] }
  ]
})";
} // namespace

TEST(SceneBuilder, BuildsObjectsFieldsAndReferencesBeforeAnyAwake)
{
    Register();
    TestWorld w;
    gh::Status s = w.LoadSceneText(kScene);
    ASSERT_TRUE(s.ok()) << s.error();
    gh::GameObject* a = w.Find("A");
    gh::GameObject* b = w.Find("B");
    gh::GameObject* c = w.Find("C");
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->tag, "Player");
    EXPECT_EQ(a->layer, 8);
    EXPECT_NEAR(a->transform().forward().x, 1.0f, 1e-5f);
    EXPECT_EQ(c->transform().parent(), &b->transform());
    EXPECT_FALSE(c->activeSelf());
    auto* p = a->GetComponent<Probe>();
    EXPECT_FLOAT_EQ(p->speed, 2.5f);
    EXPECT_EQ(p->count, 3);
    EXPECT_TRUE(p->on);
    EXPECT_EQ(p->label, "hi");
    EXPECT_EQ(p->mode, Mode::Random);
    EXPECT_EQ(p->target.get(), c);
    EXPECT_EQ(p->partner.get(), b->GetComponent<Probe>());
    EXPECT_TRUE(p->sawPartnerInAwake);
    ASSERT_EQ(p->patrol.points.size(), 2u);
    EXPECT_EQ(p->patrol.points[1].get(), c);
    EXPECT_FLOAT_EQ(p->patrol.idleTime, 4.0f);
    b->GetComponent<Caller>()->onFire.Invoke();
    EXPECT_EQ(p->hits, 5);
}

struct BadScene {
    const char* name;
    const char* json;
    const char* expected; // part of the error
};

class SceneBuilderErrors : public ::testing::TestWithParam<BadScene> {};

TEST_P(SceneBuilderErrors, FailWithFileObjectAndFieldAndLeaveNothingBehind)
{
    Register();
    TestWorld w;
    gh::Status s = w.LoadSceneText(GetParam().json, "broken");
    ASSERT_FALSE(s.ok());
    EXPECT_NE(s.error().find("broken.json"), std::string::npos) << s.error();
    EXPECT_NE(s.error().find(GetParam().expected), std::string::npos) << s.error();
    w.Step();
    EXPECT_EQ(w.Find("X"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SceneBuilderErrors,
    ::testing::Values(
        BadScene{"UnknownType", R"({"objects":[{"id":"x","name":"X","components":[{"type":"Nope"}]}]})", "object 'x': unknown component type \"Nope\""},
        BadScene{"UnknownField", R"({"objects":[{"id":"x","name":"X","components":[{"type":"Probe","sped":1}]}]})", "component Probe, field 'sped': unknown field"},
        BadScene{"WrongType", R"({"objects":[{"id":"x","name":"X","components":[{"type":"Probe","speed":"fast"}]}]})", "field 'speed': expected a number"},
        BadScene{"NestedWrongType", R"({"objects":[{"id":"x","name":"X","components":[{"type":"Probe","patrol":{"idleTime":true}}]}]})", "field 'patrol.idleTime'"},
        BadScene{"MissingReference", R"({"objects":[{"id":"x","name":"X","components":[{"type":"Probe","target":"ghost"}]}]})", "field 'target': no object with id \"ghost\""},
        BadScene{"WrongComponentReference", R"({"objects":[{"id":"x","name":"X","components":[{"type":"Probe","partner":"y"}]},{"id":"y","name":"Y"}]})", "has no component"},
        BadScene{"UnknownEnum", R"({"objects":[{"id":"x","name":"X","components":[{"type":"Probe","mode":"Sideways"}]}]})", "unknown value \"Sideways\""},
        BadScene{"UnknownLayer", R"({"objects":[{"id":"x","name":"X","layer":"Nowhere"}]})", "unknown layer"},
        BadScene{"UnknownMethod", R"({"objects":[{"id":"x","name":"X","components":[{"type":"Caller","onFire":{"target":"x","component":"Probe","method":"Fly"}}]}]})", "has no method \"Fly\""},
        BadScene{"DuplicateId", R"({"objects":[{"id":"x","name":"X"},{"id":"x","name":"X2"}]})", "duplicate id"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SceneBuilder, TemplatesGetPrefixedIdsAndOverrides)
{
    Register();
    TestWorld w;
    gh::Template t;
    t.name = "Pair";
    t.file = "Pair.json";
    t.root = gh::json::parse(R"({"id":"root","name":"Pair","components":[{"type":"Probe","target":"eye"}],
                                  "children":[{"id":"eye","name":"Eye","components":[{"type":"Probe","speed":1}]}]})");
    gh::Assets::Add("Pair", std::make_shared<gh::Template>(t));
    gh::Status s = w.LoadSceneText(R"({"objects":[
        {"id":"one","template":"Pair","name":"First","position":[5,0,0],
         "overrides":{"eye":{"Probe":{"speed":9,"target":"two"}}}},
        {"id":"two","template":"Pair","name":"Second"}]})");
    ASSERT_TRUE(s.ok()) << s.error();
    gh::GameObject* first = w.Find("First");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->transform().position().x, 5.0f);
    gh::GameObject* eye = &first->transform().GetChild(0)->gameObject();
    EXPECT_EQ(first->GetComponent<Probe>()->target.get(), eye);
    EXPECT_FLOAT_EQ(eye->GetComponent<Probe>()->speed, 9.0f);
    EXPECT_EQ(eye->GetComponent<Probe>()->target.get(), w.Find("Second"));
}

TEST(SceneBuilder, ACloneRepointsReferencesInsideItselfAndKeepsOutsideOnes)
{
    Register();
    TestWorld w;
    ASSERT_TRUE(w.LoadSceneText(kScene).ok());
    gh::GameObject* b = w.Find("B");
    gh::GameObject* copy = gh::SceneBuilder::Clone(*b);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name, "B(Clone)");
    EXPECT_EQ(copy->GetComponent<Caller>()->onFire.target.get(), w.Find("A"));
    EXPECT_EQ(copy->transform().childCount(), 1);
    gh::json dump = gh::SceneBuilder::Dump(*w.Find("A"));
    EXPECT_EQ(dump["components"][0]["mode"], "Random");
    EXPECT_EQ(dump["components"][0]["speed"], 2.5);
}

TEST(SceneBuilder, AFailedInstantiateUnderAParentLeavesNothingBehind)
{
    Register();
    TestWorld w;
    gh::GameObject* parent = w.Create("Parent");
    auto r = gh::SceneBuilder::Instantiate(gh::json::parse(R"({"name": "Half", "children": [
        {"name": "Bad", "components": [{"type": "Probe", "speed": "fast"}]}]})"), "inline.json", &parent->transform());
    EXPECT_FALSE(r.ok());
    w.Step();
    EXPECT_EQ(w.Find("Half"), nullptr);
    EXPECT_EQ(w.Find("Bad"), nullptr);
    EXPECT_EQ(parent->transform().childCount(), 0);
}
