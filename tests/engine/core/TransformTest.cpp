// Transforms: the engine's axis and Euler conventions, and the hierarchy.
#include <gtest/gtest.h>

#include "support/TestWorld.h"

using grimhold::test::TestWorld;

// Compares by component within eps, since rotations leave small rounding errors.
static void ExpectNear(gh::Vec3 a, gh::Vec3 b, float eps = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Transform, YawTurnsForwardToTheRightAndPitchLooksDown)
{
    ExpectNear(gh::Quat::Euler(0, 90, 0) * gh::Vec3::forward(), gh::Vec3::right());
    ExpectNear(gh::Quat::Euler(90, 0, 0) * gh::Vec3::forward(), gh::Vec3::down());
    ExpectNear(gh::Quat::Euler(0, 0, 90) * gh::Vec3::right(), gh::Vec3::up());
}

TEST(Transform, EulerAnglesApplyZThenXThenYAndReadBack)
{
    gh::Vec3 e{30, 45, 60};
    gh::Quat q = gh::Quat::Euler(e);
    // The rightmost factor acts first: 60 about z, then 30 about x, then 45 about y.
    gh::Quat byHand = gh::Quat::AngleAxis(45, gh::Vec3::up()) * gh::Quat::AngleAxis(30, gh::Vec3::right()) *
                      gh::Quat::AngleAxis(60, gh::Vec3::forward());
    // q and -q are the same rotation, so the dot product may be 1 or -1.
    EXPECT_NEAR(std::fabs(gh::DotQ(q, byHand)), 1.0f, 1e-5f);
    ExpectNear(q.eulerAngles(), e, 1e-3f);
    // Angles read back between 0 and 360, so -10 returns as 350.
    ExpectNear(gh::Quat::Euler(-10, 0, 0).eulerAngles(), {350, 0, 0}, 1e-3f);
}

TEST(Transform, SetParentKeepsOrResetsTheWorldPose)
{
    TestWorld w;
    gh::GameObject* p = w.Create("p");
    p->transform().setPosition({1, 2, 3});
    p->transform().setEulerAngles({0, 90, 0});
    gh::GameObject* c = w.Create("c");
    c->transform().setPosition({5, 0, 0});
    c->transform().SetParent(&p->transform(), true);
    ExpectNear(c->transform().position(), {5, 0, 0});
    // The world offset is (4, -2, -3). Undoing the parent's 90 degree yaw turns world x into local
    // z and world -z into local x, giving (3, -2, 4).
    ExpectNear(c->transform().localPosition(), {3, -2, 4});
    gh::GameObject* d = w.Create("d");
    d->transform().setLocalPosition({0, 0, 1});
    d->transform().SetParent(&p->transform(), false);
    // With false the local position is kept: one unit along the parent's forward, which points to
    // +x, from (1, 2, 3) gives (2, 2, 3).
    ExpectNear(d->transform().position(), {2, 2, 3});
    EXPECT_EQ(p->transform().Find("d"), &d->transform());
}

TEST(Transform, LookAtPointsForwardAtTheTarget)
{
    TestWorld w;
    gh::GameObject* a = w.Create();
    a->transform().setPosition({0, 1, 0});
    // The target is at the same height, so up has to stay straight up.
    a->transform().LookAt({10, 1, 0});
    ExpectNear(a->transform().forward(), gh::Vec3::right());
    ExpectNear(a->transform().up(), gh::Vec3::up());
}
