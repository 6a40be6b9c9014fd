// The WAV writer: the written bytes, the sample codes, and the refusal of more
// samples than a file's size fields hold.
#include "wav/wav_writer.hpp"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "wav/wav_builders.hpp"

namespace tolvane::wav {
namespace {

using namespace testing;  // NOLINT: the WAV builders

// 0.5 * 32767 is 16383.5, which truncates to 16383, and -1.0 gives -32767. The 44 bytes of headers
// and two samples of two bytes make the 48 bytes checked first, so a mistake in the builders shows
// up before the comparison.
TEST(EncodeWavPcm16, WritesTheHeaderAndTheSamplesOfAKnownFile) {
    const std::vector<float> samples{0.5f, -1.0f};
    const std::string expected =
        riff(chunk("fmt ", fmt_body({})) + chunk("data", pcm16({16383, -32767})));
    ASSERT_EQ(expected.size(), 48u);
    EXPECT_EQ(encode_wav_pcm16(samples, 24'000), expected);
}

TEST(EncodeWavPcm16, NoSamplesGiveA44ByteFileAtTheGivenRate) {
    const std::string bytes = encode_wav_pcm16({}, 44'100);
    EXPECT_EQ(bytes, riff(chunk("fmt ", fmt_body({.rate = 44'100})) + chunk("data", "")));
    // The RIFF size leaves out its own eight bytes: 4 for WAVE, 24 for the fmt chunk and 8 for the
    // empty data chunk's header make 36.
    EXPECT_EQ(bytes.substr(4, 4), u32(36));
    // Byte rate of mono 16-bit audio: 44'100 frames of 2 bytes.
    EXPECT_EQ(bytes.substr(28, 4), u32(88'200));
}

struct CodeCase {
    const char* name;
    float sample;
    std::int16_t code;

    friend void PrintTo(const CodeCase& c, std::ostream* out) { *out << c.name; }
};

class SampleCode : public ::testing::TestWithParam<CodeCase> {};

TEST_P(SampleCode, IsClampedScaledBy32767AndTruncated) {
    const std::vector<float> samples{GetParam().sample};
    // Skips the 44 header bytes and compares the little-endian sample; -16383, for example,
    // becomes 0xC001 and is stored as 01 C0.
    EXPECT_EQ(encode_wav_pcm16(samples, 24'000).substr(44),
              u16(static_cast<std::uint16_t>(GetParam().code)));
}

// The scale is symmetric, so even clipped input stops at -32767 and -32768 does not appear. Below
// one step, 0.00002 * 32767 is about 0.66 and truncates to 0, where rounding would give 1.
INSTANTIATE_TEST_SUITE_P(
    Samples, SampleCode,
    ::testing::Values(CodeCase{"full_scale", 1.0f, 32767},
                      CodeCase{"negative_full_scale", -1.0f, -32767},
                      CodeCase{"half_truncated_down", 0.5f, 16383},
                      CodeCase{"negative_half_truncated_toward_zero", -0.5f, -16383},
                      CodeCase{"below_one_step", 0.00002f, 0},
                      CodeCase{"clipped_above", 2.0f, 32767},
                      CodeCase{"clipped_below", -3.0f, -32767},
                      CodeCase{"infinity_clipped", std::numeric_limits<float>::infinity(), 32767},
                      CodeCase{"nan_silent", std::numeric_limits<float>::quiet_NaN(), 0}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(EncodeWavPcm16, RefusesMoreSamplesThanTheSizeFieldsHold) {
    // Address space only: the pages are never touched, so nothing is committed.
    const std::size_t count = WAV_MAX_SAMPLES + 1;
    void* pages = mmap(nullptr, count * sizeof(float), PROT_READ,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(pages, MAP_FAILED);
    // The count has to be refused before any sample is read or output allocated for it. EXPECT
    // rather than ASSERT lets the test go on to munmap when the check fails.
    EXPECT_THROW(encode_wav_pcm16({static_cast<const float*>(pages), count}, 24'000),
                 std::length_error);
    munmap(pages, count * sizeof(float));
}

}  // namespace
}  // namespace tolvane::wav
