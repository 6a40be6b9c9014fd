// The reader of reference recordings: the layouts it accepts and the files it
// refuses, with the exact texts of its errors, and what resampling leaves of
// a recording at another rate.
#include "local_tts/reference_wav.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"
#include "wav/wav_builders.hpp"
#include "wav/wav_writer.hpp"

namespace tolvane::local_tts {
namespace {

using testing::TempDir;
using wav::encode_wav_pcm16;
using namespace wav::testing;  // NOLINT: the WAV builders

// WAVE_FORMAT_EXTENSIBLE around a plain tag, as multichannel and 24-bit files are written.
std::string extensible_fmt_body(const FmtFields& layout) {
    FmtFields outer = layout;
    outer.tag = 0xFFFE;
    return fmt_body(outer) + u16(22) + u16(layout.bits) + u32(0x3) + u16(layout.tag) +
           std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
}

std::string wav(const FmtFields& layout, std::string_view data) {
    return riff(chunk("fmt ", fmt_body(layout)) + chunk("data", data));
}

std::string floats(std::initializer_list<float> values) {
    std::string data;
    for (const float value : values) data += u32(std::bit_cast<std::uint32_t>(value));
    return data;
}

class LoadWav : public ::testing::Test {
protected:
    TextResult<TtsSamples> load(std::string_view bytes) const {
        const auto path = m_dir / "voice.wav";
        testing::write_file(path, bytes);
        return load_wav_mono_24k(path);
    }

    TempDir m_dir;
};

TEST_F(LoadWav, GivesBackWhatTheWriterWroteAsCodesOver32768) {
    const std::vector<float> written{0.25f, -1.0f, 1.0f, 0.1f, -0.7f};
    const auto read = load(encode_wav_pcm16(written, 24'000));
    ASSERT_TRUE(read) << read.error();
    ASSERT_EQ(read->size(), written.size());
    for (std::size_t i = 0; i < written.size(); ++i) {
        const auto code = static_cast<std::int16_t>(written[i] * 32767.0f);
        EXPECT_EQ((*read)[i], static_cast<float>(code) / 32768.0f) << i;
    }
}

struct ReadCase {
    const char* name;
    std::string file;
    std::vector<float> samples;

    friend void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }
};

class ReadLayout : public LoadWav, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadLayout, GivesMonoSamplesAt24k) {
    const auto read = load(GetParam().file);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(*read, GetParam().samples);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReadLayout,
    ::testing::Values(
        ReadCase{"pcm16_extremes",
                 wav({}, pcm16({-32768, 32767, 0, 1})),
                 {-1.0f, 32767.0f / 32768.0f, 0.0f, 1.0f / 32768.0f}},
        ReadCase{"pcm8_stored_offset_by_128",
                 wav({.bits = 8}, std::string("\x00\x80\xFF", 3)),
                 {-1.0f, 0.0f, 127.0f / 128.0f}},
        ReadCase{"pcm24_sign_extended",
                 wav({.bits = 24}, std::string("\x00\x00\x80\xFF\xFF\x7F\x00\x00\xC0", 9)),
                 {-1.0f, 8388607.0f / 8388608.0f, -0.5f}},
        ReadCase{"pcm32", wav({.bits = 32}, u32(0x8000'0000) + u32(0x4000'0000)), {-1.0f, 0.5f}},
        ReadCase{"float_beyond_full_scale_unchanged",
                 wav({.tag = 3, .bits = 32}, floats({1.5f, -2.0f})),
                 {1.5f, -2.0f}},
        ReadCase{
            "stereo_averaged_lone_sample_dropped",
            wav({.tag = 3, .channels = 2, .bits = 32}, floats({0.5f, 0.25f, -1.0f, 1.0f, 0.75f})),
            {0.375f, 0.0f}},
        ReadCase{"three_channels_averaged",
                 wav({.tag = 3, .channels = 3, .bits = 32}, floats({0.25f, 0.5f, 0.75f})),
                 {0.5f}},
        ReadCase{"extensible_stereo_pcm16",
                 riff(chunk("fmt ", extensible_fmt_body({.channels = 2})) +
                      chunk("data", pcm16({16384, -16384, 8192, 8192}))),
                 {0.0f, 0.25f}},
        ReadCase{"odd_sized_chunk_before_fmt_padded",
                 riff(chunk("LIST", "abc") + std::string(1, '\0') + chunk("fmt ", fmt_body({})) +
                      chunk("data", pcm16({16384}))),
                 {0.5f}},
        ReadCase{"no_samples", wav({}, ""), {}}),
    [](const auto& test) { return std::string(test.param.name); });

struct RefusedCase {
    const char* name;
    std::string file;
    std::string error;

    friend void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }
};

class Refused : public LoadWav, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(Refused, NamesTheReason) {
    const auto read = load(GetParam().file);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), GetParam().error);
}

