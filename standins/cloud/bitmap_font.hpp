#pragma once
// A 3 × 5 pixel font of our own for the words drawn on the image stand-in's
// pictures: the letters (lower case drawn as upper case), the digits and a few
// marks. Any other character is drawn as a hollow box, a blank as nothing.
//
// Errors: none. Threads: any.

#include <array>
#include <cstdint>

namespace tolvane::standins::cloud {

inline constexpr int GLYPH_WIDTH = 3;
inline constexpr int GLYPH_HEIGHT = 5;

// Row by row from the top; bit 2 of a row is its left pixel.
using Glyph = std::array<std::uint8_t, GLYPH_HEIGHT>;

Glyph glyph_of(char c);

}  // namespace tolvane::standins::cloud
