// Scene files become objects with their fields and references; bad files fail
// with an error that names the file, the object and the field.
#include <cmath>

#include <gtest/gtest.h>

#include "engine/core/Json.h"

#include "engine/scene/ComponentRegistry.h"
#include "support/TestWorld.h"

using grimhold::test::TestWorld;

namespace {
// Declared in the order of the names given to EnumNames below, which match by position: Random is
// 1 and so takes the second name. A number with no name, such as 7, is refused when a scene is
// read.
enum class Mode { Ordered, Random };
} // namespace
// Specialised between two anonymous namespaces because a template of gh can only be specialised
// from a namespace that encloses it. A new enumerator needs its name added here at the same
// position.
template <> struct gh::EnumNames<Mode> { static constexpr const char* names[] = {"Ordered", "Random"}; };

namespace {
// A plain struct, not a component: its own Fields lets it sit inside Probe as a nested value, and
// errors in it carry the dotted path, as in patrol.idleTime.
struct Waypoints {
    std::vector<gh::Ref<gh::GameObject>> points;
    float idleTime = 2;
    // A template on the visitor, so one list of names can serve different passes over the fields.
    // A member left out here cannot be set from a scene.
    static void Fields(auto& f)
    {
        f("points", &Waypoints::points);
        f("idleTime", &Waypoints::idleTime);
    }
};

// Holds one field of each kind the tests read: number, whole number, flag, text, vector, enum,
// nested struct, object reference and component reference. The defaults differ from the values in
// kScene for A, so a field that was skipped shows up as a failed check.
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
    // This and hits are missing from Fields on purpose of the tests' bookkeeping: they are written
    // only by Awake and Hit, never by scene data.
    bool sawPartnerInAwake = false;
    int hits = 0;

    // A comes before its partner B in kScene, so this is true only if references are resolved
    // after all objects exist and before the first Awake runs.
    void Awake() { sawPartnerInAwake = bool(partner); }
    // Adds rather than assigns, so a call made twice, or one that should have been skipped,
    // changes the total.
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
    // Events find methods by these strings. Fly is not listed, which is what the UnknownMethod
    // case relies on.
    static void Methods(auto& m) { m("Hit", &Probe::Hit); }
};

// Holds nothing but an event, so a test can fire it by hand with Invoke or leave it unbound.
struct Caller : gh::Component {
    gh::MethodCall onFire;
    static void Fields(auto& f) { f("onFire", &Caller::onFire); }
};

// Scene text names component types by string, so each test calls this before it loads or builds
// anything. Several tests may share a process, so registering a name again has to be harmless.
void Register()
{
    gh::RegisterComponent<Probe>("Probe");
    gh::RegisterComponent<Caller>("Caller");
}

// References run both ways: A points forward to b and b/c, which are defined after it, and B's
// event points back to A. C is inactive, so the scene also shows that a reference to an inactive
// object resolves.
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
    // The file gives the layer by name; GrabObjects is stored as its number, 8.
    EXPECT_EQ(a->layer, 8);
    // A yaw of 90 degrees turns forward from +Z to +X, so x is sin 90 = 1, give or take rounding
    // in the rotation.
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
    // The file names an object, "b", but the field refers to a Probe, so the reference lands on
    // that object's component. The WrongComponentReference case covers an object that has none.
    EXPECT_EQ(p->partner.get(), b->GetComponent<Probe>());
    EXPECT_TRUE(p->sawPartnerInAwake);
    ASSERT_EQ(p->patrol.points.size(), 2u);
    EXPECT_EQ(p->patrol.points[1].get(), c);
    EXPECT_FLOAT_EQ(p->patrol.idleTime, 4.0f);
    // Invoke is given no value here, so the arg of 5 written in the scene is what reaches Hit.
    b->GetComponent<Caller>()->onFire.Invoke();
    EXPECT_EQ(p->hits, 5);
}

// Shared by two suites that read json differently: SceneBuilderErrors loads it as a whole scene,
// TemplateEntryStrictness pastes it into an object entry as a few more keys.
struct BadScene {
    const char* name;
    std::string json;
    const char* expected; // part of the error
};

