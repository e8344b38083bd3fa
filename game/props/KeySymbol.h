// The colour-blind-safe mark of the padlock's colours: a shape per colour
// (red a triangle, green a circle, blue a diamond, white a cross) drawn as a
// small flat mesh of its own on a child object, so it sits on any key model
// or padlock. Where it sits is the model's business (offset, rotation, size).
#pragma once

#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Fields.h"
#include "game/props/PadLock.h"

namespace game {

class KeySymbol : public gh::Component {
public:
    gh::Vec3 offset;           // where the symbol's centre sits, in the object's space (world units, before its scale)
    gh::Vec3 rotation;         // Euler degrees; unrotated the shape lies flat, facing up (+Y) and down
    float size = 0.04f;        // world units across

    void Start();
    void Update();
    // Shows the shape of a colour (the padlock calls it at each new colour).
    void Show(PadKey::KeyType colour);

    // The shape of each colour: distinct for every colour.
    static const char* ShapeName(PadKey::KeyType colour);
    static std::shared_ptr<gh::Mesh> ShapeMesh(PadKey::KeyType colour);
    gh::GameObject* symbolObject() const { return m_symbol.get(); }

    static void Fields(auto& f)
    {
        f("offset", &KeySymbol::offset);
        f("rotation", &KeySymbol::rotation);
        f("size", &KeySymbol::size);
    }

private:
    void build();
    gh::Ref<gh::GameObject> m_symbol;
    PadKey::KeyType m_colour = PadKey::KeyType::Red;
    bool m_hasColour = false;
};

} // namespace game
