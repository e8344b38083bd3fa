// Culling by rooms and doorways: in a small hand-made house of two rooms what lies behind the
// wall is left out, what is seen through the doorway (even at its very edge) is drawn, and a
// camera in no room culls as before; in the game's house, the same pictures with and without it.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>
#include <stb_image.h>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Platform.h"
#include "engine/platform/QualitySettings.h"
#include "engine/render/Light.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Portals.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "RenderTestWorld.h"

namespace fs = std::filesystem;

namespace {

gh::GameObject* Cube(grimhold::test::TestWorld& w, const std::string& name, gh::Vec3 pos, gh::Vec3 scale)
{
    gh::GameObject* go = w.Create(name);
    go->transform().setPosition(pos);
    go->transform().setLocalScale(scale);
    go->AddComponent<gh::MeshFilter>()->SetMesh(gh::Mesh::Cube());
    go->AddComponent<gh::MeshRenderer>();
    return go;
}

// Two rooms side by side, west (x -5..0) and east (x 0..5), 3 high and 10 deep, with a wall
// between them at x = 0 that has one doorway, 1 wide and 2 high, at z -0.5..0.5.
struct TwoRooms {
    grimhold::test::RenderTestWorld w;
    gh::GameObject* cam;
    std::vector<gh::GameObject*> things;

