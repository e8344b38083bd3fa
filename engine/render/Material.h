// Materials: how a surface looks under the lit shader (colour, texture with
// tiling, emission, blending). Shared materials are assets loaded by name from
// materials/<name>.json, whose keys are the field names below, e.g.
//   { "color": [0.6, 0.45, 0.3], "texture": "wood", "tiling": [2, 2] }
// or made in code; a renderer that recolours itself gets its own instance.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"
#include "engine/scene/Fields.h"

namespace gh {

enum class RenderMode { Opaque, Transparent, Additive };
template <> struct EnumNames<RenderMode> {
    static constexpr const char* names[] = {"Opaque", "Transparent", "Additive"};
};

struct Material {
    std::string name;
    Color color = Color::white();          // multiplies the texture; alpha blends in Transparent mode
    AssetRef<Texture> texture;             // empty: plain colour
    Color emission = Color::black();       // added after lighting and before fog
    Vec2 tiling{1, 1};                     // texture repeats across the surface
    Vec2 offset{0, 0};
    RenderMode renderMode = RenderMode::Opaque;
    bool lit = true;                       // false: colour and emission only, still fogged
    bool doubleSided = false;

    static void Fields(auto& f)
    {
        f("color", &Material::color);
        f("texture", &Material::texture);
        f("emission", &Material::emission);
        f("tiling", &Material::tiling);
        f("offset", &Material::offset);
        f("renderMode", &Material::renderMode);
        f("lit", &Material::lit);
        f("doubleSided", &Material::doubleSided);
    }

    // A copy that can be changed without touching the original; named "<name> (Instance)".
    std::shared_ptr<Material> Instantiate() const;
    // The material of renderers that name none: plain white, lit.
    static std::shared_ptr<Material> Default();
};

// Registers the loader for materials/<name>.json.
void RegisterMaterialLoader();

} // namespace gh
