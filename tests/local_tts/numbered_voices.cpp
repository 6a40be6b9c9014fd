#include "numbered_voices.hpp"

#include <bit>
#include <cstdint>

#include "local_tts/voice_table.hpp"

namespace tolvane::testing {

float numbered_style(float base, std::size_t row, std::size_t column) {
    return base + static_cast<float>(row) + static_cast<float>(column) / 1024.0F;
}

std::vector<float> numbered_voice(float base) {
    std::vector<float> floats;
    floats.reserve(local_tts::STYLE_ROWS * local_tts::STYLE_LENGTH);
    for (std::size_t row = 0; row < local_tts::STYLE_ROWS; ++row) {
        for (std::size_t column = 0; column < local_tts::STYLE_LENGTH; ++column) {
            floats.push_back(numbered_style(base, row, column));
        }
    }
    return floats;
}

std::string voice_file_bytes(const std::vector<float>& floats) {
    std::string bytes;
    bytes.reserve(floats.size() * 4);
    for (const float value : floats) {
        const auto word = std::bit_cast<std::uint32_t>(value);
        for (int shift = 0; shift < 32; shift += 8) {
            bytes.push_back(static_cast<char>((word >> shift) & 0xFF));
        }
    }
    return bytes;
}

}  // namespace tolvane::testing
