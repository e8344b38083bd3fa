// Bodies, contacts, triggers, layers, queries and scene set-up of the physics module.
#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsTestWorld.h"
#include "engine/core/Layers.h"
#include "engine/core/Time.h"
#include "engine/scene/ProjectSettings.h"

using namespace gh;
using grimhold::test::ContactRecorder;
using grimhold::test::PhysicsWorldTest;

// The floor's top face is at y 0 and the crate is one unit high, so its centre must come to rest
// at 0.5. The 150 steps are 3 seconds, enough for it to land and settle. The speed and angle
// limits then tell real rest apart from a box that is still bouncing or tipping.
TEST(Rigidbody, DroppedBoxLandsAndRests)
{
    PhysicsWorldTest t;
    t.Floor();
    Rigidbody* box = t.DynamicBox("Crate", {0, 3, 0});
    t.Steps(150);
    Vec3 p = box->transform().position();
    EXPECT_NEAR(p.y, 0.5f, 0.03f);
    EXPECT_NEAR(p.x, 0.0f, 0.01f);
    EXPECT_LT(box->velocity().length(), 0.05f);
    EXPECT_LT(Quat::Angle(box->transform().rotation(), Quat::identity()), 1.0f);
}

TEST(Rigidbody, StandsStillWhileTheTimeScaleIsZero)
{
    PhysicsWorldTest t;
    Rigidbody* box = t.DynamicBox("Crate", {0, 3, 0});
    t.Steps(5);
    float y = box->transform().position().y;
    Time::setTimeScale(0);
    t.Steps(20);
    // Compared exactly, not within a tolerance: at time scale zero the 20 frames must not touch
    // the transform at all.
    EXPECT_EQ(box->transform().position().y, y);
    Time::setTimeScale(1);
    t.Steps(5);
    EXPECT_LT(box->transform().position().y, y);
}

// Both objects carry a recorder, because each side gets its own view of the same contact: the
// other object, the other body if there is one, and a normal that points towards the receiver.
TEST(Rigidbody, LandingReportsOneCollisionEnterPerNewContact)
{
    PhysicsWorldTest t;
    GameObject* floor = t.Floor();
    floor->tag = "Untagged";
    auto* floorRec = floor->AddComponent<ContactRecorder>();
    Rigidbody* box = t.DynamicBox("Crate", {0, 2, 0});
    auto* rec = box->gameObject().AddComponent<ContactRecorder>();
    t.Steps(100);
    ASSERT_EQ(rec->collisions.size(), 1u);
    // This reference points into the recorder's vector. The second landing below pushes another
    // element, which may reallocate it, so c is read only before that.
    const Collision& c = rec->collisions[0];
    EXPECT_EQ(c.gameObject, floor);
    // The floor has a collider but no Rigidbody, so the box sees null here, while the floor's own
    // record names the box's body.
    EXPECT_EQ(c.rigidbody, nullptr);
    ASSERT_GT(c.contactCount(), 0);
    EXPECT_GT(c.GetContact(0).normal.y, 0.9f);     // away from the floor, towards the box
    EXPECT_GT(c.relativeVelocity.y, 3.0f);         // the floor rushing up at the falling box
    ASSERT_EQ(floorRec->collisions.size(), 1u);
    EXPECT_EQ(floorRec->collisions[0].rigidbody, box);
    EXPECT_LT(floorRec->collisions[0].GetContact(0).normal.y, -0.9f);

    // Lifted and dropped again: one more contact, not one per step of resting.
    box->transform().setPosition({0, 2, 0});
    t.Steps(100);
    EXPECT_EQ(rec->collisions.size(), 2u);
}

