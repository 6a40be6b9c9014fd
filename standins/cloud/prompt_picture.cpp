#include "cloud/prompt_picture.hpp"

#include <algorithm>
#include <vector>

#include "cloud/bitmap_font.hpp"

namespace tolvane::standins::cloud {
namespace {

constexpr std::uint32_t CELL_WIDTH = GLYPH_WIDTH + 1;
constexpr std::uint32_t CELL_HEIGHT = GLYPH_HEIGHT + 1;

// FNV-1a over the prompt's bytes.
std::uint64_t prompt_hash(std::string_view prompt) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const char c : prompt) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// The prompt's words in lines of at most `columns` characters.
std::vector<std::string> wrapped(std::string_view prompt, std::size_t columns) {
    std::vector<std::string> lines;
    std::string line;
    auto flush = [&] {
        if (!line.empty()) lines.push_back(std::move(line));
        line.clear();
    };
    std::size_t at = 0;
    while (at < prompt.size()) {
        const std::size_t start = prompt.find_first_not_of(" \t\r\n", at);
        if (start == std::string_view::npos) break;
        const std::size_t end = std::min(prompt.find_first_of(" \t\r\n", start), prompt.size());
        std::string_view word = prompt.substr(start, std::min(end - start, columns));
        at = end;
        if (!line.empty() && line.size() + 1 + word.size() > columns) flush();
        if (!line.empty()) line += ' ';
        line += word;
    }
    flush();
    return lines;
}

class Canvas {
public:
    Canvas(std::uint32_t width, std::uint32_t height, std::uint64_t colour)
        : m_image{width, height, {}} {
        const char pixel[3] = {static_cast<char>(128 + (colour & 0x7F)),
                               static_cast<char>(128 + ((colour >> 8) & 0x7F)),
                               static_cast<char>(128 + ((colour >> 16) & 0x7F))};
        m_image.pixels.reserve(static_cast<std::size_t>(width) * height * 3);
        for (std::size_t i = 0; i < static_cast<std::size_t>(width) * height; ++i) {
            m_image.pixels.append(pixel, 3);
        }
    }

    // Blackens the scale × scale block whose top left pixel is (left, top).
    void ink(std::uint32_t left, std::uint32_t top, std::uint32_t scale) {
        for (std::uint32_t y = top; y < std::min(top + scale, m_image.height); ++y) {
            for (std::uint32_t x = left; x < std::min(left + scale, m_image.width); ++x) {
                const std::size_t at = (static_cast<std::size_t>(y) * m_image.width + x) * 3;
                m_image.pixels.replace(at, 3, 3, '\0');
            }
        }
    }

    RgbImage take() { return std::move(m_image); }

private:
    RgbImage m_image;
};

}  // namespace

std::uint32_t text_scale(std::uint32_t width, std::uint32_t height) {
    return std::max<std::uint32_t>(1, std::min(width, height) / 128);
}

RgbImage prompt_picture(std::string_view prompt, std::uint32_t width, std::uint32_t height) {
    Canvas canvas(width, height, prompt_hash(prompt));
    const std::uint32_t scale = text_scale(width, height);
    const std::uint32_t margin = 2 * scale;
    const std::uint32_t cell_width = CELL_WIDTH * scale;
    const std::uint32_t cell_height = CELL_HEIGHT * scale;
    const std::size_t columns = width > 2 * margin ? (width - 2 * margin) / cell_width : 0;
    if (columns == 0) return canvas.take();

    std::uint32_t top = margin;
    for (const std::string& line : wrapped(prompt, columns)) {
        if (top + GLYPH_HEIGHT * scale > height) break;
        std::uint32_t left = margin;
        for (const char c : line) {
            const Glyph glyph = glyph_of(c);
            for (int row = 0; row < GLYPH_HEIGHT; ++row) {
                for (int column = 0; column < GLYPH_WIDTH; ++column) {
                    if ((glyph[row] >> (GLYPH_WIDTH - 1 - column)) & 1) {
                        canvas.ink(left + column * scale, top + row * scale, scale);
                    }
                }
            }
            left += cell_width;
        }
        top += cell_height;
    }
    return canvas.take();
}

std::string prompt_png(std::string_view prompt, std::uint32_t width, std::uint32_t height) {
    return encode_png(prompt_picture(prompt, width, height), PngCompression::Best);
}

}  // namespace tolvane::standins::cloud
