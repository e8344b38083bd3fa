/*
 * Checks how mesh renderers come by their materials, which of them are culled, which lamps a draw
 * takes in, and that the built-in shapes are wound outwards. Most tests load a scene from JSON
 * text into a fresh world, Step it and read the counts in the renderer's stats, which describe the
 * frame just drawn. Material names in those scenes resolve to files that a temporary asset folder
 * supplies, so that folder must exist before the scene is loaded.
 */
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "RenderTestWorld.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/scene/Assets.h"

using grimhold::test::RenderTestWorld;

namespace {

// Writes the material files and makes their folder known to Assets; the folder goes when the
// object does. Declare it before loading a scene that names paint or broken.
struct TempAssets {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("grimhold_render_assets_" + std::to_string(::getpid()));
    TempAssets()
    {
        std::filesystem::create_directories(dir / "materials");
        // The stream is a temporary, so the file is flushed and closed by the end of the
        // statement, before anything can read it.
        std::ofstream(dir / "materials" / "paint.json") << R"({"color": [0.8, 0.2, 0.1], "tiling": [2, 3], "emission": [0.1, 0, 0]})";
        // The key is misspelt on purpose: loading this material must fail and name the unknown
        // field.
        std::ofstream(dir / "materials" / "broken.json") << R"({"colour": [1, 1, 1]})";
        gh::Assets::AddSearchPath(dir.string());
    }
    ~TempAssets() { std::filesystem::remove_all(dir); }
};

// Both boxes name the same material, so they must end up sharing one instance.
const char* kTwoBoxes = R"({"objects": [
  {"name": "a", "components": [{"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer", "material": "paint"}]},
  {"name": "b", "components": [{"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer", "material": "paint"}]}
]})";

} // namespace

TEST(MeshRenderer, MaterialGivesThisRendererItsOwnCopy)
{
    RenderTestWorld w;
    TempAssets assets;
    ASSERT_TRUE(w.LoadSceneText(kTwoBoxes).ok());
    auto* a = w.Find("a")->GetComponent<gh::MeshRenderer>();
    auto* b = w.Find("b")->GetComponent<gh::MeshRenderer>();
    ASSERT_EQ(a->sharedMaterial(), b->sharedMaterial());
    EXPECT_FLOAT_EQ(a->sharedMaterial()->color.r, 0.8f);
    EXPECT_FLOAT_EQ(a->sharedMaterial()->tiling.y, 3);

    // The first call to material() makes the copy, and from then on this renderer draws the copy.
    // sharedMaterial() still returns the common one.
    gh::Material* own = a->material();
    EXPECT_NE(own, a->sharedMaterial());
    EXPECT_EQ(own, a->material()); // the same instance on every call
    own->color = gh::Color::green();
    EXPECT_EQ(&a->drawnMaterial(), own);
    // The green of 0.2 from the file shows that writing to a's copy did not touch what b draws.
    EXPECT_FLOAT_EQ(b->drawnMaterial().color.g, 0.2f);
    EXPECT_FLOAT_EQ(a->sharedMaterial()->color.r, 0.8f);

    // Changing the shared material reaches every renderer still drawing it.
    b->sharedMaterial()->color = gh::Color::blue();
    EXPECT_EQ(b->drawnMaterial().color, gh::Color::blue());
    EXPECT_EQ(a->drawnMaterial().color, gh::Color::green());
    // Gives the shared material the file's colour again, so that whoever is handed the same
    // instance later still finds the values of paint.json.
    b->sharedMaterial()->color = {0.8f, 0.2f, 0.1f};
}

TEST(MeshRenderer, UnknownMeshOrMaterialFieldFailsTheSceneWithItsName)
{
    RenderTestWorld w;
    TempAssets assets;
    // A scene that must not load, and the word its error has to contain: an unknown mesh, an
    // unknown field inside a material, and a material with no file.
    struct Case {
        const char* scene;
        const char* mentions;
    } cases[] = {
        {R"({"objects": [{"name": "x", "components": [{"type": "MeshFilter", "mesh": "Teapot"}]}]})", "Teapot"},
        {R"({"objects": [{"name": "x", "components": [{"type": "MeshRenderer", "material": "broken"}]}]})", "colour"},
        {R"({"objects": [{"name": "x", "components": [{"type": "MeshRenderer", "material": "nothing"}]}]})", "nothing"},
    };
    for (const Case& c : cases) {
        gh::Status s = w.LoadSceneText(c.scene);
        ASSERT_FALSE(s.ok()) << c.scene;
        EXPECT_NE(s.error().find(c.mentions), std::string::npos) << s.error();
    }
}

TEST(MeshRenderer, DisabledRendererAndCulledBoxesAreNotDrawn)
{
    RenderTestWorld w;
    TempAssets assets;
    ASSERT_TRUE(w.LoadSceneText(R"({"objects": [
      {"name": "cam", "components": [{"type": "Camera"}]},
      {"name": "front", "position": [0, 0, 5], "components": [{"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer"}]},
      {"name": "behind", "position": [0, 0, -5], "components": [{"type": "MeshFilter", "mesh": "Sphere"}, {"type": "MeshRenderer"}]},
      {"name": "off", "position": [1, 0, 5], "components": [{"type": "MeshFilter", "mesh": "Capsule"}, {"type": "MeshRenderer", "enabled": false}]}
    ]})").ok());
    w.Step();
    // Only front counts: behind lies at z -5 while the camera at the origin looks along +Z, and
    // off is disabled.
    EXPECT_EQ(gh::Renderer::stats().renderersVisible, 1);
    w.Find("off")->GetComponent<gh::MeshRenderer>()->setEnabled(true);
    w.Step();
    EXPECT_EQ(gh::Renderer::stats().renderersVisible, 2);
}