// The same 0.02 second step gives each mode its own result. Force divides by mass and multiplies
// by time, 100 / 2 * 0.02 = 1. Acceleration leaves out the mass, 100 * 0.02 = 2. Impulse leaves
// out the time, 10 / 2 = 5. VelocityChange leaves out both and gives 3.
TEST(Rigidbody, ForceModesChangeVelocityAsTheirUnitsSay)
{
    struct Case { ForceMode mode; float mass; Vec3 push; float expectedVx; };
    const Case cases[] = {
        {ForceMode::Force, 2.0f, {100, 0, 0}, 100 / 2.0f * 0.02f},   // over one step
        {ForceMode::Acceleration, 2.0f, {100, 0, 0}, 100 * 0.02f},
        {ForceMode::Impulse, 2.0f, {10, 0, 0}, 10 / 2.0f},
        {ForceMode::VelocityChange, 2.0f, {3, 0, 0}, 3.0f},
    };
    for (const Case& c : cases) {
        PhysicsWorldTest t;
        Rigidbody* rb = t.DynamicBox("Item", {0, 5, 0});
        rb->useGravity = false;
        rb->mass = c.mass;
        // The body goes through one step before the push, so the force is added to a body that is
        // already being simulated.
        t.Steps(1);
        rb->AddForce(c.push, c.mode);
        t.Steps(1);
        EXPECT_NEAR(rb->velocity().x, c.expectedVx, 1e-3f) << int(c.mode);
        t.Steps(1);   // a force acts for one step only
        EXPECT_NEAR(rb->velocity().x, c.expectedVx, 1e-3f) << int(c.mode);
    }
}

// The volume spans -1 to 1 on x. The visitor starts well outside at 5, is set down at the centre
// for ten steps and is then taken away again. Its kinematic body is what makes the pair report at
// all, and both sides must count the same moments.
TEST(Triggers, ReportStayEveryStepAndExitOnce)
{
    PhysicsWorldTest t;
    GameObject* volume = t.Box("Eyes", {0, 0, 0}, {2, 2, 2}, true);
    volume->tag = "Eyes";
    auto* volRec = volume->AddComponent<ContactRecorder>();
    GameObject* mover = t.Box("Visitor", {5, 0, 0}, {0.5f, 0.5f, 0.5f});
    auto* rb = mover->AddComponent<Rigidbody>();
    rb->isKinematic = true;
    auto* rec = mover->AddComponent<ContactRecorder>();
    // A static collider inside a static trigger reports nothing: no body on either side.
    t.Box("Post", {0.5f, 0, 0}, {0.2f, 0.2f, 0.2f});

    t.Steps(3);
    EXPECT_EQ(rec->enters, 0);
    mover->transform().setPosition({0, 0, 0});
    t.Steps(10);
    EXPECT_EQ(rec->enters, 1);
    // Ten steps give ten stays, so the step that reports the enter reports a stay as well.
    EXPECT_EQ(rec->stays, 10);
    // The Post lies inside this volume from the start, so a count of exactly one also shows that
    // it never reported.
    EXPECT_EQ(volRec->enters, 1);
    EXPECT_EQ(volRec->stays, 10);
    mover->transform().setPosition({5, 0, 0});
    t.Steps(5);
    EXPECT_EQ(rec->exits, 1);
    EXPECT_EQ(rec->stays, 10);
    EXPECT_EQ(volRec->exits, 1);
    // The recorder logs enters and exits but not stays, so the whole visit leaves two entries.
    EXPECT_EQ(rec->log, (std::vector<std::string>{"enter:Eyes", "exit:Eyes"}));
}

