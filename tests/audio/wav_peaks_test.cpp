// Waveform peaks: how frames fall into buckets, how samples become
// magnitudes, and which files the lenient chunk walk takes or refuses.

#include "audio/wav_peaks.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "audio/wav_bytes.hpp"
#include "support/temp_dir.hpp"
#include "wav/wav_writer.hpp"

namespace tolvane::audio {
namespace {

using namespace testing;  // NOLINT: the WAV builders

// Format tags as they stand in the fmt chunk: 1 for integer samples, 3 for float samples, and
// 0xFFFE for the extensible header, whose real format is named further on in the chunk.
constexpr std::uint16_t PCM = 1;
constexpr std::uint16_t FLOAT = 3;
constexpr std::uint16_t EXTENSIBLE = 0xFFFE;
const float NaN = std::numeric_limits<float>::quiet_NaN();

// With the default rate of 10 the duration is a tenth of a second per sample, so five samples last
// 0.5 seconds.
std::string pcm16_mono(std::initializer_list<std::int16_t> samples, std::uint32_t rate = 10) {
    return riff({chunk("fmt ", fmt_body(PCM, 1, rate, 16)), chunk("data", pcm16_samples(samples))});
}

// 40 quiet frames with one loud sample at `at`: in a bucket of 40 frames the
// first 32 are read in blocks and the last 8 one by one.
std::string one_loud_sample(std::size_t at, std::int16_t loud) {
    // The other samples are 3 rather than 0, so a reader that misses the loud one reports a small
    // peak and not silence. Forty frames at a rate of 40 make exactly one second.
    std::string samples;
    for (std::size_t i = 0; i < 40; ++i)
        put_u16(samples, static_cast<std::uint16_t>(i == at ? loud : 3));
    return riff({chunk("fmt ", fmt_body(PCM, 1, 40, 16)), chunk("data", samples)});
}

// Peaks are written as sample / 32768.0f. Dividing a 16-bit value by a power of two is exact in a
// float, which is why the test can compare them without a tolerance.
struct PeaksCase {
    std::string name;
    std::string bytes;
    std::uint32_t buckets;
    std::vector<float> peaks;
    double duration_secs;

