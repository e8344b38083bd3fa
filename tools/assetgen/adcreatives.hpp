// The test-ad pictures the two ad networks show in test mode: banners,
// Kestro's medium rectangle, and the full-screen interstitial, video and
// rewarded pictures. Abstract artwork in each network's colours; the game
// writes the captions over them.
#pragma once

#include <vector>

#include "textures.hpp"

namespace grimhold::tex {

const std::vector<TextureRecipe>& adCatalog();

}  // namespace grimhold::tex
