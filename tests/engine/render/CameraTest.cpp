/*
 * Checks which cameras the renderer draws and in what order, which one counts as the main camera,
 * and how world points, screen points and rays convert into each other. Every test builds its own
 * world and adds its cameras through one helper. The draw order comes from the renderer's stats
 * and needs a Step first, while the conversions are asked of the camera directly.
 */
#include <gtest/gtest.h>

#include "RenderTestWorld.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"

using grimhold::test::RenderTestWorld;

namespace {

gh::Camera* AddCamera(RenderTestWorld& w, const char* name, float depth)
{
    gh::GameObject* go = w.Create(name);
    auto* c = go->AddComponent<gh::Camera>();
    c->depth = depth;
    return c;
}

} // namespace

TEST(Camera, LiveCamerasDrawInDepthOrderAndSwitchWithTheirObjects)
{
    RenderTestWorld w;
    gh::Camera* player = AddCamera(w, "player", 0);
    gh::Camera* eyes = AddCamera(w, "eyes", 5);
    gh::Camera* menu = AddCamera(w, "menu", -1);
    gh::Camera* off = AddCamera(w, "off", 9);
    off->setEnabled(false);
    eyes->gameObject().SetActive(false);
    w.Step();
    const auto& order = gh::Renderer::stats().cameraOrder;
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order[0], menu->id());
    EXPECT_EQ(order[1], player->id());
    // With no tag set, the main camera is the live one of greatest depth: player at 0 beats menu
    // at -1, and eyes at 5 does not count while its object is inactive.
    EXPECT_EQ(gh::Camera::main(), player);

    // The eye power: the enemy's camera object comes on and draws last.
    eyes->gameObject().SetActive(true);
    w.Step();
    ASSERT_EQ(gh::Renderer::stats().cameraOrder.size(), 3u);
    EXPECT_EQ(gh::Renderer::stats().cameraOrder.back(), eyes->id());
    EXPECT_EQ(gh::Camera::main(), eyes);

    // A camera tagged "MainCamera" is the main one whatever its depth.
    player->gameObject().tag = "MainCamera";
    // No Step comes between, so the tag has to count at once, at depth 0 against the 5 of eyes.
    EXPECT_EQ(gh::Camera::main(), player);
}

TEST(Camera, ViewportCentreRayRunsAlongTheViewFromTheNearPlane)
{
    RenderTestWorld w;
    gh::Platform::SetHeadlessScreenSize(1280, 720);
    gh::Camera* cam = AddCamera(w, "cam", 0);
    cam->transform().setPosition({1, 2, 3});
    cam->transform().setEulerAngles({0, 90, 0}); // looking along +X
    gh::Ray r = cam->ViewportPointToRay({0.5f, 0.5f, 0});
    EXPECT_NEAR(r.direction.x, 1, 1e-4);
    EXPECT_NEAR(r.direction.y, 0, 1e-4);
    EXPECT_NEAR(r.direction.z, 0, 1e-4);
    EXPECT_NEAR(r.origin.x, 1 + cam->nearClipPlane, 1e-3);
    EXPECT_NEAR(r.origin.y, 2, 1e-4);
    // The top of the viewport leans up by half the field of view.
    gh::Ray top = cam->ViewportPointToRay({0.5f, 1.0f, 0});
    // The view runs along +X, so y against x gives the ray's pitch.
    EXPECT_NEAR(std::atan2(top.direction.y, top.direction.x) * gh::kRad2Deg, cam->fieldOfView / 2, 1e-2);
}

TEST(Camera, ScreenPointsAndRaysAreInverse)
{
    RenderTestWorld w;
    gh::Platform::SetHeadlessScreenSize(800, 600);
    gh::Camera* cam = AddCamera(w, "cam", 0);
    cam->transform().setPosition({0, 1.6f, -4});
    cam->transform().setEulerAngles({10, 20, 0});
    const gh::Vec3 points[] = {{0, 0, 0}, {2, 1, 3}, {-1.5f, 2.5f, 6}, {0.3f, 0.2f, 1}};
    for (gh::Vec3 p : points) {
        gh::Vec3 s = cam->WorldToScreenPoint(p);
        // The screen point's z is the depth along the camera's forward axis, not the straight
        // distance to the point.
        EXPECT_NEAR(s.z, gh::Dot(p - cam->transform().position(), cam->transform().forward()), 1e-3);
        gh::Ray r = cam->ScreenPointToRay(s);
        // The point lies on the ray through its own screen position.
        gh::Vec3 toP = p - r.origin;
        float along = gh::Dot(toP, r.direction);
        EXPECT_GT(along, 0);
        EXPECT_NEAR((r.GetPoint(along) - p).length(), 0, 1e-3) << p.x << "," << p.y << "," << p.z;
    }
    // The screen size is set through a static call, not on this world, so it is put back.
    gh::Platform::SetHeadlessScreenSize(1280, 720);
}