class SceneBuilderErrors : public ::testing::TestWithParam<BadScene> {};

TEST_P(SceneBuilderErrors, FailWithFileObjectAndFieldAndLeaveNothingBehind)
{
    Register();
    TestWorld w;
    gh::Status s = w.LoadSceneText(GetParam().json, "broken");
    // Stops here if the load succeeded, since the lines below read the error text of a failed
    // status.
    ASSERT_FALSE(s.ok());
    EXPECT_NE(s.error().find("broken.json"), std::string::npos) << s.error();
    EXPECT_NE(s.error().find(GetParam().expected), std::string::npos) << s.error();
    // A frame runs before the lookup, so the check covers what the world holds once it carries on
    // after the failure. Most cases name their object X for this check.
    w.Step();
    EXPECT_EQ(w.Find("X"), nullptr);
}

// The number cases sit just past a type's range: 4294967296 is 2^32 and would wrap to 0 in 32
// bits, and layer 4294967297 would wrap to 1, a plausible layer. 1e39 fits a double but not a
// float, whose largest value is about 3.4e38, while 1e999 does not even fit a double and fails in
// the parser. The lambda turns each name into a test name, so names must be unique and free of
// spaces and punctuation.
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
        BadScene{"DuplicateId", R"({"objects":[{"id":"x","name":"X"},{"id":"x","name":"X2"}]})", "duplicate id"},
        // Values nlohmann cannot hold or that do not fit the field: errors, never exceptions or wrapped values.
        BadScene{"NumberBeyondADouble", R"({"objects":[{"id":"x","name":"X","components":[{"type":"Probe","speed":1e999}]}]})", "not valid JSON"},
        BadScene{"NameOfTheWrongType", R"({"objects":[{"id":"x","name":5}]})", "object 'x': \"name\" must be a string"},
        BadScene{"IdOfTheWrongType", R"({"objects":[{"id":7,"name":"X"}]})", "\"id\" must be a string"},
        BadScene{"WholeNumberTooLarge", R"({"objects":[{"id":"x","name":"X","components":[{"type":"Probe","count":4294967296}]}]})", "field 'count': expected a whole number from -2147483648 to 2147483647"},
        BadScene{"FloatBeyondTheInt", R"({"objects":[{"id":"x","name":"X","components":[{"type":"Probe","count":1e20}]}]})", "field 'count': expected a whole number from"},
        BadScene{"FloatBeyondAFloat", R"({"objects":[{"id":"x","name":"X","components":[{"type":"Probe","speed":1e39}]}]})", "field 'speed': number out of range"},
        BadScene{"VectorBeyondAFloat", R"({"objects":[{"id":"x","name":"X","position":[0,-1e300,0]}]})", "field 'position': number out of range"},
        BadScene{"EnumNumberWithoutAName", R"({"objects":[{"id":"x","name":"X","components":[{"type":"Probe","mode":7}]}]})", "field 'mode': no value 7"},
        BadScene{"MethodArgumentTooLarge", R"({"objects":[{"id":"x","name":"X","components":[{"type":"Caller","onFire":{"target":"x","component":"Probe","method":"Hit","arg":9999999999}}]}]})", "must fit 32 bits"},
        BadScene{"LayerNumberTooLarge", R"({"objects":[{"id":"x","name":"X","layer":4294967297}]})", "layer out of range"},
        BadScene{"NestedTooDeep", "{\"objects\":" + std::string(200, '[') + std::string(200, ']') + "}", "nested deeper than"}),
    [](const auto& info) { return std::string(info.param.name); });

