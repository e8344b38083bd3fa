// The colour symbols: a distinct shape per colour, on the keys and on the padlock's current colour.
#include <gtest/gtest.h>

#include <set>

#include "engine/render/MeshFilter.h"
#include "game/core/OptionsManager.h"
#include "game/props/KeySymbol.h"
#include "game/props/PadLock.h"
#include "support/TestWorld.h"

using game::KeySymbol;
using game::PadKey;
using grimhold::test::TestWorld;

TEST(KeySymbol, EachColourHasADistinctShape)
{
    // Sets drop duplicates, so a size of 4 at the end proves that all four entries differ. An
    // outline is told apart by its vertex count alone, so two shapes with equally many vertices
    // would fail here even if they looked different.
    std::set<std::string> names;
    std::set<size_t> outlines;
    for (auto k : {PadKey::KeyType::Red, PadKey::KeyType::Green, PadKey::KeyType::Blue, PadKey::KeyType::White}) {
        names.insert(KeySymbol::ShapeName(k));
        auto mesh = KeySymbol::ShapeMesh(k);
        ASSERT_TRUE(mesh);
        EXPECT_FALSE(mesh->indices.empty());
        EXPECT_LE(mesh->boundsRadius(), 0.8f) << "fits the size it is given";
        outlines.insert(mesh->vertices.size());
    }
    EXPECT_EQ(names.size(), 4u);
    EXPECT_EQ(outlines.size(), 4u);
    // A value outside the four colours must give a null mesh, not some default shape.
    EXPECT_EQ(KeySymbol::ShapeMesh(PadKey::KeyType(7)), nullptr);
}

TEST(KeySymbol, KeysAndThePadlockCarryTheShapeOfTheirColourAtTheirOwnSize)
{
    TestWorld w;
    ASSERT_TRUE(w.LoadSceneText(R"({"objects":[
      {"name": "Green Key", "components": [{"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer"},
         {"type": "PadKey", "keyType": "Green"}, {"type": "KeySymbol", "offset": [0, 0.02, 0], "size": 0.04}]},
      {"name": "Padlock", "scale": [0.14, 0.18, 0.06], "components": [{"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer"},
         {"type": "PadLock"}, {"type": "KeySymbol", "offset": [0, 0, 0.032], "rotation": [90, 0, 0], "size": 0.09}]}]})")
                    .ok());
    w.Step();
    auto symbolOf = [&](const char* name) { return w.Find(name)->GetComponent<KeySymbol>()->symbolObject(); };
    gh::GameObject* key = symbolOf("Green Key");
    ASSERT_TRUE(key);
    EXPECT_EQ(key->GetComponent<gh::MeshFilter>()->mesh.asset, KeySymbol::ShapeMesh(PadKey::KeyType::Green));
    auto* lock = w.Find("Padlock")->GetComponent<game::PadLock>();
    for (int i = 0; i < 6; ++i) {
        lock->changeMat();
        gh::GameObject* mark = symbolOf("Padlock");
        ASSERT_TRUE(mark);
        EXPECT_EQ(mark->GetComponent<gh::MeshFilter>()->mesh.asset, KeySymbol::ShapeMesh(lock->keyType));
        // The shape's own axes measure its size in the world, not squashed by the padlock's scale.
        const gh::Transform& t = mark->transform();
        gh::Vec3 o = t.TransformPoint({0, 0, 0});
        EXPECT_NEAR((t.TransformPoint({1, 0, 0}) - o).length(), 0.09f, 1e-4f);
        EXPECT_NEAR((t.TransformPoint({0, 0, 1}) - o).length(), 0.09f, 1e-4f);
        EXPECT_NEAR(mark->transform().position().z, 0.032f, 1e-4f);
    }
    // Taken in hand the key goes over to the held-item camera's layer, and its shape with it.
    w.Find("Green Key")->layer = 8;
    w.Step();
    EXPECT_EQ(key->layer, 8);
    // The player may switch the shapes off.
    game::OptionsManager::Instance()->options.colourSymbols = false;
    w.Step();
    EXPECT_FALSE(key->activeSelf());
}
