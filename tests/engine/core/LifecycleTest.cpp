// Component moments run in the engine's order and stop where they should.
#include <gtest/gtest.h>

#include "support/TestWorld.h"

using grimhold::test::TestWorld;

namespace {
struct Recorder : gh::Component {
    std::vector<std::string>* out = nullptr;
    void Awake() { out->push_back("Awake"); }
    void OnEnable() { out->push_back("OnEnable"); }
    void Start() { out->push_back("Start"); }
    void Update() { out->push_back("Update"); }
    void OnDisable() { out->push_back("OnDisable"); }
    void OnDestroy() { out->push_back("OnDestroy"); }
};
} // namespace

TEST(Lifecycle, MomentsRunInOrderAndDestructionWaitsForTheEndOfTheFrame)
{
    TestWorld w;
    std::vector<std::string> log;
    gh::GameObject* go = w.Create("a");
    go->SetActive(false);
    auto* r = go->AddComponent<Recorder>();
    r->out = &log;
    EXPECT_TRUE(log.empty()); // an inactive object does not wake
    go->SetActive(true);
    w.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"Awake", "OnEnable", "Start", "Update"}));
    gh::Ref<Recorder> ref = r;
    gh::Destroy(go);
    EXPECT_TRUE(ref); // still there until the frame ends
    w.Step();
    EXPECT_FALSE(ref);
    EXPECT_EQ(log.back(), "OnDestroy");
}