// Two instances of one template both contain the ids root and eye, so the ids need the entry's id
// in front to stay distinct. The override is keyed by the template's own id, then by component
// type, then by field.
TEST(SceneBuilder, TemplatesGetPrefixedIdsAndOverrides)
{
    Register();
    TestWorld w;
    gh::Template t;
    t.name = "Pair";
    t.file = "Pair.json";
    t.root = gh::json::parse(R"({"id":"root","name":"Pair","components":[{"type":"Probe","target":"eye"}],
                                  "children":[{"id":"eye","name":"Eye","components":[{"type":"Probe","speed":1}]}]})");
    // Entries find the template by this name, so it must be added before the scene is loaded.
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
    // "eye" was written inside the template, so it means the eye of the same instance, not that of
    // Second.
    EXPECT_EQ(first->GetComponent<Probe>()->target.get(), eye);
    EXPECT_FLOAT_EQ(eye->GetComponent<Probe>()->speed, 9.0f);
    // "two" was written in the scene's override, so it is looked up among the scene's ids, where
    // the entry's id stands for the root of that instance.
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
    // A lies outside the copied subtree of B, so the copy's event must still point at the original
    // A.
    EXPECT_EQ(copy->GetComponent<Caller>()->onFire.target.get(), w.Find("A"));
    EXPECT_EQ(copy->transform().childCount(), 1);
    // Dump writes an enum by its name, not its number. The speed can be compared exactly because
    // 2.5 has an exact binary form.
    gh::json dump = gh::SceneBuilder::Dump(*w.Find("A"));
    EXPECT_EQ(dump["components"][0]["mode"], "Random");
    EXPECT_EQ(dump["components"][0]["speed"], 2.5);
}

TEST(SceneBuilder, AFailedInstantiateUnderAParentLeavesNothingBehind)
{
    Register();
    TestWorld w;
    gh::GameObject* parent = w.Create("Parent");
    // The fault is in the child, so it is met below the new root Half; the whole new subtree has
    // to go, while Parent, which existed before the call, stays.
    auto r = gh::SceneBuilder::Instantiate(gh::json::parse(R"({"name": "Half", "children": [
        {"name": "Bad", "components": [{"type": "Probe", "speed": "fast"}]}]})"), "inline.json", &parent->transform());
    EXPECT_FALSE(r.ok());
    w.Step();
    EXPECT_EQ(w.Find("Half"), nullptr);
    EXPECT_EQ(w.Find("Bad"), nullptr);
    EXPECT_EQ(parent->transform().childCount(), 0);
}

namespace {
// A template whose root points at its child and lists both in its patrol.
void AddPairTemplate()
{
    gh::Template t;
    t.name = "Pair";
    t.file = "templates/Pair.json";
    t.root = gh::ParseJson(R"({"id":"root","name":"Pair","components":[{"type":"Probe","target":"eye","patrol":{"points":["eye"]}}],
                               "children":[{"id":"eye","name":"Eye","components":[{"type":"Probe","speed":1}]}]})", t.file).value();
    gh::Assets::Add("Pair", std::make_shared<gh::Template>(t));
}
} // namespace

// The keys an entry sets on its object are checked the same way whether the
// entry builds a template or a plain object.
class TemplateEntryStrictness : public ::testing::TestWithParam<BadScene> {};

// Runs each case twice, as a plain entry and as one that builds Pair, and expects the same
// message. For LayerUnknown the second entry is {"id":"x","template":"Pair","layer":"Nowhere"}.
TEST_P(TemplateEntryStrictness, RejectsWhatAPlainEntryRejects)
{
    Register();
    for (bool templated : {false, true}) {
        TestWorld w;
        AddPairTemplate();
        std::string entry = std::string(R"({"id":"x",)") + (templated ? R"("template":"Pair",)" : "") + GetParam().json + "}";
        gh::Status s = w.LoadSceneText(R"({"objects":[)" + entry + "]}", "broken");
        ASSERT_FALSE(s.ok()) << entry;
        EXPECT_NE(s.error().find(GetParam().expected), std::string::npos) << (templated ? "template: " : "plain: ") << s.error();
    }
}