// A contact must end with one exit even when the collider vanishes instead of moving away. The
// recorder reads the other object's name inside OnTriggerExit, so the collider passed to it has to
// be readable in the Destroy case too.
TEST(Triggers, DisablingAColliderEndsItsContacts)
{
    enum class How { DisableComponent, DeactivateObject, Destroy };
    for (How how : {How::DisableComponent, How::DeactivateObject, How::Destroy}) {
        PhysicsWorldTest t;
        GameObject* volume = t.Box("Circle", {0, 0, 0}, {2, 2, 2}, true);
        auto* volRec = volume->AddComponent<ContactRecorder>();
        GameObject* item = t.Box("Item", {0, 0, 0}, {0.5f, 0.5f, 0.5f});
        item->AddComponent<Rigidbody>()->isKinematic = true;
        t.Steps(3);
        // Three steps inside have given three stays by now, which is the base for the counts
        // below: 3 if the contact ends before the next step, 4 if one more step still sees the
        // item.
        ASSERT_EQ(volRec->enters, 1);
        switch (how) {
        case How::DisableComponent: item->GetComponent<BoxCollider>()->setEnabled(false); break;
        case How::DeactivateObject: item->SetActive(false); break;
        case How::Destroy: gh::Destroy(item); break;
        }
        t.Steps(3);
        EXPECT_EQ(volRec->exits, 1) << int(how);
        // Destruction waits for the end of the frame, after that frame's step.
        EXPECT_EQ(volRec->stays, how == How::Destroy ? 4 : 3) << int(how);
        if (how == How::DisableComponent) {
            // Back on: back in the world, a new enter.
            item->GetComponent<BoxCollider>()->setEnabled(true);
            t.Steps(2);
            EXPECT_EQ(volRec->enters, 2);
        }
    }
}

// The root has a body and a recorder but no collider of its own, so an enter on its recorder can
// only have come through the child's collider.
TEST(Triggers, ChildColliderOfABodyReportsToTheBodyToo)
{
    PhysicsWorldTest t;
    t.Box("Zone", {0, 0, 0}, {2, 2, 2}, true);
    GameObject* root = t.world.Create("Enemy");
    root->transform().setPosition({6, 0, 0});
    root->AddComponent<Rigidbody>()->isKinematic = true;
    auto* rootRec = root->AddComponent<ContactRecorder>();
    GameObject* part = t.Box("Hand", {6, 0, 0}, {0.3f, 0.3f, 0.3f});
    // The hand keeps its world position when it is parented. It was made at the root's position,
    // so its local offset is zero, and moving the root to the origin carries it into the zone.
    part->transform().SetParent(&root->transform());
    auto* partRec = part->AddComponent<ContactRecorder>();
    t.Steps(2);
    EXPECT_EQ(part->GetComponent<BoxCollider>()->attachedRigidbody(), root->GetComponent<Rigidbody>());
    root->transform().setPosition({0, 0, 0});
    t.Steps(2);
    EXPECT_EQ(partRec->enters, 1);
    EXPECT_EQ(rootRec->enters, 1);
}

TEST(Triggers, ManyBoxesOnOneObjectReportEachOverlapAndAHandlerCanEndTheRest)
{
    // One object with 200 trigger boxes in one place and a body in all of them: one stay per
    // box and step on each side (bench/physics/TriggerBench times 10,000 of them).
    PhysicsWorldTest t;
    GameObject* swarm = t.world.Create("Swarm");
    for (int i = 0; i < 200; ++i) {
        auto* b = swarm->AddComponent<gh::BoxCollider>();
        b->isTrigger = true;
        b->size = {2, 2, 2};
    }
    auto* swarmRec = swarm->AddComponent<ContactRecorder>();
    GameObject* visitor = t.Box("Visitor", {0, 0, 0}, {0.5f, 0.5f, 0.5f});
    visitor->AddComponent<Rigidbody>()->isKinematic = true;
    auto* rec = visitor->AddComponent<ContactRecorder>();
    t.Steps(3);
    EXPECT_EQ(swarmRec->enters, 200);
    EXPECT_EQ(rec->enters, 200);
    EXPECT_EQ(swarmRec->stays, 3 * 200);
    EXPECT_EQ(rec->stays, 3 * 200);

    // A handler that switches the visitor's collider off ends its pairs: the remaining stays
    // of that step are not delivered, and each pair exits once.
    struct Stopper : gh::Component {
        int stays = 0;
        void OnTriggerStay(gh::Collider* other)
        {
            if (++stays == 5) other->setEnabled(false);
        }
    };
    auto* stopper = swarm->AddComponent<Stopper>();
    t.Steps(2);
    EXPECT_EQ(stopper->stays, 5);
    EXPECT_EQ(rec->exits, 200);
    EXPECT_EQ(swarmRec->exits, 200);
}

