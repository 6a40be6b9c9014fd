// The PCM WAV header's fields beyond the 16-bit files the writers' own tests
// pin: wide samples, a frame of whole bytes made of samples that are not, the
// largest data size, and a byte rate or block align past its field, which
// wraps before the division by 8.
#include "wav/wav_pcm_header.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string_view>

#include "wav/riff_fields.hpp"

namespace tolvane::wav {
namespace {

struct HeaderCase {
    const char* name;
    WavPcmFormat format;
    std::uint32_t data_bytes;
    std::uint32_t byte_rate;
    std::uint16_t block_align;

    friend void PrintTo(const HeaderCase& c, std::ostream* out) { *out << c.name; }
};

class WavPcmHeader : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(WavPcmHeader, StatesTheFormatAndTheSizes) {
    const HeaderCase& c = GetParam();
    const auto header = wav_pcm_header(c.format, c.data_bytes);
    const std::string_view bytes(header.data(), header.size());
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(riff_u32(bytes, 4), c.data_bytes + 36);
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(riff_u32(bytes, 16), 16u);
    EXPECT_EQ(riff_u16(bytes, 20), 1u) << "integer PCM";
    EXPECT_EQ(riff_u16(bytes, 22), c.format.channels);
    EXPECT_EQ(riff_u32(bytes, 24), c.format.sample_rate);
    EXPECT_EQ(riff_u32(bytes, 28), c.byte_rate);
    EXPECT_EQ(riff_u16(bytes, 32), c.block_align);
    EXPECT_EQ(riff_u16(bytes, 34), c.format.bits_per_sample);
    EXPECT_EQ(bytes.substr(36, 4), "data");
    EXPECT_EQ(riff_u32(bytes, 40), c.data_bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, WavPcmHeader,
    ::testing::Values(
        HeaderCase{"mono_16", {24'000, 1, 16}, 4, 48'000, 2},
        HeaderCase{"stereo_24", {48'000, 2, 24}, 12, 288'000, 6},
        // 24 bits a frame: the block is three bytes though no sample is whole bytes.
        HeaderCase{"stereo_12", {100, 2, 12}, 6, 300, 3},
        // The size fields hold the most a caller may pass.
        HeaderCase{"largest_data", {44'100, 1, 16}, 0xFFFF'FFFFu - 36, 88'200, 2},
        // 2^28 Hz of mono 16-bit: rate times 16 wraps to 0 before the division by 8.
        HeaderCase{"byte_rate_wraps_before_dividing", {1u << 28, 1, 16}, 0, 0, 2},
        // 4097 channels of 16 bits: the product 65552 wraps to 16 in the field's 16 bits.
        HeaderCase{"block_align_wraps", {1, 4097, 16}, 0, 8194, 2}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace tolvane::wav