    TwoRooms()
    {
        for (auto [name, x] : {std::pair{"West", -2.5f}, std::pair{"East", 2.5f}}) {
            gh::GameObject* room = w.Create(std::string("room ") + name);
            room->transform().setPosition({x, 1.5f, 0});
            auto* v = room->AddComponent<gh::RoomVolume>();
            v->room = name;
            v->size = {5, 3, 10};
        }
        gh::GameObject* door = w.Create("doorway");
        door->transform().setPosition({0, 1, 0});
        door->transform().setEulerAngles({0, 90, 0});
        auto* p = door->AddComponent<gh::RoomPortal>();
        p->roomA = "West";
        p->roomB = "East";
        p->size = {1, 2};
        cam = w.Create("camera");
        cam->AddComponent<gh::Camera>();
    }
    gh::GameObject* Thing(const std::string& name, gh::Vec3 pos, gh::Vec3 scale = {0.5f, 0.5f, 0.5f})
    {
        things.push_back(Cube(w, name, pos, scale));
        return things.back();
    }
    // Whether `only` is drawn, with every other thing switched off, seen from `eye` looking along +X.
    bool Drawn(gh::GameObject* only, gh::Vec3 eye, float yaw = 90)
    {
        cam->transform().setPosition(eye);
        cam->transform().setEulerAngles({0, yaw, 0});
        for (gh::GameObject* t : things) t->SetActive(t == only);
        w.Step();
        return gh::Renderer::stats().renderersVisible == 1;
    }
};

TEST(RoomCulling, WhatTheDoorwayShowsIsDrawnAndWhatTheWallHidesIsNot)
{
    TwoRooms h;
    // The wall itself, in both rooms, north and south of the doorway, and a lintel over it.
    gh::GameObject* wallNorth = h.Thing("wall north", {0, 1.5f, 2.75f}, {0.2f, 3, 4.5f});
    gh::GameObject* lintel = h.Thing("lintel", {0, 2.5f, 0}, {0.2f, 1, 1});
    gh::GameObject* here = h.Thing("in the camera's room", {-1, 1, 1});
    gh::GameObject* through = h.Thing("through the doorway", {3, 1, 0});
    gh::GameObject* behind = h.Thing("behind the wall", {3, 1, 2.5f});
    // From (-3, 1, 0) the doorway's edge at z = 0.5 reaches z = 0.96 at x = 2.75: this box's near
    // corner (2.75, 0.9) just shows past it.
    gh::GameObject* edge = h.Thing("at the doorway's edge", {3, 1, 1.15f});
    gh::GameObject* outOfView = h.Thing("behind the camera", {-4.5f, 1, 0});
    const gh::Vec3 eye{-3, 1, 0};

    struct Case {
        gh::GameObject* thing;
        bool drawn;
    };
    for (Case c : {Case{wallNorth, true}, Case{lintel, true}, Case{here, true}, Case{through, true}, Case{behind, false},
                   Case{edge, true}, Case{outOfView, false}})
        EXPECT_EQ(h.Drawn(c.thing, eye), c.drawn) << c.thing->name;

    // Without the rooms (switched off) the frustum alone decides: the box behind the wall is drawn.
    gh::RenderSettings::Get().portalCulling = false;
    EXPECT_TRUE(h.Drawn(behind, eye));
    gh::RenderSettings::Get().portalCulling = true;

    // A camera in no room culls by its frustum alone, as without rooms.
    for (Case c : {Case{here, true}, Case{through, true}, Case{behind, true}, Case{edge, true}})
        EXPECT_EQ(h.Drawn(c.thing, {-10, 1, 0}), c.drawn) << c.thing->name << " from outside";

    // Standing in the doorway, both rooms are seen whole.
    EXPECT_TRUE(h.Drawn(behind, {0, 1, 0.2f}, 45));
    // From the other room, the box behind the wall is in the camera's room and one in the west
    // room out of the doorway's line is hidden.
    EXPECT_TRUE(h.Drawn(behind, {4, 1, 0}, 0));
    EXPECT_FALSE(h.Drawn(h.Thing("west, out of the doorway's line", {-2, 1, 3.5f}), {4, 1, 0}, 270));
}

TEST(RoomCulling, ADoorwayIntoARoomThatIsNotThereLeavesTheFrustumAlone)
{
    TwoRooms h;
    h.w.Find("doorway")->GetComponent<gh::RoomPortal>()->roomB = "Eest";
    gh::LogCapture log;
    gh::GameObject* behind = h.Thing("behind the wall", {3, 1, 2.5f});
    EXPECT_TRUE(h.Drawn(behind, {-3, 1, 0})) << "nothing is lost to the misspelt room";
    EXPECT_TRUE(h.Drawn(behind, {-3, 1, 0}));
    EXPECT_EQ(log.countContaining("no room is named \"Eest\""), 1) << "said once";
}

TEST(RoomCulling, WhatMovesIsFoundWhereItIsAndStraddlesBothRooms)
{
    TwoRooms h;
    const gh::Vec3 eye{-3, 1, 0};
    gh::GameObject* mover = h.Thing("the enemy", {3, 1, 2.5f});
    EXPECT_FALSE(h.Drawn(mover, eye)) << "behind the wall";
    mover->transform().setPosition({-1, 1, 1.5f});
    EXPECT_TRUE(h.Drawn(mover, eye)) << "come into the camera's room";
    // Half through the wall's line, out of the doorway's view on the far side but in the camera's room.
    mover->transform().setPosition({0, 1, 2.5f});
    EXPECT_TRUE(h.Drawn(mover, eye)) << "in both rooms";
}

TEST(RoomCulling, TheTorchsShadowIsCastByWhatItsLightSeesWhereverTheCameraLooks)
{
    TwoRooms h;
    gh::GameObject* torch = h.w.Create("torch");
    torch->transform().setPosition({-3, 1, 0});
    torch->transform().setEulerAngles({0, 90, 0});
    auto* spot = torch->AddComponent<gh::Light>();
    spot->type = gh::LightType::Spot;
    spot->spotAngle = 60;
    spot->range = 20;
    spot->shadows = true;
    gh::QualitySettings::SetQualityLevel(gh::QualitySettings::GetQualityLevel(), true);
    ASSERT_TRUE(gh::QualitySettings::current().shadows) << "the default level casts the torch's shadow";
    gh::GameObject* through = h.Thing("through the doorway", {3, 1, 0});
    gh::GameObject* behind = h.Thing("behind the wall", {3, 1, 2.5f});
    struct Case {
        gh::GameObject* thing;
        int casters;
    };
    // The camera looks the other way: the torch's casters are its own to find.
    for (Case c : {Case{through, 1}, Case{behind, 0}}) {
        h.Drawn(c.thing, {-3, 1, 0}, 270);
        EXPECT_EQ(gh::Renderer::stats().shadowCasters, c.casters) << c.thing->name;
    }
    gh::RenderSettings::Get().portalCulling = false;
    h.Drawn(behind, {-3, 1, 0}, 270);
    EXPECT_EQ(gh::Renderer::stats().shadowCasters, 1) << "by the light's frustum alone";
    gh::RenderSettings::Get().portalCulling = true;
}

TEST(RoomCulling, ALampLightsWhatItsLightGetsToThroughTheDoorwaysNotThroughTheWall)
{
    TwoRooms h;
    gh::GameObject* lamp = h.w.Create("lamp");
    lamp->transform().setPosition({-1, 2, 2.5f});
    lamp->AddComponent<gh::Light>()->range = 8;
    struct Case {
        gh::GameObject* thing;
        gh::Vec3 eye;
        float yaw;
        int lights;
    };
    // Its own room; the east room beside it, behind the wall (within its range); the east room
    // in line with the doorway from the lamp; each seen from its own room.
    for (Case c : {Case{h.Thing("by the lamp", {-2, 1, 2.5f}), {-4, 1, 2.5f}, 90, 1},
                   Case{h.Thing("behind the wall", {1, 1, 2.5f}), {4, 1, 2.5f}, 270, 0},
                   Case{h.Thing("through the doorway", {1, 1, -2.5f}), {4, 1, -2.5f}, 270, 1}}) {
        ASSERT_TRUE(h.Drawn(c.thing, c.eye, c.yaw)) << c.thing->name;
        EXPECT_EQ(gh::Renderer::stats().drawLights, c.lights) << c.thing->name;
    }
    // Switched off, its range alone decides.
    gh::RenderSettings::Get().lightsByRooms = false;
    ASSERT_TRUE(h.Drawn(h.w.Find("behind the wall"), {4, 1, 2.5f}, 270));
    EXPECT_EQ(gh::Renderer::stats().drawLights, 1);
    gh::RenderSettings::Get().lightsByRooms = true;
}

TEST(RoomCulling, TheWalkNarrowsThroughEveryDoorwayOnTheWay)
{
    // Three rooms in a row along X, each 4 long, joined by doorways 1 wide at z = 0.
    gh::detail::PortalCuller c;
    c.AddRoomBox("A", {{0, 0, -5}, {4, 3, 5}});
    c.AddRoomBox("B", {{4, 0, -5}, {8, 3, 5}});
    c.AddRoomBox("C", {{8, 0, -5}, {12, 3, 5}});
    const gh::Vec3 ab[4] = {{4, 0, -0.5f}, {4, 0, 0.5f}, {4, 2, 0.5f}, {4, 2, -0.5f}};
    const gh::Vec3 bc[4] = {{8, 0, -0.5f}, {8, 0, 0.5f}, {8, 2, 0.5f}, {8, 2, -0.5f}};
    c.AddPortal("A", "B", ab);
    c.AddPortal("B", "C", bc);
    // A camera at (1, 1, 0) looking along +X.
    gh::Mat4 view = gh::Mat4::TRS({1, 1, 0}, gh::Quat::Euler({0, 90, 0}), gh::Vec3::one()).inverse();
    gh::Mat4 vp = gh::Mat4::Perspective(60, 16.0f / 9, 0.1f, 100) * view;
    gh::detail::Plane planes[6];
    gh::detail::FrustumPlanes(vp, planes);
    ASSERT_TRUE(c.Begin({1, 1, 0}, planes));
    EXPECT_EQ(c.reachedRooms(), 7u) << "all three rooms";
    auto box = [](gh::Vec3 p) { return gh::detail::Aabb{p - gh::Vec3{0.2f, 0.2f, 0.2f}, p + gh::Vec3{0.2f, 0.2f, 0.2f}}; };
    auto rooms = [&](gh::Vec3 p) { return c.RoomsOf(box(p)); };
    EXPECT_TRUE(c.Visible(rooms({10, 1, 0}), box({10, 1, 0}))) << "two doorways down the line";
    // Through the first doorway alone it would show (z up to 0.5 * 9 / 3 = 1.5 at x = 10); the second narrows it.
    EXPECT_FALSE(c.Visible(rooms({10, 1, 1.2f}), box({10, 1, 1.2f})));
    EXPECT_TRUE(c.Visible(rooms({6, 1, 0.6f}), box({6, 1, 0.6f}))) << "in the middle room, within the first doorway's view";
    EXPECT_FALSE(c.Visible(rooms({6, 1, 3}), box({6, 1, 3})));
    EXPECT_TRUE(c.Visible(0, box({50, 1, 40}))) << "in no room: the frustum decides";
    EXPECT_FALSE(c.Begin({-3, 1, 0}, planes)) << "an eye in no room";
}

// --- the game's house, drawn with and without the rooms ---

struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
};

