// The enemy's reach in the real house: every patrol waypoint on the navigation mesh
// from home, with the locked doors shut.
#include <gtest/gtest.h>

#include "EnemyWorld.h"
#include "engine/nav/NavMesh.h"
#include "game/props/Randomize.h"

using namespace grimhold::test;

// Loads the house scene and prints how far a path from the enemy's home gets towards each waypoint
// and each object tagged "Interact". The printed gap is between the path's last corner and the
// goal, so a gap near zero means arrival.
TEST(HouseNav, Probe)
{
    TestWorld w;
    w.engine().prefs().SetString("NewDataKey", RecordXml());
    ASSERT_TRUE(w.LoadBuildScene(1).ok());
    w.Step();
    game::Enemy* e = TheEnemy();
    gh::Vec3 home{-40, -10.2f, 31};
    for (auto& wp : e->waypoints) {
        gh::NavPath p;
        gh::NavMesh::CalculatePath(home, wp->transform().position(), p);
        // A path without corners counts as ending at home, so the gap becomes the whole
        // straight-line distance.
        gh::Vec3 end = p.corners.empty() ? home : p.corners.back();
        printf("%s status %d end-dist %.2f\n", wp->name.c_str(), int(p.status), gh::Distance(end, wp->transform().position()));
    }
    for (auto* go : w.engine().objects()) {
        if (go->tag != "Interact") continue;
        gh::Vec3 q = go->transform().position();
        gh::NavPath p;
        gh::NavMesh::CalculatePath(home, q, p);
        gh::Vec3 end = p.corners.empty() ? home : p.corners.back();
        printf("item %s status %d end-dist %.2f (%.2f,%.2f,%.2f)\n", go->name.c_str(), int(p.status), gh::Distance(end, q), q.x, q.y, q.z);
    }
}
