// The checks a reference recording must pass, each with its exact sentence and,
// for a recording the user can change, the kind InvalidInput.

#include "audio/ref_audio_validation.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "audio/wav_bytes.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::audio {
namespace {

namespace fs = std::filesystem;
using testing::silent_wav;

// Format tags as a WAV header stores them: 1 for integer PCM, 3 for IEEE float.
constexpr std::uint16_t PCM = 1;
constexpr std::uint16_t FLOAT = 3;

// A case with an error text is checked for message and kind, and passed is then ignored. The
// expected file size is taken from contents and not from passed, so a case that passes needs
// contents.
struct ValidationCase {
    std::string name;
    std::optional<std::string> contents;  // none: nothing at the path
    std::string error;                    // empty: passes
    RefAudioValidation passed{};
    // The default suits recordings the user can change. The missing file sets none, since its
    // refusal carries no kind.
    std::optional<ErrorKind> kind = ErrorKind::InvalidInput;  // the refusal's

    friend void PrintTo(const ValidationCase& c, std::ostream* out) { *out << c.name; }
};

class Validation : public ::testing::TestWithParam<ValidationCase> {};

TEST_P(Validation, GivesThePropertiesOrTheFirstFailingCheck) {
    const ValidationCase& c = GetParam();
    tolvane::testing::TempDir folder;
    const fs::path path = folder / "take.wav";
    // Without contents the path stays free in a folder that does exist, so it is the file alone
    // that is missing.
    if (c.contents) tolvane::testing::write_file(path, *c.contents);
    const auto result = validate_ref_audio(path.string());
    if (!c.error.empty()) {
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().message, c.error);
        EXPECT_EQ(result.error().kind, c.kind);
        return;
    }
    ASSERT_TRUE(result.has_value()) << result.error().message;
    EXPECT_DOUBLE_EQ(result->duration_secs, c.passed.duration_secs);
    EXPECT_EQ(result->file_size_bytes, c.contents->size());
    EXPECT_EQ(result->sample_rate, c.passed.sample_rate);
    EXPECT_EQ(result->channels, c.passed.channels);
    EXPECT_EQ(result->bits_per_sample, c.passed.bits_per_sample);
}

// Durations are frames over rate: 40'000 stereo frames at 8000 Hz are 5.0 seconds, and both ends
// of the range pass. 39'680 frames are 4.96 seconds and 120'320 are 15.04; they print as 5.0 and
// 15.0, so the limits are compared before rounding. The 48'000-frame cases last 6 seconds, leaving
// the sample format as the sole reason. One frame at 384'001 Hz is also too short, and 2000 frames
// at 1 Hz too long, yet the rate is named: its check comes before the one for length.
INSTANTIATE_TEST_SUITE_P(
    Table, Validation,
    ::testing::Values(
        ValidationCase{
            "StereoOfExactlyFiveSeconds",
            silent_wav(PCM, 2, 8000, 16, 40'000),
            "",
            {.duration_secs = 5.0, .sample_rate = 8000, .channels = 2, .bits_per_sample = 16}},
        ValidationCase{
            "FloatOfExactlyFifteenSeconds",
            silent_wav(FLOAT, 1, 8000, 32, 120'000),
            "",
            {.duration_secs = 15.0, .sample_rate = 8000, .channels = 1, .bits_per_sample = 32}},
        ValidationCase{"JustUnderFiveSeconds", silent_wav(PCM, 1, 8000, 16, 39'680),
                       "Audio is too short (5.0s). Minimum is 5 seconds."},
        ValidationCase{"JustOverFifteenSeconds", silent_wav(PCM, 1, 8000, 16, 120'320),
                       "Audio is too long (15.0s). Maximum is 15 seconds."},
        ValidationCase{"TwentyFourBitInteger", silent_wav(PCM, 1, 8000, 24, 48'000),
                       "Unsupported format (24-bit Int). Please use 16-bit PCM or 32-bit float "
                       "WAV."},
        ValidationCase{"EightBitInteger", silent_wav(PCM, 1, 8000, 8, 48'000),
                       "Unsupported format (8-bit Int). Please use 16-bit PCM or 32-bit float "
                       "WAV."},
        ValidationCase{"SixtyFourBitFloat", silent_wav(FLOAT, 1, 8000, 64, 48'000),
                       "Unsupported format (64-bit Float). Please use 16-bit PCM or 32-bit float "
                       "WAV."},
        // A rate no recording has: its few bytes would pass for hours of audio. The
        // refusal names the rate, the cause the user can mend.
        ValidationCase{"OneHertz", silent_wav(PCM, 1, 1, 16, 2000),
                       "Unsupported format (1 Hz sample rate). Please use a recording of 8000 "
                       "to 384000 Hz."},
        ValidationCase{"JustAboveTheHighestRate", silent_wav(PCM, 1, 384'001, 16, 1),
                       "Unsupported format (384001 Hz sample rate). Please use a recording of "
                       "8000 to 384000 Hz."},
        ValidationCase{
            "HighestRate",
            silent_wav(PCM, 1, 384'000, 16, 384'000 * 5),
            "",
            {.duration_secs = 5.0, .sample_rate = 384'000, .channels = 1, .bits_per_sample = 16}},
        ValidationCase{"TextNamedWav", std::string("just some notes"),
                       "Not a valid WAV file. Please select a .wav audio file."},
        ValidationCase{"Missing", std::nullopt, "File not found.", {}, std::nullopt}),
    [](const auto& test_case) { return test_case.param.name; });

// A megabyte is 1024 * 1024 bytes both in the size set here and in the message, which is why 60
// comes out as exactly 60.0.
TEST(ValidationSize, ALargeFileIsRefusedBeforeItsContentIsRead) {
    tolvane::testing::TempDir folder;
    const fs::path path = folder / "huge.wav";
    tolvane::testing::write_file(path, "");
    // Sparse and all zeros: read, it would not even be a WAV file.
    fs::resize_file(path, 60ull * 1024 * 1024);
    // Comparing whole Rejection values covers the kind as well as the sentence. An answer about
    // the WAV format would mean that the content had been judged first.
    EXPECT_EQ(validate_ref_audio(path.string()).error(),
              Rejection("File is too large (60.0 MB). Maximum is 50 MB.", ErrorKind::InvalidInput));
    // Exactly the limit passes the size check, so a later check answers and finds no WAV header
    // among the zeros.
    fs::resize_file(path, REF_AUDIO_MAX_BYTES);
    EXPECT_EQ(validate_ref_audio(path.string()).error(),
              Rejection("Not a valid WAV file. Please select a .wav audio file.",
                        ErrorKind::InvalidInput));
}

}  // namespace
}  // namespace tolvane::audio
