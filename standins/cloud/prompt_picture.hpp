#pragma once
// The picture the image stand-in answers for a prompt: a light, flat colour
// chosen by a hash of the prompt, with the prompt's words drawn on it in
// black in the stand-in's own font (bitmap_font.hpp), so that a person (or a
// test) looking at a stored still can tell which prompt made it. Equal
// prompts and sizes give equal bytes.
//
// Layout: glyphs are drawn `text_scale` pixels a font pixel, each in a cell
// of 4 × 6 font pixels (one blank column and row), lines starting at
// (2 × scale, 2 × scale). Words wrap at blanks; a word longer than a line
// is cut; lines past the bottom are left out. The background's channels are
// each at least 128, so only text is black.
//
// Errors: none. Threads: any.

#include <cstdint>
#include <string>
#include <string_view>

#include "shared/png_image.hpp"

namespace tolvane::standins::cloud {

// One font pixel per 128 pixels of the shorter side, at least 1.
std::uint32_t text_scale(std::uint32_t width, std::uint32_t height);

RgbImage prompt_picture(std::string_view prompt, std::uint32_t width, std::uint32_t height);

// prompt_picture as a PNG file.
std::string prompt_png(std::string_view prompt, std::uint32_t width, std::uint32_t height);

}  // namespace tolvane::standins::cloud
