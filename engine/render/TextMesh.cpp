// World text: glyph quads from Dear ImGui's font atlas.
#include "TextMesh.h"

#include <imgui.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

namespace gh {

namespace {

// Turns a string into textured quads on the object's own mesh. The font is baked into one shared
// atlas on first use; Awake then finds or adds the filter and renderer, gives them a fresh mesh
// and the atlas texture, and lets rebuild lay out the glyphs. SetText goes through the same
// rebuild, which replaces the geometry whole and ends by marking the mesh changed.
constexpr float kBakeSize = 64; // pixels a line; the atlas is sampled with mipmaps at any size
const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

struct WorldFont {
    ImFontAtlas atlas;
    ImFont* font = nullptr;
    std::shared_ptr<Texture> texture;

    WorldFont()
    {
        // Static because ImGui keeps just the pointer until the atlas is built. 0xFF is also the
        // highest code rebuild can ask for, as it reads the text byte by byte.
        static const ImWchar ranges[] = {0x0020, 0x00FF, 0};
        ImFontConfig cfg;
        cfg.OversampleH = 2;
        font = atlas.AddFontFromFileTTF(kFontPath, kBakeSize, &cfg, ranges);
        if (!font) {
            Log::Warning(std::string("World text font ") + kFontPath + " not found (package fonts-dejavu-core); using the built-in font");
            ImFontConfig def;
            def.SizePixels = 13;
            font = atlas.AddFontDefault(&def);
        }
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        atlas.GetTexDataAsRGBA32(&pixels, &w, &h);
        texture = std::make_shared<Texture>();
        texture->name = "World Text Font";
        texture->width = w;
        texture->height = h;
        // Copied because the atlas owns these pixels and ClearTexData frees them; the glyph
        // metrics that rebuild needs stay.
        texture->pixels.assign(pixels, pixels + size_t(w) * size_t(h) * 4);
        texture->repeat = false;
        atlas.ClearTexData();
    }
};

WorldFont& Font()
{
    static WorldFont f;
    return f;
}

} // namespace

std::shared_ptr<Texture> TextMesh::FontTexture() { return Font().texture; }

void TextMesh::Awake()
{
    MeshFilter* mf = GetComponent<MeshFilter>();
    if (!mf) mf = gameObject().AddComponent<MeshFilter>();
    MeshRenderer* mr = GetComponent<MeshRenderer>();
    if (!mr) mr = gameObject().AddComponent<MeshRenderer>();
    m_mesh = std::make_shared<Mesh>();
    m_mesh->name = gameObject().name + " Text";
    mf->SetMesh(m_mesh);
    Material* m = mr->material();
    m->texture.name = "World Text Font";
    m->texture.asset = FontTexture();
    m->renderMode = RenderMode::Transparent;
    rebuild();
}

void TextMesh::SetText(const std::string& t)
{
    // Before Awake there is no mesh, so the text is just stored for Awake to build. Afterwards an
    // equal text returns at once, and a changed colour or size field waits for the next different
    // text.
    if (t == text && m_mesh) return;
    text = t;
    rebuild();
}

void TextMesh::rebuild()
{
    if (!m_mesh) return;
    if (MeshRenderer* mr = GetComponent<MeshRenderer>()) {
        Material* m = mr->material();
        m->color = color;
        m->lit = lit;
    }
    WorldFont& wf = Font();
    ImFont* font = wf.font;
    m_mesh->vertices.clear();
    m_mesh->indices.clear();
    m_glyphs = 0;
    m_size = {};
    // At characterSize 0.1 and 64 pixels this is 0.0015625, so a 40-pixel advance takes 0.0625
    // units. Dividing by the font's own size keeps the scale right for the 13-pixel fallback.
    const float s = characterSize / font->FontSize; // object units per atlas pixel
    const float line = characterSize * lineSpacing;
    // Lines first, to align each and centre the block.
    std::vector<std::string> lines(1);
    for (char ch : text) {
        if (ch == '\n') lines.emplace_back();
        else lines.back() += ch;
    }
    auto advance = [&](const std::string& l) {
        float w = 0;
        // Unsigned, so bytes from 0x80 up stay codes 128 to 255 where plain char is signed.
        for (unsigned char ch : l)
            if (const ImFontGlyph* g = font->FindGlyph(ImWchar(ch))) w += g->AdvanceX;
        return w * s;
    };
    float widest = 0;
    for (auto& l : lines) widest = std::max(widest, advance(l));
    // Spacing falls between lines, not after the last: two lines at size 0.1 and spacing 1.5 give
    // 0.15 + 0.1 = 0.25, with line tops at 0.125 and -0.025.
    float height = line * float(lines.size() - 1) + characterSize;
    float top = height / 2;
    for (size_t li = 0; li < lines.size(); ++li) {
        float w = advance(lines[li]);
        float x = alignment == TextAlignment::Left ? -widest / 2 : alignment == TextAlignment::Right ? widest / 2 - w : -w / 2;
        float y0 = top - line * float(li);
        for (unsigned char ch : lines[li]) {
            const ImFontGlyph* g = font->FindGlyph(ImWchar(ch));
            if (!g) continue;
            if (g->Visible && g->X1 > g->X0) {
                float l = x + g->X0 * s, r = x + g->X1 * s;
                // Glyph Y grows downwards from the line's top while object Y grows upwards, hence
                // the subtraction.
                float t = y0 - g->Y0 * s, b = y0 - g->Y1 * s;
                // The atlas is uploaded bottom row first, so v runs up from its last row.
                uint32_t base = uint32_t(m_mesh->vertices.size());
                Vec3 n{0, 0, -1};
                m_mesh->vertices.push_back({{l, t, 0}, n, {g->U0, 1 - g->V0}});
                m_mesh->vertices.push_back({{r, t, 0}, n, {g->U1, 1 - g->V0}});
                m_mesh->vertices.push_back({{r, b, 0}, n, {g->U1, 1 - g->V1}});
                m_mesh->vertices.push_back({{l, b, 0}, n, {g->U0, 1 - g->V1}});
                // Clockwise seen from the front (-Z).
                for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m_mesh->indices.push_back(base + i);
                ++m_glyphs;
            }
            x += g->AdvanceX * s;
        }
    }
    // Empty text still counts as one line above, so its size is left at zero here.
    if (!text.empty()) m_size = {widest, height};
    m_mesh->MarkChanged();
}

} // namespace gh
