// Static batching: renderers under the batching object merge by material and floor cell
// into fewer renderers that draw the same triangles in the same places.
#include <gtest/gtest.h>

#include "RenderTestWorld.h"
#include "engine/core/GameObject.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/StaticBatching.h"

TEST(StaticBatching, MergesByMaterialAndCellAndKeepsEveryTriangleInPlace)
{
    grimhold::test::RenderTestWorld w;
    ASSERT_TRUE(w.LoadSceneText(R"({"objects": [
      {"name": "cam", "position": [0, 0, -10], "components": [{"type": "Camera", "farClipPlane": 100}]},
      {"name": "House", "position": [1, 0, 0], "components": [{"type": "StaticBatching", "cellSize": 6}], "children": [
        {"name": "a", "position": [0, 0, 0], "components": [{"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer"}]},
        {"name": "b", "position": [2, 0, 1], "scale": [1, 2, 1], "components": [{"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer"}]},
        {"name": "c", "position": [1, 1, 2], "components": [{"type": "MeshFilter", "mesh": "Sphere"}, {"type": "MeshRenderer"}]},
        {"name": "far", "position": [0, 0, 20], "components": [{"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer"}]},
        {"name": "own", "position": [-2, 0, 0], "components": [{"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer"}]}
      ]}
    ]})").ok());
    // A renderer that has its own material (recoloured) stays out of the batches.
    w.Find("own")->GetComponent<gh::MeshRenderer>()->material()->color = gh::Color::red();
    w.Step();
    auto* batching = w.Find("House")->GetComponent<gh::StaticBatching>();
    EXPECT_EQ(batching->merged(), 4);
    EXPECT_EQ(batching->batches(), 2); // a, b and c share a cell and the default material; far is alone
    EXPECT_EQ(gh::Renderer::stats().renderersVisible, 3); // two batches and the red one

    // Same triangles: the batch near the origin holds two cubes and a sphere, placed as they were.
    size_t triangles = 0;
    gh::Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (gh::Transform* child : w.Find("House")->transform().children()) {
        if (child->gameObject().name != "Static Batch") continue;
        const gh::Mesh* m = child->gameObject().GetComponent<gh::MeshFilter>()->mesh.get();
        ASSERT_NE(m, nullptr);
        triangles += m->indices.size() / 3;
        if (m->boundsMax().z < 10) lo = m->boundsMin(), hi = m->boundsMax();
    }
    const size_t cube = gh::Mesh::Cube()->indices.size() / 3, sphere = gh::Mesh::Sphere()->indices.size() / 3;
    EXPECT_EQ(triangles, 3 * cube + sphere);
    EXPECT_NEAR(lo.x, -0.5f, 1e-4f); // in the house's space: a at 0, b at 2 (two high), c at 1
    EXPECT_NEAR(hi.x, 2.5f, 1e-4f);
    EXPECT_NEAR(lo.y, -1.0f, 1e-4f);
    EXPECT_NEAR(hi.y, 1.5f, 1e-4f);
    EXPECT_FALSE(w.Find("a")->GetComponent<gh::MeshRenderer>()->enabled());
    EXPECT_TRUE(w.Find("own")->GetComponent<gh::MeshRenderer>()->enabled());
}