TEST(Triggers, AnObjectsTriggersAreOneBulletObjectThatStillTellsThemApart)
{
    // Three boxes side by side on one object (one compound for the broadphase): each reports
    // as itself, where its centre puts it, as the object moves and as one is switched off.
    struct ByBox : gh::Component {
        std::vector<std::string> log;
        void OnTriggerEnter(gh::Collider* c) { log.push_back("enter:" + c->gameObject().name); }
    };
    PhysicsWorldTest t;
    GameObject* row = t.world.Create("Row");
    std::vector<gh::BoxCollider*> boxes;
    for (int i = 0; i < 3; ++i) {
        auto* b = row->AddComponent<gh::BoxCollider>();
        b->isTrigger = true;
        b->center = {3.0f * float(i), 0, 0};
        boxes.push_back(b);
    }
    GameObject* visitor = t.Box("Visitor", {3, 0, 0}, {0.5f, 0.5f, 0.5f});
    visitor->AddComponent<Rigidbody>()->isKinematic = true;
    auto* rec = visitor->AddComponent<ContactRecorder>();
    t.Steps(2);
    EXPECT_EQ(rec->enters, 1);
    EXPECT_EQ(rec->stays, 2);
    // A ray finds the box it hits, not the first of the object's.
    gh::RaycastHit hit;
    ASSERT_TRUE(gh::Physics::Raycast({6, 5, 0}, {0, -1, 0}, 10, hit, gh::Physics::DefaultRaycastLayers, gh::QueryTriggerInteraction::Collide));
    EXPECT_EQ(hit.collider, boxes[2]);
    // Moved by 3: the visitor leaves the middle box for the first.
    row->transform().setPosition({3, 0, 0});
    t.Steps(2);
    EXPECT_EQ(rec->enters, 2);
    EXPECT_EQ(rec->exits, 1);
    // Its box switched off: that pair ends, and the others are still there.
    boxes[0]->setEnabled(false);
    t.Steps(2);
    EXPECT_EQ(rec->exits, 2);
    visitor->transform().setPosition({9, 0, 0}); // the third box, now at 3 + 6
    t.Steps(2);
    EXPECT_EQ(rec->enters, 3);
}

// The ray runs along z at height 1. The near faces it meets are the Sensor at 0.75, the Wall at 2
// - 0.1 = 1.9, the Door at 3.95 and the FarWall at 7.9. The expected distances and the choice of
// hits below follow from these.
TEST(Queries, NearestHitWinsAndAWallHidesWhatIsBehindIt)
{
    PhysicsWorldTest t;
    GameObject* door = t.Box("Door", {0, 1, 4}, {1, 2, 0.1f});
    door->tag = "Interact";
    GameObject* wall = t.Box("Wall", {0, 1, 2}, {3, 3, 0.2f});
    t.Box("FarWall", {0, 1, 8}, {3, 3, 0.2f});
    t.Box("Sensor", {0, 1, 1}, {1, 1, 0.5f}, true);   // triggers are skipped by default
    t.Steps(1);

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, 20, hit));
    EXPECT_EQ(&hit.collider->gameObject(), wall);
    EXPECT_FALSE(hit.collider->gameObject().CompareTag("Interact"));
    EXPECT_NEAR(hit.distance, 1.9f, 1e-3f);
    EXPECT_NEAR(hit.point.z, 1.9f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);

    EXPECT_FALSE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, 1.5f, hit));   // out of reach
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, 20, hit, Physics::AllLayers, QueryTriggerInteraction::Collide));
    EXPECT_EQ(hit.collider->gameObject().name, "Sensor");

    auto all = Physics::RaycastAll({0, 1, 0}, {0, 0, 1}, 20);
    // Three hits and not four, as the Sensor is skipped here too. They are expected in order of
    // distance, not in the order the boxes were made.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].collider->gameObject().name, "Wall");
    EXPECT_EQ(all[1].collider->gameObject().name, "Door");
    EXPECT_EQ(all[2].collider->gameObject().name, "FarWall");

    EXPECT_TRUE(Physics::Linecast({0, 1, 0}, {0, 1, 5}));
    // This segment passes through the Sensor but ends before the wall at 1.9, so it counts as
    // free.
    EXPECT_FALSE(Physics::Linecast({0, 1, 0}, {0, 1, 1.5f}));
    // A fat ray grazing past the wall's edge still catches it.
    ASSERT_TRUE(Physics::SphereCast({1.8f, 1, 0}, 0.4f, {0, 0, 1}, hit, 20));
    EXPECT_EQ(&hit.collider->gameObject(), wall);
    // The sphere's centre passes 1.8 - 1.5 = 0.3 outside the edge. With radius 0.4 it touches when
    // the centre is sqrt(0.16 - 0.09), about 0.265, short of the front face, so at a distance of
    // about 1.635.
    EXPECT_NEAR(hit.distance, 1.9f - std::sqrt(0.4f * 0.4f - 0.3f * 0.3f), 0.05f);   // touching the edge at x = 1.5
    EXPECT_FALSE(Physics::Raycast({1.8f, 1, 0}, {0, 0, 1}, 1.9f));
    // The sphere reaches from z 3.7 to 4.1. That takes in the door at 3.95 to 4.05 and stays clear
    // of the wall, which ends at 2.1.
    auto near = Physics::OverlapSphere({0, 1, 3.9f}, 0.2f);
    ASSERT_EQ(near.size(), 1u);
    EXPECT_EQ(&near[0]->gameObject(), door);
}

