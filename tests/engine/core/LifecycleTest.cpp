// Component moments run in the engine's order and stop where they should.
#include <gtest/gtest.h>

#include "support/TestWorld.h"

using grimhold::test::TestWorld;

namespace {
// Awake runs inside AddComponent, so the trace is global to the test.
std::vector<std::string>* out = nullptr;
// Appends each callback's name to the vector behind out, so out has to be set before AddComponent,
// which may already call Awake.
struct Recorder : gh::Component {
    void Awake() { out->push_back("Awake"); }
    void OnEnable() { out->push_back("OnEnable"); }
    void Start() { out->push_back("Start"); }
    void FixedUpdate() { out->push_back("FixedUpdate"); }
    void Update() { out->push_back("Update"); }
    void LateUpdate() { out->push_back("LateUpdate"); }
    void OnGUI() { out->push_back("OnGUI"); }
    void OnDisable() { out->push_back("OnDisable"); }
    void OnDestroy() { out->push_back("OnDestroy"); }
};

struct Counter : gh::Component {
    // Plain counters, read by the tests through the component pointer while the object lives.
    int updates = 0, starts = 0;
    void Start() { ++starts; }
    void Update() { ++updates; }
};

struct Spawner : gh::Component {
    Counter* spawned = nullptr;
    void Update()
    {
        // The pointer doubles as a guard: the child is made in the first Update only, so later
        // frames do not add more counters.
        if (!spawned) spawned = gh::Engine::Get().CreateGameObject("child")->AddComponent<Counter>();
    }
};
} // namespace

TEST(Lifecycle, MomentsRunInTheFramesOrder)
{
    std::vector<std::string> log; // outlives the world, which still calls OnDestroy
    TestWorld w;
    gh::GameObject* go = w.Create("a");
    // Switched off before the component is added, which holds Awake back until SetActive(true)
    // below.
    go->SetActive(false);
    out = &log;
    go->AddComponent<Recorder>();
    EXPECT_TRUE(log.empty()); // an inactive object does not wake
    go->SetActive(true);
    // 0.02 s is exactly one physics step, so FixedUpdate shows up once in the expected list.
    w.Step(0.02f);
    EXPECT_EQ(log, (std::vector<std::string>{"Awake", "OnEnable", "Start", "FixedUpdate", "Update", "LateUpdate", "OnGUI"}));
}

TEST(Lifecycle, DestructionTakesEffectAtTheEndOfTheFrame)
{
    std::vector<std::string> log; // outlives the world, which still calls OnDestroy
    TestWorld w;
    gh::GameObject* parent = w.Create("parent");
    gh::GameObject* child = w.Create("child");
    child->transform().SetParent(&parent->transform());
    out = &log;
    // Refs rather than raw pointers, because they can still be asked about their target after it
    // is gone.
    gh::Ref<Recorder> ref = child->AddComponent<Recorder>();
    gh::Ref<gh::GameObject> childRef = child;
    // Only the parent is named; the child and its component have to go with it.
    gh::Destroy(parent);
    EXPECT_TRUE(ref); // still there until the frame ends
    w.Step();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(childRef);
    // Guards the size() - 2 below against wrapping around. Only the last two entries are compared,
    // since the callbacks of the frame itself may come before them.
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2], "OnDisable");
    EXPECT_EQ(log.back(), "OnDestroy");
}

TEST(Lifecycle, StartWaitsUntilTheComponentIsFirstEnabled)
{
    TestWorld w;
    auto* c = w.Create()->AddComponent<Counter>();
    // Disabled before any frame has run, so Start has not had its chance yet.
    c->setEnabled(false);
    w.StepFrames(3);
    EXPECT_EQ(c->starts, 0);
    EXPECT_EQ(c->updates, 0);
    c->setEnabled(true);
    w.StepFrames(2);
    EXPECT_EQ(c->starts, 1);
    // Two frames give two updates: Start and the first Update share a frame.
    EXPECT_EQ(c->updates, 2);
    // Switching off and on again must not bring Start back; it runs once in a component's life.
    c->setEnabled(false);
    c->setEnabled(true);
    w.Step();
    EXPECT_EQ(c->starts, 1);
}

