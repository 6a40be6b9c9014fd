// The WAV header reader on small hand-built files: the fmt chunk found past
// other chunks (pad bytes included), and each refusal as the reader words it.

#include "audio/wav_header.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "support/temp_dir.hpp"

namespace tolvane::audio {
namespace {

// Least significant byte first: 24000 is 0x5DC0 and becomes C0 5D 00 00. The braces build the
// string from single characters, so zero bytes are kept where a C string would end at the first
// one.
std::string le32(std::uint32_t v) {
    return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
            static_cast<char>(v >> 24)};
}
// The same for two bytes: 0xFFFE becomes FE FF.
std::string le16(std::uint16_t v) {
    return {static_cast<char>(v), static_cast<char>(v >> 8)};
}

// The 12 bytes that open a file. The size field is left at 0 although chunks follow, so the cases
// that use it pass only if the reader does not rely on that size.
const std::string RIFF_WAVE = "RIFF" + le32(0) + "WAVE";

// A plain PCM chunk of 24 bytes: 8 of id and size, 16 of body, with format tag 1. Byte rate and
// frame size are derived from the arguments: 24000 Hz, mono, 16 bits gives 48000 and 2.
std::string fmt_chunk(std::uint32_t rate, std::uint16_t channels, std::uint16_t bits) {
    return "fmt " + le32(16) + le16(1) + le16(channels) + le32(rate) +
           le32(rate * channels * bits / 8) + le16(channels * bits / 8) + le16(bits);
}

// The expected header is listed as rate, channels, bits, format tag and sub-format tag. Cases with
// a plain tag leave out the last value, which then takes its default.
struct HeaderCase {
    const char* name;
    std::string bytes;
    WavHeader expected;
    friend void PrintTo(const HeaderCase& c, std::ostream* out) { *out << c.name; }
};

class WavHeaderFound : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(WavHeaderFound, ReadsTheFmtChunk) {
    // Each case writes into its own temporary folder, so the cases can share the file name.
    testing::TempDir dir;
    testing::write_file(dir / "a.wav", GetParam().bytes);
    auto header = read_wav_header(dir / "a.wav");
    // Stops here on a refusal and prints the reader's own reason, since the lines below read the
    // value.
    ASSERT_TRUE(header.has_value()) << header.error().display();
    EXPECT_EQ(header->sample_rate, GetParam().expected.sample_rate);
    EXPECT_EQ(header->channels, GetParam().expected.channels);
    EXPECT_EQ(header->bits_per_sample, GetParam().expected.bits_per_sample);
    EXPECT_EQ(header->format_tag, GetParam().expected.format_tag);
    EXPECT_EQ(header->sub_format_tag, GetParam().expected.sub_format_tag);
}

// The fmt chunk is placed first, after a padded chunk and after the data, so the reader has to
// walk the chunks instead of reading at a fixed offset. In the extensible case the body is 40
// bytes: 16 of plain fields, 2 + 2 + 4 of extension, then the 16-byte GUID. The sub-format is the
// GUID's first two bytes, here 3; the 'g' bytes are filler and must not cause a refusal. The short
// variant ends after 18 bytes, before any GUID.
INSTANTIATE_TEST_SUITE_P(
    Cases, WavHeaderFound,
    ::testing::Values(HeaderCase{"plain", RIFF_WAVE + fmt_chunk(24000, 1, 16), {24000, 1, 16, 1}},
                      // A 3-byte LIST chunk is followed by its pad byte before the next chunk.
                      HeaderCase{"after_odd_list_chunk",
                                 RIFF_WAVE + "LIST" + le32(3) + "abc" + std::string(1, '\0') +
                                     fmt_chunk(44100, 2, 24) + "data" + le32(0),
                                 {44100, 2, 24, 1}},
                      HeaderCase{"after_data_chunk",
                                 RIFF_WAVE + "data" + le32(4) + "\1\2\3\4" + fmt_chunk(8000, 1, 8),
                                 {8000, 1, 8, 1}},
                      // The sub-format GUID of an extensible header names float samples.
                      HeaderCase{"extensible_float",
                                 RIFF_WAVE + "fmt " + le32(40) + le16(0xFFFE) + le16(2) +
                                     le32(48000) + le32(384000) + le16(8) + le16(32) + le16(22) +
                                     le16(32) + le32(3) + le16(3) + std::string(14, 'g'),
                                 {48000, 2, 32, 0xFFFE, 3}},
                      // Too short to hold a sub-format: none is reported.
                      HeaderCase{"extensible_cut_short",
                                 RIFF_WAVE + "fmt " + le32(18) + le16(0xFFFE) + le16(1) +
                                     le32(8000) + le32(16000) + le16(2) + le16(16) + le16(0),
                                 {8000, 1, 16, 0xFFFE, 0}}),
    [](const auto& test) { return std::string(test.param.name); });

// A refused file with the kind of error and the wording it must give.
struct RefusalCase {
    const char* name;
    std::string bytes;
    AppErrorKind kind;
    const char* message;  // before the path, or the whole text for an I/O failure
    friend void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }
};