    friend void PrintTo(const PeaksCase& c, std::ostream* out) { *out << c.name; }
};

class Peaks : public ::testing::TestWithParam<PeaksCase> {};

TEST_P(Peaks, AreTheLoudestSampleOfEachBucket) {
    const PeaksCase& expected = GetParam();
    // The bytes are summarized straight from memory, so no file is involved in these cases.
    const auto summary = summarize_wav(expected.bytes, expected.buckets);
    ASSERT_TRUE(summary.has_value());
    // Comparing whole vectors also checks the number of peaks, which can be lower than the number
    // of buckets requested.
    EXPECT_EQ(summary->peaks, expected.peaks);
    EXPECT_DOUBLE_EQ(summary->duration_secs, expected.duration_secs);
}

// Seven frames in three buckets fall as 0,0,0,1,1,2,2, so the peaks are samples 3, 5 and 7. A
// bucket count of 0 is raised to 1, and 50 buckets for two frames become 2. The magnitude of
// -32768 is exactly 1.0, while 32767 stays just below it. With two channels, three samples make
// one whole frame, and the loud third sample is dropped. When chunks repeat, the last usable one
// wins: a 5-byte fmt chunk, or a data header with nothing behind it, does not replace the earlier
// one.
INSTANTIATE_TEST_SUITE_P(
    Table, Peaks,
    ::testing::Values(
        // Frame i lies in bucket i * buckets / frames: 0,0,0 | 1,1.
        PeaksCase{"FramesSplitByWholeNumberDivision",
                  pcm16_mono({100, 200, -300, 400, 50}),
                  2,
                  {300 / 32768.0f, 400 / 32768.0f},
                  0.5},
        PeaksCase{"SevenFramesInThreeBuckets",
                  pcm16_mono({1, 2, 3, 4, 5, 6, 7}),
                  3,
                  {3 / 32768.0f, 5 / 32768.0f, 7 / 32768.0f},
                  0.7},
        PeaksCase{"ZeroBucketsIsOne", pcm16_mono({-5, 9, 1}), 0, {9 / 32768.0f}, 0.3},
        PeaksCase{
            "NoMoreBucketsThanFrames", pcm16_mono({1, 2}), 50, {1 / 32768.0f, 2 / 32768.0f}, 0.2},
        PeaksCase{
            "FullScaleIntegers", pcm16_mono({-32768, 32767}), 2, {1.0f, 32767 / 32768.0f}, 0.2},
        PeaksCase{"FloatsAboveOneAreCappedAndNaNIsSkipped",
                  riff({chunk("fmt ", fmt_body(FLOAT, 1, 4, 32)),
                        chunk("data", float_samples({1.7f, -0.25f, NaN, -0.5f}))}),
                  2,
                  {1.0f, 0.5f},
                  1.0},
        PeaksCase{"BothChannelsOfAFrameShareItsBucket",
                  riff({chunk("fmt ", fmt_body(PCM, 2, 2, 16)),
                        chunk("data", pcm16_samples({16384, -32768, 8192, 0}))}),
                  2,
                  {1.0f, 0.25f},
                  1.0},
        PeaksCase{"ExtensibleTagWith16Bits",
                  riff({chunk("fmt ", fmt_body(EXTENSIBLE, 1, 2, 16)),
                        chunk("data", pcm16_samples({16384}))}),
                  1,
                  {0.5f},
                  0.5},
        PeaksCase{"DataCutShortCountsTheBytesPresent",
                  riff({chunk("fmt ", fmt_body(PCM, 1, 10, 16)),
                        chunk("data", pcm16_samples({8192, 16384, 1}), 1000)}),
                  3,
                  {0.25f, 0.5f, 1 / 32768.0f},
                  0.3},
        PeaksCase{
            "FormatAfterTheData",
            riff({chunk("data", pcm16_samples({16384})), chunk("fmt ", fmt_body(PCM, 1, 1, 16))}),
            1,
            {0.5f},
            1.0},
        PeaksCase{"LaterChunksReplaceEarlierOnes",
                  riff({chunk("fmt ", fmt_body(PCM, 2, 1, 16)), chunk("data", pcm16_samples({1})),
                        chunk("fmt ", fmt_body(PCM, 1, 1, 16)),
                        chunk("data", pcm16_samples({16384, 8192}))}),
                  2,
                  {0.5f, 0.25f},
                  2.0},
        PeaksCase{"OddChunkIsPaddedAndShortFormatSkipped",
                  riff({chunk("LIST", "abc"), chunk("fmt ", fmt_body(PCM, 1, 1, 16)),
                        chunk("fmt ", "short"), chunk("data", pcm16_samples({8192}))}),
                  1,
                  {0.25f},
                  1.0},
        PeaksCase{"TrailingPartialFrameIgnored",
                  riff({chunk("fmt ", fmt_body(PCM, 2, 1, 16)),
                        chunk("data", pcm16_samples({8192, 0, 32767}))}),
                  4,
                  {0.25f},
                  1.0},
        PeaksCase{"LoudestInABlock", one_loud_sample(17, -20'000), 1, {20'000 / 32768.0f}, 1.0},
        PeaksCase{"LoudestInTheTail", one_loud_sample(37, 30'000), 1, {30'000 / 32768.0f}, 1.0},
        PeaksCase{"EmptyDataAtTheEndKeepsTheEarlierData",
                  pcm16_mono({8192}, 1) + std::string("data\x10\0\0\0", 8),
                  1,
                  {0.25f},
                  1.0}),
    [](const auto& test_case) { return test_case.param.name; });

TEST(PeaksCount, FollowsTheRequestUpToTheCap) {
    // One second holds 24,000 frames, more than the cap of 8192, so the frame count cannot be what
    // limits the result.
    const std::string second = wav::encode_wav_pcm16(std::vector<float>(24'000, 0.5f), 24'000);
    // A request of 100 is met as it is, 0 gives one peak, and 100,000 is cut to 8192.
    for (const auto& [requested, count] :
         std::vector<std::pair<std::uint32_t, std::size_t>>{{100, 100}, {0, 1}, {100'000, 8192}}) {
        const auto summary = summarize_wav(second, requested);
        ASSERT_TRUE(summary.has_value()) << requested;
        EXPECT_EQ(summary->peaks.size(), count) << requested;
        // The duration comes from the frames and the rate, so it must not change with the number
        // of peaks.
        EXPECT_DOUBLE_EQ(summary->duration_secs, 1.0);
    }
}

// A file that must give no summary. There is no reason to compare, because the test checks only
// that the result is empty.
struct RefusedCase {
    std::string name;
    std::string bytes;

    friend void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }
};

class Refused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(Refused, GivesNoSummary) {
    // Ten buckets are a valid request, so the refusal has to come from the bytes.
    EXPECT_FALSE(summarize_wav(GetParam().bytes, 10).has_value());
}

// Integer samples are taken at 16 bits and float samples at 32, so other pairings are refused even
// in a well-formed file. The extensible tag passes with 16 bits but not with 32. A stereo 16-bit
// frame needs 4 bytes, and the short data chunk has 2. A zero rate would leave no duration to
// compute. A fmt chunk that declares 40 bytes but holds 16 is not used, whereas a data chunk cut
// short is read as far as it goes.
INSTANTIATE_TEST_SUITE_P(
    Table, Refused,
    ::testing::Values(
        RefusedCase{"EightBit", silent_wav(PCM, 1, 8000, 8, 10)},
        RefusedCase{"TwentyFourBit", silent_wav(PCM, 1, 8000, 24, 10)},
        RefusedCase{"ThirtyTwoBitInteger", silent_wav(PCM, 1, 8000, 32, 10)},
        RefusedCase{"ExtensibleFloat", silent_wav(EXTENSIBLE, 1, 8000, 32, 10)},
        RefusedCase{"SixteenBitFloatTag", silent_wav(FLOAT, 1, 8000, 16, 10)},
        RefusedCase{"Mp3", std::string("ID3\x04\0\0\0\0\0\0\xFF\xFB\x90\x64\0\0\0\0\0\0\0\0", 22)},
        RefusedCase{"DataShorterThanAFrame", riff({chunk("fmt ", fmt_body(PCM, 2, 8000, 16)),
                                                   chunk("data", pcm16_samples({1}))})},
        RefusedCase{"NoChannels", silent_wav(PCM, 0, 8000, 16, 10)},
        RefusedCase{"NoSampleRate", silent_wav(PCM, 1, 0, 16, 10)},
        RefusedCase{"NoFormat", riff({chunk("data", pcm16_samples({1, 2}))})},
        RefusedCase{"NoData", riff({chunk("fmt ", fmt_body(PCM, 1, 8000, 16))})},
        RefusedCase{"FormatCutShort", riff({chunk("data", pcm16_samples({1, 2})),
                                            chunk("fmt ", fmt_body(PCM, 1, 8000, 16), 40)})},
        RefusedCase{"ShorterThanTwentyBytes", std::string("RIFF\0\0\0\0WAVEfmt ", 16)},
        RefusedCase{"NotWave", "RIFF\x20\0\0\0AVI LIST\x04\0\0\0abcd"}),
    [](const auto& test_case) { return test_case.param.name; });

TEST(ReadAudioPeaks, ReadsTheFileOrSaysWhyNot) {
    tolvane::testing::TempDir folder;
    const std::string wav = (folder / "a.wav").string();
    const std::string text = (folder / "notes.wav").string();
    // At a rate of 2, two samples last one second, and with two buckets each sample is its own
    // peak.
    tolvane::testing::write_file(wav, pcm16_mono({16384, 8192}, 2));
    // The text is longer than twenty bytes, so it is refused for its content and not for its
    // length.
    tolvane::testing::write_file(text, "not audio at all, but long enough");

    const auto peaks = read_audio_peaks(wav, 2);
    ASSERT_TRUE(peaks.has_value()) << peaks.error();
    EXPECT_EQ(peaks->peaks, (std::vector<float>{0.5f, 0.25f}));

    // A file that was read but not understood is named by its path; one that could not be read
    // gives the system's reason instead.
    EXPECT_EQ(read_audio_peaks(text, 2).error(), "Unsupported or malformed WAV: " + text);
    EXPECT_EQ(read_audio_peaks((folder / "gone.wav").string(), 2).error(),
              "Failed to read audio file: No such file or directory (os error 2)");
}

}  // namespace
}  // namespace tolvane::audio