TEST(Queries, HitNormalsAndDistancesOfRotatedAndUnrotatedBoxesAgree)
{
    struct Case { float yaw; };
    for (Case c : {Case{0}, Case{90}, Case{30}}) {
        PhysicsWorldTest t;
        GameObject* box = t.Box("Box", {5, 0, 0}, {2, 2, 2});
        box->transform().setRotation(Quat::Euler(0, c.yaw, 0));
        t.Steps(1);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, 10, hit)) << c.yaw;
        // The face turned most towards the ray.
        Vec3 face;
        // Only the four side faces matter, because a turn about the vertical leaves the top and
        // bottom square to the ray. The face whose world normal has the lowest x looks back at the
        // ray's origin most directly.
        for (Vec3 n : {Vec3{1, 0, 0}, Vec3{-1, 0, 0}, Vec3{0, 0, 1}, Vec3{0, 0, -1}}) {
            Vec3 w = box->transform().rotation() * n;
            if (w.x < face.x) face = w;
        }
        // The face plane lies 1 unit from the centre along its normal, which is 1 / cos(angle)
        // along the ray. At yaw 0 or 90 this gives 5 - 1 = 4, and at yaw 30 it gives 5 - 1 /
        // 0.866, about 3.845.
        float expected = 5 - 1 / -face.x;
        EXPECT_NEAR(hit.distance, expected, 2e-3f) << c.yaw;
        EXPECT_NEAR(Dot(hit.normal, face), 1.0f, 1e-3f) << c.yaw;
        EXPECT_FALSE(Physics::Raycast({5, 0, 0}, {1, 0, 0}, 10, hit)) << c.yaw;   // from inside: not seen
    }
}

// Setting a transform does not reach the queries by itself. Code that moves an object and then
// queries in the same frame must call SyncTransforms in between, or it gets an answer for the old
// position.
TEST(Queries, SeeMovedTransformsAfterSyncOrTheNextStep)
{
    PhysicsWorldTest t;
    GameObject* box = t.Box("Box", {0, 0, 5}, {1, 1, 1});
    t.Steps(1);
    box->transform().setPosition({10, 0, 5});
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 10));    // not synced yet
    Physics::SyncTransforms();
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 10));
    box->transform().setPosition({0, 0, 5});
    t.Steps(1);
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 10));
}

