// The "fmt " fields every WAV reader shares: each read from its own offset,
// so a field read from its neighbour's bytes shows.
#include "wav/wav_format.hpp"

#include <gtest/gtest.h>

#include <string>

#include "wav/riff_fields.hpp"
#include "wav/wav_builders.hpp"

namespace tolvane::wav {
namespace {

using testing::u16;

TEST(WavFormat, ReadsEachPlainFieldFromItsOwnBytes) {
    const std::string body =
        testing::fmt_body({.tag = 3, .channels = 2, .rate = 48'000, .bits = 32});
    const WavFormat format = read_wav_format(riff_bytes(body).first<WAV_FORMAT_BYTES>());
    EXPECT_EQ(format.tag, 3);
    EXPECT_EQ(format.channels, 2);
    EXPECT_EQ(format.sample_rate, 48'000u);
    EXPECT_EQ(format.block_align, 8);
    EXPECT_EQ(format.bits, 32);
}

TEST(WavFormat, ReadsTheExtensibleSubFormatTag) {
    // The plain fields, the extension's size and valid bits, the channel mask, then the GUID.
    const std::string body =
        testing::fmt_body({.tag = WAV_FORMAT_EXTENSIBLE, .channels = 2, .bits = 24}) + u16(22) +
        u16(24) + testing::u32(3) + u16(WAV_FORMAT_PCM);
    EXPECT_EQ(read_wav_sub_format_tag(riff_bytes(body).first<WAV_EXTENSIBLE_TAG_BYTES>()),
              WAV_FORMAT_PCM);
}

}  // namespace
}  // namespace tolvane::wav