// Each json is a fragment without outer braces, because the test adds the id, the optional
// template key and the braces around it.
INSTANTIATE_TEST_SUITE_P(
    Cases, TemplateEntryStrictness,
    ::testing::Values(
        BadScene{"TagNotAString", R"("tag": false)", "\"tag\" must be a string"},
        BadScene{"NameNotAString", R"("name": 5)", "\"name\" must be a string"},
        BadScene{"ActiveNotABool", R"("active": "yes")", "\"active\" must be true or false"},
        BadScene{"ComponentEnabledNotABool", R"("components": [{"type": "Probe", "enabled": "yes"}])", "\"enabled\" must be true or false"},
        BadScene{"ComponentWithoutType", R"("components": [{"speed": 1}])", "a component needs a \"type\""},
        BadScene{"ComponentsNotAList", R"("components": {"type": "Probe"})", "\"components\" must be an array"},
        BadScene{"ChildrenNotAList", R"("children": 3)", "\"children\" must be an array"},
        BadScene{"LayerUnknown", R"("layer": "Nowhere")", "unknown layer"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SceneBuilder, AnOverrideIsAsStrictAsAComponentEntry)
{
    Register();
    // In turn: a flag that is text, an attempt to change the component's type, a number too large
    // for a float, and a value that is not an object at all.
    for (const char* bad : {R"({"root":{"Probe":{"enabled":"yes"}}})", R"({"root":{"Probe":{"type":"Caller"}}})",
                            R"({"root":{"Probe":{"speed":1e39}}})", R"({"root":{"Probe":5}})"}) {
        TestWorld w;
        AddPairTemplate();
        gh::Status s = w.LoadSceneText(std::string(R"({"objects":[{"id":"one","template":"Pair","overrides":)") + bad + "}]}", "broken");
        ASSERT_FALSE(s.ok()) << bad;
        // The error names the built object: the entry's id "one" joined to the template's id
        // "root".
        EXPECT_NE(s.error().find("object 'one/root', component Probe"), std::string::npos) << s.error();
    }
}

TEST(SceneBuilder, AnOverriddenListOfReferencesPointsWhereTheOverrideSays)
{
    Register();
    TestWorld w;
    AddPairTemplate();
    // The template's patrol has one point; the override's has many, so the list's storage moves.
    // Written in the scene, so in the scene's ids: the instance's objects are "one/<id>".
    std::string points = R"(["one/eye")";
    // The list already starts with the eye, so i = 0 adds the root at index 1 and i = 1 adds the
    // eye at index 2. Even indexes are therefore the eye and odd ones the root, as the loop below
    // expects.
    for (int i = 0; i < 40; ++i) points += i % 2 ? R"(,"one/eye")" : R"(,"one/root")";
    points += "]";
    gh::Status s = w.LoadSceneText(R"({"objects":[{"id":"one","template":"Pair","name":"First",
        "overrides":{"root":{"Probe":{"patrol":{"points":)" + points + R"(},"target":"one/root"}}}}]})");
    ASSERT_TRUE(s.ok()) << s.error();
    gh::GameObject* first = w.Find("First");
    gh::GameObject* eye = w.Find("Eye");
    ASSERT_TRUE(first && eye);
    auto* p = first->GetComponent<Probe>();
    // 1 + 40 points: the override replaces the template's single point, where appending would give
    // 42.
    ASSERT_EQ(p->patrol.points.size(), 41u);
    for (size_t i = 0; i < p->patrol.points.size(); ++i)
        EXPECT_EQ(p->patrol.points[i].get(), i % 2 == 0 ? eye : first) << i;
    EXPECT_EQ(p->target.get(), first);
}

TEST(SceneBuilder, OverridesNestedBeyondTheLimitAreACleanError)
{
    Register();
    TestWorld w;
    AddPairTemplate();
    // Deep enough to overflow the stack of anything that copies or walks it recursively.
    const int depth = 200000;
    std::string deep = std::string(depth, '[') + std::string(depth, ']');
    gh::Status s = w.LoadSceneText(R"({"objects":[{"id":"one","template":"Pair","overrides":{"root":{"Probe":{"speed":)" + deep + "}}}}]}", "deep");
    ASSERT_FALSE(s.ok());
    // The message is the parser's, so the text is turned away before any override is looked at.
    EXPECT_NE(s.error().find("deep.json: not valid JSON (nested deeper than"), std::string::npos) << s.error();
}