// Default rays skip "GrabObjects" under both settings, while what the layer collides with depends
// on the section. With the listed pairs it passes through itself and the player but still lands on
// the ground; with an empty section it falls through everything.
TEST(Layers, AHeldItemOnGrabObjectsBlocksNothing)
{
    struct Case {
        const char* physics;       // the project's "physics" section
        bool landsOnTheFloor;      // a dropped item on "GrabObjects" is stopped by "Default" ground
    };
    const Case cases[] = {
        {R"({"ignoreLayerCollisions": [["GrabObjects", "Player"], ["GrabObjects", "GrabObjects"]],
             "raycastIgnoreLayers": ["GrabObjects"]})", true},
        {R"({})", false},   // no matrix: "GrabObjects" collides with no layer
    };
    for (const Case& c : cases) {
        PhysicsWorldTest t;
        // The section has to be in place before LoadSettings, and both come before the first step
        // so that the whole run uses the case's rules.
        ProjectSettings::SetSection("physics", json::parse(c.physics));
        Physics::LoadSettings();
        const int grab = Layers::NameToLayer("GrabObjects");
        ASSERT_EQ(grab, 8);
        t.Floor();
        GameObject* wall = t.Box("Wall", {0, 1, 3}, {3, 3, 0.2f});
        // The key covers z 0.75 to 1.25 on the ray's path, in front of the wall at 2.9, so a ray
        // that returns the wall must have skipped the key.
        GameObject* held = t.Box("Key", {0, 1, 1}, {0.5f, 0.5f, 0.5f});
        held->layer = grab;
        held->AddComponent<Rigidbody>()->isKinematic = true;
        Rigidbody* dropped = t.DynamicBox("Coin", {3, 2, 0}, {0.3f, 0.3f, 0.3f});
        dropped->gameObject().layer = grab;
        Rigidbody* other = t.DynamicBox("Other", {0, 2.5f, 1}, {0.3f, 0.3f, 0.3f});   // falls through the held key
        other->gameObject().layer = grab;
        t.Steps(1);

        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, 10, hit)) << c.physics;
        EXPECT_EQ(&hit.collider->gameObject(), wall) << c.physics;
        ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, 10, hit, Physics::AllLayers));   // asked for explicitly
        EXPECT_EQ(&hit.collider->gameObject(), held);

        t.Steps(60);
        if (c.landsOnTheFloor)
            EXPECT_NEAR(dropped->transform().position().y, 0.15f, 0.03f);
        else
            EXPECT_LT(dropped->transform().position().y, -2.0f);
        // The key's top is at 1.25, so an item held up by it would stay near 1.4. A limit of 0.2
        // shows that it went through to the floor.
        EXPECT_LT(other->transform().position().y, c.landsOnTheFloor ? 0.2f : -2.0f);   // never rested on the key

        // Back on "Default" an item collides with the world.
        dropped->gameObject().layer = 0;
        dropped->transform().setPosition({3, 2, 0});
        // In the second case the coin is still falling fast. Moving the transform alone would not
        // make this a drop from rest, so the speed is cleared as well.
        dropped->setVelocity({});
        t.Steps(60);
        EXPECT_NEAR(dropped->transform().position().y, 0.15f, 0.03f);
    }
}

TEST(Layers, IgnoreLayerCollisionTakesEffectAtTheNextStep)
{
    PhysicsWorldTest t;
    t.Floor();
    Rigidbody* rb = t.DynamicBox("Crate", {0, 2, 0});
    rb->gameObject().layer = 5;
    Physics::IgnoreLayerCollision(5, 0, true);
    t.Steps(60);
    // On the floor the crate would rest at 0.5, so it can get below -1 only by passing through.
    EXPECT_LT(rb->transform().position().y, -1.0f);
    Physics::IgnoreLayerCollision(5, 0, false);
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(5, 0));
}

