#pragma once
// Voice files for the zarozav tests: a style table whose every float tells
// where it sits, so an assertion on a style names the voice, row and column.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane::testing {

// 510 rows of 256 floats; element i of row r is base + r + i / 1024, exact in
// a float for a base up to a few thousand.
std::vector<float> numbered_voice(float base);
float numbered_style(float base, std::size_t row, std::size_t column);

// The floats as raw little-endian bytes, the layout of a voice file.
std::string voice_file_bytes(const std::vector<float>& floats);

}  // namespace tolvane::testing