TEST(SceneBuilder, TemplatesThatMultiplyStopAtTheObjectLimit)
{
    Register();
    TestWorld w;
    // Each level holds the next one twice: 2^25 objects if nothing stopped it.
    for (int level = 0; level < 25; ++level) {
        // Each template names the next level, which is added only on the next pass; the names
        // matter only once the scene below is built. Level24 is a leaf and ends the chain.
        gh::Template t;
        t.name = "Level" + std::to_string(level);
        t.file = t.name + ".json";
        std::string next = "Level" + std::to_string(level + 1);
        // The extra braces matter to nlohmann: each inner pair becomes an object with one key, and
        // the two objects together become an array of children.
        t.root = level == 24 ? gh::json{{"name", "Leaf"}}
                             : gh::json{{"name", "Node"}, {"children", {{{"template", next}}, {{"template", next}}}}};
        gh::Assets::Add(t.name, std::make_shared<gh::Template>(t));
    }
    gh::Status s = w.LoadSceneText(R"({"objects":[{"template":"Level0"}]})", "bomb");
    ASSERT_FALSE(s.ok());
    EXPECT_NE(s.error().find("more than 100000 objects"), std::string::npos) << s.error();
    w.Step();
    EXPECT_EQ(w.Find("Leaf"), nullptr);
}

TEST(SceneBuilder, AnExceptionWhileReadingBecomesTheBuildsError)
{
    Register();
    // A settings reader that trusts its section: nlohmann throws, the build fails with where it was.
    gh::SceneBuilder::RegisterSettings("trusting", [](const gh::json& section, gh::ReadContext&, std::function<void()>&) {
        return section.at("missing").get<int>() > 0;
    });
    TestWorld w;
    // X is a valid object in the same scene, so its absence afterwards shows that a failure in the
    // settings discards the objects too.
    gh::Status s = w.LoadSceneText(R"({"objects":[{"id":"x","name":"X"}],"settings":{"trusting":{"present":1}}})", "thrown");
    ASSERT_FALSE(s.ok());
    // Matched only up to the opening bracket, so the test does not depend on the wording of the
    // library's exception.
    EXPECT_NE(s.error().find("thrown.json: object 'settings', field 'trusting': unreadable value ("), std::string::npos) << s.error();
    w.Step();
    EXPECT_EQ(w.Find("X"), nullptr);
}

TEST(SceneBuilder, AnObjectWithAnUnboundEventCopies)
{
    Register();
    TestWorld w;
    ASSERT_TRUE(w.LoadSceneText(R"({"objects":[{"id":"x","name":"X","components":[{"type":"Caller"}]}]})").ok());
    gh::GameObject* copy = gh::SceneBuilder::Clone(*w.Find("X"));
    ASSERT_NE(copy, nullptr);
    // With no onFire in the scene the event has no target and an empty component name, and copying
    // must accept that instead of trying to resolve it.
    EXPECT_TRUE(copy->GetComponent<Caller>()->onFire.component.empty());
}

TEST(SceneBuilder, AFloatEventValueOutsideAnIntSkipsTheCall)
{
    Register();
    TestWorld w;
    ASSERT_TRUE(w.LoadSceneText(R"({"objects":[{"id":"a","name":"A","components":[{"type":"Probe"},
        {"type":"Caller","onFire":{"target":"a","component":"Probe","method":"Hit"}}]}]})").ok());
    gh::GameObject* a = w.Find("A");
    // 3e9 is above 2147483647 and NaN has no whole value; converting either to int is undefined in
    // C++, so the call must be skipped. Each skipped call logs its own message, hence two below.
    a->GetComponent<Caller>()->onFire.Invoke(3e9f);
    a->GetComponent<Caller>()->onFire.Invoke(std::nanf(""));
    EXPECT_EQ(a->GetComponent<Probe>()->hits, 0);
    EXPECT_EQ(w.log().countContaining("wrong kind"), 2);
    // A float that fits is converted and passed on. Hits goes from 0 to 4, which also shows that
    // the two skipped calls left the event usable.
    a->GetComponent<Caller>()->onFire.Invoke(4.0f);
    EXPECT_EQ(a->GetComponent<Probe>()->hits, 4);
}