const std::string OPEN = "failed to open WAV file: ";

INSTANTIATE_TEST_SUITE_P(
    Files, Refused,
    ::testing::Values(
        RefusedCase{"shorter_than_riff_header", std::string("RIFF\x04\0\0\0WA", 10),
                    OPEN + "file is shorter than a RIFF header"},
        RefusedCase{"not_riff", "RIFX" + u32(4) + "WAVE", OPEN + "no RIFF tag found"},
        RefusedCase{"not_wave", "RIFF" + u32(4) + "AVI ", OPEN + "no WAVE tag found"},
        RefusedCase{"header_cut_in_fmt", wav({}, "").substr(0, 30),
                    OPEN + "fmt chunk is cut short"},
        RefusedCase{"no_fmt_chunk", riff(chunk("LIST", "ab")), OPEN + "no fmt chunk found"},
        RefusedCase{"fmt_too_small", riff(chunk("fmt ", fmt_body({}).substr(0, 14))),
                    OPEN + "fmt chunk is shorter than 16 bytes"},
        RefusedCase{"compressed_format", wav({.tag = 2, .bits = 4}, ""),
                    OPEN + "unsupported format tag 0x0002"},
        RefusedCase{"zero_hertz", wav({.rate = 0}, pcm16({1})),
                    OPEN + "sample rate 0 Hz is outside 8000 to 384000 Hz"},
        // A few bytes at 1 Hz would resample to many seconds each.
        RefusedCase{"one_hertz", wav({.rate = 1}, std::string(4000, '\0')),
                    OPEN + "sample rate 1 Hz is outside 8000 to 384000 Hz"},
        RefusedCase{"above_the_highest_rate", wav({.rate = 384'001}, pcm16({1})),
                    OPEN + "sample rate 384001 Hz is outside 8000 to 384000 Hz"},
        RefusedCase{"longer_than_a_reference",
                    wav({.rate = 8000}, std::string(8000 * 2 * 16, '\0')),
                    "Audio is too long (16.0s). Maximum is 15 seconds."},
        RefusedCase{"zero_channels", wav({.channels = 0}, ""), OPEN + "channel count is 0"},
        RefusedCase{"zero_bits", wav({.bits = 0}, ""), OPEN + "bits per sample is 0"},
        RefusedCase{"block_align_off",
                    riff(chunk("fmt ", fmt_body({.channels = 2}).substr(0, 12) + u16(2) + u16(16)) +
                         chunk("data", "")),
                    OPEN + "block align 2 does not fit 2 channels of 16 bits"},
        RefusedCase{
            "extensible_unknown_subformat",
            riff(chunk("fmt ", extensible_fmt_body({}).substr(0, 39) + "X") + chunk("data", "")),
            OPEN + "unsupported extensible sub-format"},
        RefusedCase{"data_before_fmt", riff(chunk("data", "") + chunk("fmt ", fmt_body({}))),
                    OPEN + "data chunk before the fmt chunk"},
        RefusedCase{"no_data_chunk", riff(chunk("fmt ", fmt_body({}))),
                    OPEN + "no data chunk found"},
        RefusedCase{"data_shorter_than_it_says", wav({}, pcm16({1, 2, 3, 4})).substr(0, 48),
                    "data chunk ends early: 4 of its 8 bytes present"},
        RefusedCase{"pcm_width_not_read", wav({.bits = 12}, pcm16({1})),
                    "unsupported sample width: 12 bits of PCM"},
        RefusedCase{"double_precision_float", wav({.tag = 3, .bits = 64}, floats({0.0f, 0.0f})),
                    "unsupported sample width: 64 bits of float"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(LoadWav, AMissingFileGivesTheSystemsReason) {
    const auto read = load_wav_mono_24k(m_dir / "absent.wav");
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), OPEN + "No such file or directory (os error 2)");
}

struct RateCase {
    const char* name;
    std::uint32_t rate;
    std::size_t samples;
    std::size_t resampled;

    friend void PrintTo(const RateCase& c, std::ostream* out) { *out << c.name; }
};

class Resampled : public LoadWav, public ::testing::WithParamInterface<RateCase> {};

TEST_P(Resampled, ToTheLengthOfTheResampler) {
    const std::vector<float> silence(GetParam().samples, 0.0f);
    const auto read = load(encode_wav_pcm16(silence, GetParam().rate));
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->size(), GetParam().resampled);
}

INSTANTIATE_TEST_SUITE_P(Rates, Resampled,
                         ::testing::Values(RateCase{"one_second_48k", 48'000, 48'000, 23'935},
                                           RateCase{"one_second_44k1", 44'100, 44'100, 23'929},
                                           RateCase{"too_short_for_one_window", 44'100, 100, 0},
                                           RateCase{"already_24k_untouched", 24'000, 100, 100}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace tolvane::local_tts