TEST(Kinematic, BodyFollowsItsTransformAndPushesADynamicBox)
{
    PhysicsWorldTest t;
    t.Floor();
    GameObject* door = t.Box("Door", {-2, 1, 0}, {0.2f, 2, 2});
    auto* rb = door->AddComponent<Rigidbody>();
    rb->isKinematic = true;
    Rigidbody* crate = t.DynamicBox("Crate", {0, 0.5f, 0});
    t.Steps(30);
    // The first 30 steps show that the crate does not drift on its own, so later movement along x
    // is the door's doing.
    EXPECT_NEAR(crate->transform().position().x, 0.0f, 0.01f);
    for (int i = 0; i < 75; ++i) {
        // The position is worked out from i instead of being added up, so rounding does not build
        // up: after 75 steps it is -2 + 75 * 0.04 = 1. Moving in small steps gives the body a
        // speed to push with, 0.04 / 0.02 = 2.
        door->transform().setPosition({-2 + 0.04f * float(i + 1), 1, 0});   // 2 units per second
        t.Steps(1);
    }
    EXPECT_NEAR(door->transform().position().x, 1.0f, 1e-4f);              // physics does not move it
    // The door's front face ends at 1.1, so a crate half a unit deep on each side has its centre
    // near 1.6. The limit of 1.4 leaves room for slight overlap or turning.
    EXPECT_GT(crate->transform().position().x, 1.4f);                        // pushed ahead of the door
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({1, 1, -5}, {0, 0, 1}, 10, hit));           // queries see it where it went
    EXPECT_EQ(&hit.collider->gameObject(), door);
}

TEST(Kinematic, SwitchingToDynamicLetsABodyFall)
{
    PhysicsWorldTest t;
    t.Floor();
    Rigidbody* lock = t.DynamicBox("PadLockParent", {0, 2, 0}, {0.3f, 0.3f, 0.3f});
    lock->isKinematic = true;
    t.Steps(30);
    // In these 0.6 seconds a dynamic body would have dropped well below 2, so the tight tolerance
    // shows that gravity does not act on the kinematic one.
    EXPECT_NEAR(lock->transform().position().y, 2.0f, 1e-4f);
    lock->isKinematic = false;
    t.Steps(80);
    EXPECT_NEAR(lock->transform().position().y, 0.15f, 0.03f);
}

// A key on a fan's blade: a kinematic body under a parent that spins is carried
// along (queries find it where the blade took it, it moves at the blade's speed),
// and once freed from the parent it is an ordinary body again.
TEST(Kinematic, ABodyUnderASpinningParentIsCarriedUntilFreed)
{
    PhysicsWorldTest t;
    t.Floor();
    GameObject* rotor = t.world.Create("Rotor");
    rotor->transform().setPosition({0, 2.5f, 0});
    GameObject* key = t.Box("Key", {0, 2.5f, 0.6f}, {0.04f, 0.02f, 0.1f});
    // Passing true keeps the world pose, so the key circles the rotor's axis at a radius of 0.6.
    key->transform().SetParent(&rotor->transform(), true);
    auto* rb = key->AddComponent<Rigidbody>();
    rb->isKinematic = true;
    t.Steps(2);
    for (int i = 0; i < 12; ++i) {
        rotor->transform().Rotate({0, 15, 0});   // 750 degrees a second about the vertical
        t.Steps(1);
    }
    // Half a turn: the key is at the blade's tip on the other side.
    Vec3 at = key->transform().position();
    EXPECT_NEAR(at.x, 0.0f, 0.02f);
    EXPECT_NEAR(at.z, -0.6f, 0.02f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({at.x, 0.5f, at.z}, {0, 1, 0}, 5, hit));
    EXPECT_EQ(&hit.collider->gameObject(), key);
    // 15 degrees per 0.02 second step is 750 degrees, or about 13.09 radians, a second. At radius
    // 0.6 that is about 7.85 units a second.
    EXPECT_NEAR(rb->velocity().length(), 0.6f * 750 * kDeg2Rad, 0.3f); // the tip's speed
    // Freed: off the rotor, dynamic, it falls from where it was, at rest, and lands.
    key->transform().SetParent(nullptr, true);
    rb->isKinematic = false;
    // The rotor turns on after the release. A key still attached would be carried about 0.6 *
    // sin(15) = 0.155 sideways, far more than the 0.02 allowed below.
    rotor->transform().Rotate({0, 15, 0});
    t.Steps(1);
    EXPECT_NEAR(key->transform().position().x, at.x, 0.02f);
    EXPECT_NEAR(key->transform().position().z, at.z, 0.02f);
    t.Steps(120);
    EXPECT_NEAR(key->transform().position().y, 0.01f, 0.02f);
    // Had the key kept the blade's 7.85 units a second, it would have landed far from where it was
    // let go.
    EXPECT_NEAR(key->transform().position().x, at.x, 0.05f);
}

