// Text in the world: one quad a visible glyph, sized in the object's units, centred,
// facing -Z, on a transparent material that samples the font atlas.
#include <gtest/gtest.h>

#include "RenderTestWorld.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TextMesh.h"

using grimhold::test::RenderTestWorld;

TEST(TextMesh, EachVisibleGlyphIsOneQuadOfTheLinesHeight)
{
    RenderTestWorld w;
    gh::GameObject* go = w.Create("Display");
    auto* t = go->AddComponent<gh::TextMesh>();
    t->characterSize = 0.05f;
    struct Case {
        const char* text;
        int glyphs;
        int lines;
    } cases[] = {{"", 0, 0}, {"****", 4, 1}, {"7 4", 2, 1}, {"12\n34", 4, 2}};
    for (const Case& c : cases) {
        t->SetText(c.text);
        EXPECT_EQ(t->glyphCount(), c.glyphs) << c.text;
        const gh::Mesh* mesh = go->GetComponent<gh::MeshFilter>()->mesh.asset.get();
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->indices.size(), size_t(c.glyphs) * 6) << c.text;
        if (c.lines) {
            EXPECT_NEAR(t->size().y, 0.05f * float(c.lines), 1e-4f) << c.text;
            // Centred on the object, in its XY plane, facing -Z.
            EXPECT_NEAR(mesh->boundsCenter().x, 0.0f, 0.01f) << c.text;
            EXPECT_NEAR(mesh->boundsCenter().z, 0.0f, 1e-6f) << c.text;
            EXPECT_LT(mesh->boundsMax().y - mesh->boundsMin().y, t->size().y + 1e-4f) << c.text;
            for (const gh::Vertex& v : mesh->vertices) EXPECT_EQ(v.normal, gh::Vec3(0, 0, -1));
        }
    }
    // Twice the size, twice as wide.
    t->SetText("1234");
    float w1 = t->size().x;
    t->characterSize = 0.1f;
    t->SetText("5678");
    t->SetText("1234");
    EXPECT_NEAR(t->size().x, 2 * w1, 1e-4f);
    const gh::Material& drawn = go->GetComponent<gh::MeshRenderer>()->drawnMaterial();
    EXPECT_EQ(drawn.renderMode, gh::RenderMode::Transparent);
    EXPECT_EQ(drawn.texture.asset, gh::TextMesh::FontTexture());
    EXPECT_FALSE(drawn.lit);
    EXPECT_GT(gh::TextMesh::FontTexture()->width, 0);
}
