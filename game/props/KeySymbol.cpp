// The colour symbols' shapes and their child object.
#include "KeySymbol.h"

#include <cmath>
#include <map>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "game/core/OptionsManager.h"

namespace game {

namespace {
using KeyType = PadKey::KeyType;

// A flat polygon fan in the XZ plane, seen from above and below.
void AddFan(gh::Mesh& m, const std::vector<gh::Vec2>& outline)
{
    for (int side = 0; side < 2; ++side) {
        float ny = side == 0 ? 1.0f : -1.0f;
        uint32_t base = uint32_t(m.vertices.size());
        m.vertices.push_back({{0, 0, 0}, {0, ny, 0}, {0.5f, 0.5f}});
        for (gh::Vec2 p : outline) m.vertices.push_back({{p.x, 0, p.y}, {0, ny, 0}, {p.x + 0.5f, p.y + 0.5f}});
        uint32_t n = uint32_t(outline.size());
        for (uint32_t i = 0; i < n; ++i) {
            uint32_t a = base + 1 + i, b = base + 1 + (i + 1) % n;
            // Clockwise seen from the side the normal points to.
            if (side == 0) m.indices.insert(m.indices.end(), {base, b, a});
            else m.indices.insert(m.indices.end(), {base, a, b});
        }
    }
}

std::vector<gh::Vec2> Regular(int corners, float radius, float turnDegrees)
{
    std::vector<gh::Vec2> out;
    for (int i = 0; i < corners; ++i) {
        float a = (turnDegrees + 360.0f * float(i) / float(corners)) * gh::kDeg2Rad;
        out.push_back({radius * std::sin(a), radius * std::cos(a)});
    }
    return out;
}

std::shared_ptr<gh::Mesh> Build(KeyType colour)
{
    auto m = std::make_shared<gh::Mesh>();
    m->name = std::string("Symbol_") + KeySymbol::ShapeName(colour);
    switch (colour) {
    case KeyType::Red: AddFan(*m, Regular(3, 0.55f, 0)); break;     // a triangle pointing ahead
    case KeyType::Green: AddFan(*m, Regular(32, 0.5f, 0)); break;   // a circle
    case KeyType::Blue: AddFan(*m, Regular(4, 0.6f, 0)); break;     // a diamond (a box padlock is square already)
    case KeyType::White:                                            // a cross of two bars
        AddFan(*m, {{-0.5f, -0.15f}, {-0.5f, 0.15f}, {0.5f, 0.15f}, {0.5f, -0.15f}});
        AddFan(*m, {{-0.15f, -0.5f}, {-0.15f, 0.5f}, {0.15f, 0.5f}, {0.15f, -0.5f}});
        break;
    }
    m->MarkChanged();
    return m;
}

bool Known(KeyType k) { return int(k) >= 0 && int(k) <= 3; }
} // namespace

const char* KeySymbol::ShapeName(KeyType colour)
{
    switch (colour) {
    case KeyType::Red: return "triangle";
    case KeyType::Green: return "circle";
    case KeyType::Blue: return "diamond";
    case KeyType::White: return "cross";
    }
    return "none";
}

std::shared_ptr<gh::Mesh> KeySymbol::ShapeMesh(KeyType colour)
{
    static std::map<int, std::shared_ptr<gh::Mesh>> cache;
    if (!Known(colour)) return nullptr;
    auto& m = cache[int(colour)];
    if (!m) m = Build(colour);
    return m;
}

void KeySymbol::Start()
{
    if (!m_hasColour)
        if (PadKey* key = GetComponent<PadKey>()) Show(key->keyType);
}

void KeySymbol::build()
{
    gh::GameObject* go = gh::Engine::Get().CreateGameObject(gameObject().name + " Symbol");
    go->transform().SetParent(&transform(), false);
    go->layer = gameObject().layer;
    go->AddComponent<gh::MeshFilter>();
    go->AddComponent<gh::MeshRenderer>();
    m_symbol = go;
}

void KeySymbol::Show(KeyType colour)
{
    if (!Known(colour)) return;
    if (!m_symbol) build();
    gh::GameObject* go = m_symbol.get();
    m_colour = colour;
    m_hasColour = true;
    // Sized in world units whatever the object's own scale (box props are scaled cubes).
    gh::Vec3 s = transform().lossyScale();
    auto safe = [](float v) { return std::fabs(v) > 1e-6f ? v : 1.0f; };
    gh::Vec3 inv{1 / safe(s.x), 1 / safe(s.y), 1 / safe(s.z)};
    gh::Quat rot = gh::Quat::Euler(rotation.x, rotation.y, rotation.z);
    go->transform().setLocalPosition({offset.x * inv.x, offset.y * inv.y, offset.z * inv.z});
    go->transform().setLocalRotation(rot);
    // Each of the symbol's axes undoes the object's scale along the direction it points to.
    auto across = [&](gh::Vec3 axis) {
        gh::Vec3 d = rot * axis;
        return size / safe(gh::Vec3{d.x * s.x, d.y * s.y, d.z * s.z}.length());
    };
    go->transform().setLocalScale({across({1, 0, 0}), across({0, 1, 0}), across({0, 0, 1})});
    go->GetComponent<gh::MeshFilter>()->SetMesh(ShapeMesh(colour));
    gh::Material* mat = go->GetComponent<gh::MeshRenderer>()->material();
    // Dark on the white key, light on the coloured ones: the shape must read in any light.
    bool onWhite = colour == KeyType::White;
    mat->color = onWhite ? gh::Color{0.03f, 0.03f, 0.03f, 1} : gh::Color{1, 1, 1, 1};
    mat->emission = onWhite ? gh::Color::black() : gh::Color{0.35f, 0.35f, 0.35f, 1};
    go->SetActive(OptionsManager::Current().colourSymbols);
}

void KeySymbol::Update()
{
    gh::GameObject* go = m_symbol.get();
    if (!go) return;
    bool want = OptionsManager::Current().colourSymbols;
    if (go->activeSelf() != want) go->SetActive(want);
    // A held key is drawn by the held-item camera, by its layer: the shape goes along with it
    // and is drawn in the same view, on the key, not where the player's camera would put it.
    go->layer = gameObject().layer;
}

} // namespace game