class WavHeaderRefused : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(WavHeaderRefused, SaysWhatIsWrong) {
    const RefusalCase& c = GetParam();
    testing::TempDir dir;
    const auto path = dir / "a.wav";
    testing::write_file(path, c.bytes);
    auto header = read_wav_header(path);
    ASSERT_FALSE(header.has_value());
    EXPECT_EQ(header.error().kind(), c.kind);
    // Messages for invalid input end with the path of the file, which is known only once the
    // temporary folder exists, so it is added here. I/O messages carry no path and are compared as
    // they stand.
    const std::string expected = c.kind == AppErrorKind::InvalidInput
                                     ? std::string(c.message) + path.string()
                                     : std::string(c.message);
    EXPECT_EQ(header.error().message(), expected);
}

// Where the file ends decides the kind of error. Ten bytes stop inside the 12-byte opening, and
// the cut fmt chunk holds less than the 16 bytes it declares: both are I/O errors. A file that
// ends on a chunk boundary without a fmt chunk is invalid input. The "RIFX" and "AVI " files carry
// a complete fmt chunk, so nothing but the wrong tag can be the reason for their refusal.
INSTANTIATE_TEST_SUITE_P(
    Cases, WavHeaderRefused,
    ::testing::Values(RefusalCase{"ten_bytes", "RIFF" + le32(0) + "WA", AppErrorKind::IoError,
                                  "failed to fill whole buffer"},
                      RefusalCase{"only_the_tags", RIFF_WAVE, AppErrorKind::InvalidInput,
                                  "Could not find fmt chunk in WAV file: "},
                      RefusalCase{"chunks_end_without_fmt", RIFF_WAVE + "data" + le32(2) + "ab",
                                  AppErrorKind::InvalidInput,
                                  "Could not find fmt chunk in WAV file: "},
                      RefusalCase{"not_riff", "RIFX" + le32(0) + "WAVE" + fmt_chunk(8000, 1, 8),
                                  AppErrorKind::InvalidInput, "Not a valid WAV file: "},
                      RefusalCase{"not_wave", "RIFF" + le32(0) + "AVI " + fmt_chunk(8000, 1, 8),
                                  AppErrorKind::InvalidInput, "Not a valid WAV file: "},
                      RefusalCase{"fmt_chunk_cut_short", RIFF_WAVE + "fmt " + le32(16) + "\1\0\1\0",
                                  AppErrorKind::IoError, "failed to fill whole buffer"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(WavDataChunk, FoundPastOtherChunksWithItsDeclaredSize) {
    testing::TempDir dir;
    // The LIST chunk's odd size is followed by a pad byte; the data chunk claims more than it
    // holds.
    testing::write_file(dir / "a.wav", RIFF_WAVE + fmt_chunk(8000, 1, 8) + "LIST" + le32(3) +
                                           "abc" + std::string(1, '\0') + "data" + le32(100) +
                                           "xy");
    auto data = find_wav_data_chunk(dir / "a.wav");
    ASSERT_TRUE(data.has_value()) << data.error().display();
    // The offset points at the first byte of the data, past the chunk's own header: 12 for the
    // opening, 24 for fmt, 12 for LIST (8 + 3 + 1 pad) and 8 for the data header, 56 in all.
    EXPECT_EQ(data->offset, 12u + 24u + 12u + 8u);
    // The declared size is passed on as it stands, although two bytes are present. A caller has to
    // limit it to the real length of the file.
    EXPECT_EQ(data->declared_size, 100u);

    // A file with a good fmt chunk can still lack data, and this search reports that in its own
    // words.
    testing::write_file(dir / "b.wav", RIFF_WAVE + fmt_chunk(8000, 1, 8));
    EXPECT_EQ(find_wav_data_chunk(dir / "b.wav").error().display(),
              "Invalid input: Could not find data chunk in WAV file: " + (dir / "b.wav").string());
}

TEST(WavHeaderRefused, AMissingFileIsAnIoError) {
    testing::TempDir dir;
    // The folder exists but the file was never written, so opening it fails and the system's
    // reason is passed on.
    auto header = read_wav_header(dir / "missing.wav");
    ASSERT_FALSE(header.has_value());
    EXPECT_EQ(header.error().kind(), AppErrorKind::IoError);
    EXPECT_EQ(header.error().message(), "No such file or directory (os error 2)");
}

}  // namespace
}  // namespace tolvane::audio
