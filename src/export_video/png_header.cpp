/*
 * Reads the fixed start of a PNG file into comparable facts, then compares the facts of a list of
 * stills to decide whether they need converting.
 */
#include "export_video/png_header.hpp"

#include <algorithm>
#include <array>
#include <fstream>
#include <numeric>

namespace tolvane::export_::video {
namespace {

constexpr std::array<unsigned char, 8> PNG_SIGNATURE = {137, 80, 78, 71, 13, 10, 26, 10};

// Widening before the shift keeps a high byte out of a sign bit. Bytes 0, 0, 7, 128 give 1920.
std::uint32_t big_endian_u32(const std::array<unsigned char, 26>& bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 |
           std::uint32_t{bytes[at + 2]} << 8 | std::uint32_t{bytes[at + 3]};
}

}  // namespace

PngHeaderFacts probe_png_header(const std::filesystem::path& path) {
    std::array<unsigned char, 26> bytes{};
    std::ifstream in(path, std::ios::binary);
    // A file that did not open or holds fewer than 26 bytes fails this read, so the checks below
    // see a full buffer.
    if (!in.read(reinterpret_cast<char*>(bytes.data()), bytes.size())) return {};
    if (!std::equal(PNG_SIGNATURE.begin(), PNG_SIGNATURE.end(), bytes.begin())) return {};
    if (bytes[12] != 'I' || bytes[13] != 'H' || bytes[14] != 'D' || bytes[15] != 'R') return {};
    return {.known = true,
            .width = big_endian_u32(bytes, 16),
            .height = big_endian_u32(bytes, 20),
            .bit_depth = bytes[24],
            .colour_type = bytes[25]};
}

// One recognised and one unrecognised header differ through the known flag, so three such mixed
// stills give 0, 1, 2.
std::optional<std::vector<std::size_t>> stills_to_match(std::span<const PngHeaderFacts> facts) {
    if (facts.size() < 2) return std::nullopt;
    // Unrecognised facts are all zero, so plain equality gives the rule.
    const bool alike = std::all_of(facts.begin() + 1, facts.end(),
                                   [&](const PngHeaderFacts& other) { return other == facts[0]; });
    if (alike) return std::nullopt;
    std::vector<std::size_t> all(facts.size());
    std::iota(all.begin(), all.end(), std::size_t{0});
    return all;
}

}  // namespace tolvane::export_::video
