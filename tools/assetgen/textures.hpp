// Catalogue of Grimhold's generated surface textures: 256x256 RGBA, tiling
// seamlessly in both directions, in the dim, grimy palette of a neglected house.
#pragma once

#include <cstdint>
#include <vector>

#include "image.hpp"

namespace grimhold::tex {

inline constexpr int kTextureSize = 256;

struct TextureRecipe {
    const char* name;  // file stem the game's materials refer to
    Image (*render)(std::uint32_t seed);
};

const std::vector<TextureRecipe>& catalog();

// Renders one texture with its fixed, name-derived seed.
Image render(const TextureRecipe& recipe);

}  // namespace grimhold::tex
