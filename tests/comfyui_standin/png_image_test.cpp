// The pictures jobs save are PNG files a decoder accepts.

#include <gtest/gtest.h>
#include <zlib.h>

#include "comfyui/png_image.hpp"

namespace tolvane::standins::comfyui {
namespace {

// Reads four bytes as a big-endian number, the byte order PNG uses: 00 00 01 00 gives 256. The
// caller must make sure that at + 4 is within the bytes, since the index is not checked.
std::uint32_t read_u32(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        // Without the cast a byte of 0x80 or more could be sign-extended and overwrite the higher
        // bytes already gathered.
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

struct Chunk {
    std::string type;
    std::string data;
};

// Walks the chunks after the signature, checking each one's CRC.
std::vector<Chunk> chunks_of(std::string_view png) {
    std::vector<Chunk> chunks;
    // The signature takes the first 8 bytes. A chunk needs at least 12 more: 4 for the length, 4
    // for the type and 4 for the CRC, which is exactly what an empty one takes.
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::uint32_t length = read_u32(png, at);
        // The CRC covers the type and the data but not the length field, so the view starts at the
        // type.
        std::string_view typed = png.substr(at + 4, 4 + length);
        const auto crc = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(typed.data()),
                               static_cast<uInt>(typed.size()));
        // For a 13-byte chunk at offset 8 the CRC is read at 29 and the next chunk starts at 33.
        // This expects rather than asserts because a fatal assertion cannot be used in a function
        // that returns a value.
        EXPECT_EQ(read_u32(png, at + 8 + length), crc) << typed.substr(0, 4);
        chunks.push_back({std::string(typed.substr(0, 4)), std::string(typed.substr(4))});
        at += 12 + length;
    }
    return chunks;
}

class SeededPng : public ::testing::TestWithParam<OutputSize> {};

TEST_P(SeededPng, DecodesToItsOwnSize) {
    const std::string png = seeded_png(GetParam(), 42);
    ASSERT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    auto chunks = chunks_of(png);
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].type, "IHDR");
    EXPECT_EQ(chunks[1].type, "IDAT");
    EXPECT_EQ(chunks[2].type, "IEND");
    const PngSize size = png_size_of(GetParam());
    EXPECT_EQ(read_u32(chunks[0].data, 0), size.width);
    EXPECT_EQ(read_u32(chunks[0].data, 4), size.height);

    // Once inflated, each row is one filter byte followed by three bytes per pixel, so a width of
    // 2 gives rows of 7 bytes.
    uLongf raw_size = static_cast<uLongf>(size.height) * (size.width * 3 + 1);
    std::string raw(raw_size, '\0');
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(raw.data()), &raw_size,
                         reinterpret_cast<const Bytef*>(chunks[1].data.data()),
                         static_cast<uLong>(chunks[1].data.size())),
              Z_OK);
    // uncompress replaces raw_size with the count it wrote. Too much data would already have
    // failed the Z_OK check, so this catches too little.
    EXPECT_EQ(raw_size, static_cast<uLongf>(size.height) * (size.width * 3 + 1));
}

INSTANTIATE_TEST_SUITE_P(Table, SeededPng, ::testing::Values(OutputSize::Small, OutputSize::Large));

TEST(SeededPngSizes, SmallIsAFewKilobytesAndLargeIsPastFourMebibytes) {
    EXPECT_LT(seeded_png(OutputSize::Small, 1).size(), 16u * 1024);
    EXPECT_GT(seeded_png(OutputSize::Small, 1).size(), 1024u);
    EXPECT_GE(seeded_png(OutputSize::Large, 1).size(), 4u * 1024 * 1024);
}

// The second check matters as much as the first: a generator that ignored its seed would pass the
// first alone.
TEST(SeededPngSizes, EqualSeedsGiveEqualBytes) {
    EXPECT_EQ(seeded_png(OutputSize::Small, 9), seeded_png(OutputSize::Small, 9));
    EXPECT_NE(seeded_png(OutputSize::Small, 9), seeded_png(OutputSize::Small, 10));
}

}  // namespace
}  // namespace tolvane::standins::comfyui
