// Text in the world: a keypad's display, a note's writing, a sign. The text is
// built into a mesh of glyph quads on the object's own MeshFilter and drawn by
// its MeshRenderer like any other surface, so walls hide it, fog covers it and
// the material decides whether lamps light it. Glyphs come from one font atlas
// baked by Dear ImGui's font builder from the system's DejaVu fonts.
//
// The text lies in the object's XY plane facing -Z (read by a camera looking
// along +Z), centred on the object; characterSize is a line's height in the
// object's own units, so scale the object, not the text, to fit it.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"
#include "engine/scene/Fields.h"

namespace gh {

enum class TextAlignment { Left, Center, Right };
template <> struct EnumNames<TextAlignment> {
    static constexpr const char* names[] = {"Left", "Center", "Right"};
};

class TextMesh : public Component {
public:
    std::string text;
    float characterSize = 0.1f;          // height of one line, object units
    float lineSpacing = 1.0f;            // times a line's height
    TextAlignment alignment = TextAlignment::Center;
    Color color = Color::white();
    bool lit = false;                    // false: its colour as it is (a lit display), still fogged

    void Awake();
    // Changes the text; the mesh follows at once.
    void SetText(const std::string& t);
    const std::string& Text() const { return text; }
    // Glyph quads drawn (spaces and unknown characters draw none).
    int glyphCount() const { return m_glyphs; }
    // The mesh's extent in object units (0 when empty).
    Vec2 size() const { return m_size; }

    static void Fields(auto& f)
    {
        f("text", &TextMesh::text);
        f("characterSize", &TextMesh::characterSize);
        f("lineSpacing", &TextMesh::lineSpacing);
        f("alignment", &TextMesh::alignment);
        f("color", &TextMesh::color);
        f("lit", &TextMesh::lit);
    }

    // The atlas every TextMesh samples (built on first use, once per process).
    static std::shared_ptr<Texture> FontTexture();

private:
    void rebuild();

    std::shared_ptr<Mesh> m_mesh;
    int m_glyphs = 0;
    Vec2 m_size;
};

} // namespace gh