Picture Read(const std::string& path)
{
    Picture p;
    int n = 0;
    unsigned char* px = stbi_load(path.c_str(), &p.w, &p.h, &n, 3);
    if (px) p.rgb.assign(px, px + size_t(p.w) * size_t(p.h) * 3);
    stbi_image_free(px);
    return p;
}

// Every place a player's eye takes in the house's rooms draws the same picture, pixel for pixel,
// with the culling by rooms as without it: as the house starts (doors shut), and with the doors
// taken away, the fog pushed back and the dark lifted, so that what lies rooms away shows.
// GRIMHOLD_ROOMS_PNG=DIR keeps the pictures.
TEST(RoomCulling, TheHouseLooksTheSameWithAndWithoutIt)
{
    if (std::getenv("GRIMHOLD_NO_GL")) GTEST_SKIP() << "GRIMHOLD_NO_GL is set";
    gh::Status s = grimhold::test::OpenOffscreenWindow(320, 180, "Grimhold room culling");
    ASSERT_TRUE(s.ok()) << "no GL context: " << s.error() << " (set GRIMHOLD_NO_GL=1 only where no GL can exist)";
    const char* keep = std::getenv("GRIMHOLD_ROOMS_PNG");
    const fs::path dir = keep ? fs::path(keep) : fs::temp_directory_path() / ("grimhold-rooms-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    {
        grimhold::test::TestWorld w;
        gh::InstallRender(w.engine(), false);
        ASSERT_TRUE(w.LoadBuildScene(1).ok());
        gh::GameObject* house = w.Find("House");
        ASSERT_NE(house, nullptr);
        const gh::Vec3 origin = house->transform().position();
        gh::GameObject* camObj = w.Create("test camera");
        auto* cam = camObj->AddComponent<gh::Camera>();
        cam->depth = 50;
        auto onlyOurs = [&] {
            for (gh::Camera* other : w.engine().FindObjectsOfType<gh::Camera>(true))
                if (other != cam) {
                    other->cullingMask = 0;
                    other->clearFlags = gh::CameraClearFlags::Nothing;
                    if (other->enabled()) other->setEnabled(false);
                }
        };
        camObj->transform().setPosition(origin + gh::Vec3{5, 1.6f, 4});
        for (int i = 0; i < 30; ++i) { onlyOurs(); w.Step(); }
        // The enemy holds still between the two pictures, and the flickering lamps (on the frame's
        // own time) do too: the frames below take no time.
        gh::Time::setTimeScale(0);

        struct Spot {
            const char* name;
            gh::Vec3 at; // in the house's coordinates
            float yaw;
        };
        const Spot spots[] = {
            // bench/render's places, four ways each.
            {"bedroom-n", {5, 1.6f, 4}, 0}, {"bedroom-e", {5, 1.6f, 4}, 90}, {"bedroom-s", {5, 1.6f, 4}, 180}, {"bedroom-w", {5, 1.6f, 4}, 270},
            {"corridor-n", {11.5f, 1.6f, 8}, 0}, {"corridor-e", {11.5f, 1.6f, 8}, 90}, {"corridor-s", {11.5f, 1.6f, 8}, 180},
            {"corridor-w", {11.5f, 1.6f, 8}, 270}, {"living-n", {18.5f, 1.6f, 4.5f}, 0}, {"living-e", {18.5f, 1.6f, 4.5f}, 90},
            {"living-s", {18.5f, 1.6f, 4.5f}, 180}, {"living-w", {18.5f, 1.6f, 4.5f}, 270},
            // Doorways, looking along the corridor and across it into the rooms beyond.
            {"bedroom-door-north", {10, 1.6f, 6.2f}, 0}, {"bedroom-door-south", {10, 1.6f, 6.2f}, 180},
            {"bedroom-to-corridor", {7, 1.6f, 6.2f}, 80}, {"corridor-south-end", {11.5f, 1.6f, 0.6f}, 0},
            {"corridor-north-end", {11.5f, 1.6f, 15.4f}, 180}, {"kitchen-to-corridor", {4, 1.6f, 12.2f}, 95},
            {"living-to-storage", {16, 1.6f, 5}, 20}, {"storage-to-living", {16, 1.6f, 13}, 170},
            {"hall-to-doors", {18.5f, 1.6f, 1.6f}, 180}, {"living-to-hall", {18.5f, 1.6f, 6}, 180},
            {"attic", {21, 2.9f, 14}, 200},
        };
        std::vector<gh::GameObject*> doors;
        for (gh::MeshRenderer* r : w.engine().FindObjectsOfType<gh::MeshRenderer>())
            if (const std::string& n = r->gameObject().name; n.ends_with(" Leaf") || n.ends_with(" Handle"))
                doors.push_back(&r->gameObject());
        EXPECT_GE(doors.size(), 8u) << "the doors' leaves and handles";
        int culledDraws = 0, allDraws = 0;
        const gh::RenderSettings look = gh::RenderSettings::Get();
        for (bool doorsAway : {false, true}) {
            for (gh::GameObject* d : doors) d->SetActive(!doorsAway);
            // With the doors away, the fog far off and the dark lifted, so the rooms beyond show.
            gh::RenderSettings::Get().fogEndDistance = doorsAway ? 40 : look.fogEndDistance;
            gh::RenderSettings::Get().brightness = doorsAway ? 2 : look.brightness;
            for (const Spot& spot : spots) {
                camObj->transform().setPosition(origin + spot.at);
                camObj->transform().setEulerAngles({5, spot.yaw, 0});
                std::string names[2];
                int draws[2] = {};
                for (int on = 0; on < 2; ++on) {
                    gh::RenderSettings::Get().portalCulling = on == 1;
                    names[on] = (dir / (std::string(spot.name) + (doorsAway ? "-open" : "") + (on ? "-rooms" : "-frustum") + ".png")).string();
                    onlyOurs();
                    w.Step(0); // the shadow map settles for this view
                    gh::Renderer::RequestScreenshot(names[on]);
                    w.Step(0);
                    draws[on] = gh::Renderer::stats().drawCalls;
                }
                culledDraws += draws[1];
                allDraws += draws[0];
                const Picture a = Read(names[0]), b = Read(names[1]);
                ASSERT_FALSE(a.rgb.empty()) << names[0];
                ASSERT_EQ(a.rgb.size(), b.rgb.size()) << spot.name;
                size_t differ = 0;
                for (size_t i = 0; i < a.rgb.size(); i += 3)
                    if (a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2]) ++differ;
                EXPECT_EQ(differ, 0u) << spot.name << (doorsAway ? " (doors away)" : "") << ": " << names[0] << " vs " << names[1];
                EXPECT_LE(draws[1], draws[0]) << spot.name;
            }
        }
        EXPECT_LT(culledDraws, allDraws) << "the rooms spare draws";
        std::printf("room culling: %d draws over every view, %d by the frustum alone\n", culledDraws, allDraws);
        gh::Time::setTimeScale(1);
    }
    if (!keep) fs::remove_all(dir);
    gh::Platform::Shutdown();
}

} // namespace