TEST(Lifecycle, ComponentsMadeDuringUpdateRunFromTheNextFrame)
{
    TestWorld w;
    auto* s = w.Create()->AddComponent<Spawner>();
    w.Step();
    ASSERT_NE(s->spawned, nullptr);
    // The child was made inside this frame's Update pass, so the pass must not reach it. On the
    // next step it gets Start and Update together, giving 1 and 1.
    EXPECT_EQ(s->spawned->updates, 0);
    w.Step();
    EXPECT_EQ(s->spawned->starts, 1);
    EXPECT_EQ(s->spawned->updates, 1);
}

TEST(Lifecycle, DeactivatingAParentStopsTheChildsMoments)
{
    TestWorld w;
    gh::GameObject* parent = w.Create("parent");
    gh::GameObject* child = w.Create("child");
    child->transform().SetParent(&parent->transform());
    auto* c = child->AddComponent<Counter>();
    w.Step();
    parent->SetActive(false);
    // The child's own flag stays true; it is inactive only through its parent.
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
    w.StepFrames(3);
    // The single update comes from the step before the parent was switched off; the three later
    // frames add none.
    EXPECT_EQ(c->updates, 1);
    EXPECT_EQ(w.engine().FindObjectOfType<Counter>(), nullptr);
    // Passing true includes inactive objects in the search.
    EXPECT_EQ(w.engine().FindObjectOfType<Counter>(true), c);
}

TEST(Handles, ReadEmptyOnceTheirObjectIsGoneEvenWhenTheSlotIsReused)
{
    TestWorld w;
    gh::GameObject* a = w.Create("a");
    gh::Ref<gh::GameObject> ra = a;
    gh::Destroy(a);
    w.Step();
    EXPECT_FALSE(ra);
    gh::GameObject* b = w.Create("b"); // likely takes a's slot
    // The old handle must not come alive for the new object. The check holds whether or not the
    // slot is really reused.
    EXPECT_FALSE(ra);
    EXPECT_EQ(gh::Ref<gh::GameObject>(b).get(), b);
}

TEST(Lookups, FindByTagAndByInterfaceSeeOnlyActiveObjects)
{
    // Not derived from Component, so the lookups below have to find it through the concrete
    // component that implements it.
    struct IThing {
        virtual ~IThing() = default;
        virtual int value() = 0;
    };
    struct Thing : gh::Component, IThing {
        int value() override { return 7; }
    };
    TestWorld w;
    gh::GameObject* root = w.Create("root");
    gh::GameObject* kid = w.Create("kid");
    kid->transform().SetParent(&root->transform());
    kid->tag = "Player";
    kid->AddComponent<Thing>();
    EXPECT_EQ(w.engine().FindWithTag("Player"), kid);
    ASSERT_NE(root->GetComponentInChildren<IThing>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<IThing>()->value(), 7);
    // The upward search starts at the object itself, so kid finds its own component.
    EXPECT_EQ(kid->GetComponentInParent<Thing>(), kid->GetComponent<Thing>());
    kid->SetActive(false);
    EXPECT_EQ(w.engine().FindWithTag("Player"), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<IThing>(), nullptr);
    EXPECT_NE(root->GetComponentInChildren<IThing>(true), nullptr);
}

namespace {
struct Victim : gh::Component {
    // Static, because the component is already gone when the test reads the counts.
    static inline int disables = 0, destroys = 0;
    void OnDisable() { ++disables; }
    void OnDestroy() { ++destroys; }
};
struct Killer : gh::Component {
    gh::Ref<Victim> victim;
    // Asks for another destruction while one is already being carried out, which is the case the
    // test below is about.
    void OnDestroy() { gh::Destroy(victim.get()); }
};
} // namespace

TEST(Lifecycle, AComponentDestroyedFromAnotherOnDestroyStillGetsItsOwnCallbacks)
{
    TestWorld w;
    // Statics keep their values between runs in one process, so they start from zero here.
    Victim::disables = Victim::destroys = 0;
    gh::GameObject* survivor = w.Create("survivor");
    gh::Ref<Victim> victim = survivor->AddComponent<Victim>();
    gh::GameObject* doomed = w.Create("doomed");
    doomed->AddComponent<Killer>()->victim = victim;
    gh::Destroy(doomed);
    // One frame has to finish both destructions: the doomed object, and the victim its OnDestroy
    // adds.
    w.Step();
    EXPECT_FALSE(victim);
    EXPECT_EQ(Victim::disables, 1);
    EXPECT_EQ(Victim::destroys, 1);
    // Only the component was destroyed; the object that carried it stays.
    EXPECT_NE(w.Find("survivor"), nullptr);
}