TEST(Rigidbody, ChildCollidersMakeOneCompoundBody)
{
    PhysicsWorldTest t;
    t.Floor();
    GameObject* root = t.world.Create("Hammer");
    root->transform().setPosition({0, 3, 0});
    auto* rb = root->AddComponent<Rigidbody>();
    GameObject* head = t.Box("Head", {0, 3, 0}, {0.4f, 0.4f, 0.4f});
    // The body exists before its colliders are parented under it, so they have to be picked up
    // after the Rigidbody was added.
    head->transform().SetParent(&root->transform());
    GameObject* handle = t.Box("Handle", {0.6f, 3, 0}, {0.8f, 0.2f, 0.2f});
    handle->transform().SetParent(&root->transform());
    t.Steps(150);
    EXPECT_EQ(handle->GetComponent<Collider>()->attachedRigidbody(), rb);
    // The range is wide because the hammer is heavier on one side and may come to rest tilted. It
    // only shows that the head lies on the floor and has not sunk into it.
    EXPECT_LT(root->transform().position().y, 0.5f);
    EXPECT_GT(root->transform().position().y, 0.05f);
    // Both parts must move as one rigid shape, so the handle keeps its offset of 0.6 from the root
    // however the hammer has turned.
    EXPECT_NEAR(handle->transform().position().y, root->transform().TransformPoint({0.6f, 0, 0}).y, 1e-3f);
}

TEST(Scenes, ComponentsConfiguredFromSceneJsonWork)
{
    PhysicsWorldTest t;
    // The ball starts at 4 above a volume centred at 2 and falls right through it to the floor,
    // which gives one enter and one exit. It then rests at its radius, 0.25. The player's capsule
    // is 1.8 high with its centre at 0.9, so its foot is level with the floor's top.
    const char* scene = R"({
      "objects": [
        {"name": "Floor", "position": [0, -0.5, 0],
         "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
        {"name": "Ball", "position": [0, 4, 0],
         "components": [{"type": "SphereCollider", "radius": 0.25},
                        {"type": "Rigidbody", "mass": 0.5, "collisionDetectionMode": "Continuous", "angularDrag": 2}]},
        {"name": "Volume", "position": [0, 2, 0], "tag": "Circle",
         "components": [{"type": "CapsuleCollider", "isTrigger": true, "radius": 0.5, "height": 2}]},
        {"name": "Player", "position": [4, 0.0, 0],
         "components": [{"type": "CharacterController", "height": 1.8, "radius": 0.4, "center": [0, 0.9, 0], "stepOffset": 0.3}]}
      ]})";
    ASSERT_TRUE(t.world.LoadSceneText(scene).ok());
    GameObject* ball = t.world.Find("Ball");
    ASSERT_NE(ball, nullptr);
    // Added before the first step, so the recorder is there when the ball enters the volume.
    auto* rec = ball->AddComponent<ContactRecorder>();
    auto* rb = ball->GetComponent<Rigidbody>();
    EXPECT_EQ(rb->collisionDetectionMode, CollisionDetectionMode::Continuous);
    EXPECT_FLOAT_EQ(rb->mass, 0.5f);
    t.Steps(150);
    EXPECT_NEAR(ball->transform().position().y, 0.25f, 0.03f);
    EXPECT_EQ(rec->enters, 1);
    EXPECT_EQ(rec->exits, 1);
    auto* cc = t.world.Find("Player")->GetComponent<CharacterController>();
    // The small downward move presses the controller against the floor, and isGrounded is read
    // after it.
    cc->Move({0, -0.1f, 0});
    EXPECT_TRUE(cc->isGrounded());
}