// The boxes cull tighter than their spheres (a long wall behind the camera reaches round it by
// its sphere only), and small things wholly past the fog's end are left out while large ones,
// which close the view, stay.
TEST(MeshRenderer, WallsBehindTheViewAndSmallThingsInTheFogAreNotDrawn)
{
    RenderTestWorld w;
    TempAssets assets;
    ASSERT_TRUE(w.LoadSceneText(R"({"settings": {"render": {"fog": true, "fogStartDistance": 1, "fogEndDistance": 10}}, "objects": [
      {"name": "cam", "components": [{"type": "Camera"}]},
      {"name": "front", "position": [0, 0, 5], "components": [{"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer"}]},
      {"name": "wall behind", "position": [0, 0, -0.6], "scale": [20, 3, 0.1],
       "components": [{"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer"}]},
      {"name": "small in the fog", "position": [0, 0, 14], "components": [{"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer"}]},
      {"name": "wall in the fog", "position": [0, 0, 15], "scale": [10, 10, 0.1],
       "components": [{"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer"}]}
    ]})").ok());
    w.Step();
    // The wall behind ends at z -0.55, but its sphere, with a radius of about 10.1, reaches well
    // into the view, so only the box test drops it. The small cube starts at 13.5, past the fog's
    // end at 10.
    EXPECT_EQ(gh::Renderer::stats().renderersVisible, 2) << "the cube in front and the wall in the fog";
    // The scene's settings were applied on loading, so changing them here affects the next Step
    // without a reload. With the end at 20 the cube at 13.5 is inside the fog's range again.
    gh::RenderSettings::Get().fogEndDistance = 20;
    w.Step();
    EXPECT_EQ(gh::Renderer::stats().renderersVisible, 3) << "the small cube is out of the fog now";
    gh::RenderSettings::Get().fogEndDistance = 10;
    gh::RenderSettings::Get().fog = false;
    w.Step();
    EXPECT_EQ(gh::Renderer::stats().renderersVisible, 3) << "without fog nothing is fogged out";
    // The scene text changed the global settings, so they are put back for later tests.
    gh::RenderSettings::Reset();
}

TEST(Mesh, BuiltInShapesFaceOutwards)
{
    for (const char* name : {"Cube", "Plane", "Quad", "Sphere", "Cylinder", "Capsule"}) {
        auto m = gh::Mesh::BuiltIn(name);
        ASSERT_TRUE(m) << name;
        ASSERT_FALSE(m->indices.empty()) << name;
        EXPECT_EQ(m->indices.size() % 3, 0u);
        // Clockwise seen from outside: the winding's normal agrees with the vertex normals.
        for (size_t i = 0; i < m->indices.size(); i += 3) {
            const auto& a = m->vertices[m->indices[i]];
            const auto& b = m->vertices[m->indices[i + 1]];
            const auto& c = m->vertices[m->indices[i + 2]];
            gh::Vec3 face = gh::Cross(b.position - a.position, c.position - a.position);
            // A triangle with almost no area has no usable direction, so its sign would mean
            // nothing.
            if (face.sqrLength() < 1e-12f) continue; // the poles' slivers
            // Only the sign matters, so neither the face normal nor the sum of the three vertex
            // normals is scaled to unit length.
            ASSERT_GT(gh::Dot(face, a.normal + b.normal + c.normal), 0) << name << " triangle " << i / 3;
        }
    }
    // The cube's corner lies at 0.5 on each axis, and 3 * 0.25 = 0.75.
    EXPECT_NEAR(gh::Mesh::Cube()->boundsRadius(), std::sqrt(0.75f), 1e-5);
    // The capsule and the cylinder reach 1 above and below their centres, so each is 2 units tall
    // at scale 1.
    EXPECT_NEAR(gh::Mesh::Capsule()->boundsMax().y, 1.0f, 1e-5);
    EXPECT_NEAR(gh::Mesh::Cylinder()->boundsMin().y, -1.0f, 1e-5);
}

// A lamp is summed into a draw only when its range reaches the renderer's box: a long wall's
// sphere reaches a lamp standing off its far end, its box does not (and the lamp would add
// nothing to any of its pixels).
TEST(MeshRenderer, ADrawTakesOnlyTheLampsWhoseRangeReachesItsBox)
{
    RenderTestWorld w;
    TempAssets assets;
    ASSERT_TRUE(w.LoadSceneText(R"({"objects": [
      {"name": "cam", "position": [0, 1, -6], "components": [{"type": "Camera"}]},
      {"name": "long wall", "position": [0, 1, 0], "scale": [20, 3, 0.2],
       "components": [{"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer"}]},
      {"name": "lamp", "position": [9, 1, 3], "components": [{"type": "Light", "range": 2.5}]}
    ]})").ok());
    struct Case {
        gh::Vec3 lamp;
        int lights;
        const char* what;
    };
    // The wall's box runs from -10 to 10 in x and from -0.1 to 0.1 in z. The first case tells box
    // from sphere: the lamp is about 9.5 from the centre, inside the sphere of radius 10.1, yet
    // 2.9 from the face.
    for (Case c : {Case{{9, 1, 3}, 0, "2.9 units off the wall's face, range 2.5"}, Case{{9, 1, 2}, 1, "1.9 units off it"},
                   Case{{12, 1, 0}, 1, "2 units past its end"}, Case{{13, 1, 0}, 0, "3 units past its end"}}) {
        w.Find("lamp")->transform().setPosition(c.lamp);
        w.Step();
        // The wall is the only renderer, so the frame's count is the number of lamps in its one
        // draw.
        EXPECT_EQ(gh::Renderer::stats().drawLights, c.lights) << c.what;
    }
}
