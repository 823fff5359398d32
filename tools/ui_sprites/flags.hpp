#pragma once
// Country flags drawn from short recipes (stripes, crosses, discs, stars, ...), one per country name.
#include <string>
#include <string_view>

#include "raster.hpp"

namespace sprites {

// The recipe of a country, or null when there is none.
const char* FlagRecipe(std::string_view country);
// Draws a recipe into a w x h image (drawn 3x larger and reduced, framed with rounded corners). False
// with a message when the recipe does not read.
bool DrawFlag(const std::string& recipe, int w, int h, Image& out, std::string& error);

}  // namespace sprites
