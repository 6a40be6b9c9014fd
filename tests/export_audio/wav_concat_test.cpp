// The WAV join on small hand-built files: the exact bytes written (header and
// samples, silences as whole frames), where each input begins, the refusals
// found before anything is written, and an earlier output left whole when the
// write fails.

#include "export_audio/wav_concat.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "audio/wav_bytes.hpp"
#include "export_audio/folder_names.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::export_::audio {
namespace {

namespace fs = std::filesystem;
using namespace tolvane::audio::testing;
using testing::folder_names;

// The format tag of integer samples. The float rows use tag 3 instead; f.wav otherwise has the
// same rate, channels and bit depth as a.wav, so only the tag can cause its refusal.
constexpr std::uint16_t PCM = 1;

// Each sample takes two bytes. At the rate of 100 used in most rows, one sample lasts 0.01 seconds
// and one second takes 200 bytes, which keeps offsets and durations easy to work out by hand.
std::string mono16(std::uint32_t rate, std::initializer_list<std::int16_t> samples) {
    return riff({chunk("fmt ", fmt_body(PCM, 1, rate, 16)), chunk("data", pcm16_samples(samples))});
}

// The header the join must write, built field by field from the format.
std::string expected_header(std::uint32_t rate, std::uint16_t channels, std::uint16_t bits,
                            std::uint32_t total) {
    // The header is 44 bytes long with the samples directly behind it. No other chunk of a source,
    // such as LIST, may be carried over.
    std::string out = "RIFF";
    // The RIFF size leaves out its own 8 leading bytes, so it counts the other 36 header bytes
    // plus the samples: 14 bytes of samples give 50.
    put_u32(out, total + 36);
    out += "WAVEfmt ";
    put_u32(out, 16);
    put_u16(out, 1);
    put_u16(out, channels);
    put_u32(out, rate);
    // Bytes per second, for example 44100 * 2 * 16 / 8 = 176400 for 16-bit stereo.
    put_u32(out, rate * channels * bits / 8);
    put_u16(out, static_cast<std::uint16_t>(channels * bits / 8));
    put_u16(out, bits);
    out += "data";
    put_u32(out, total);
    return out;
}

// Builds a format chunk whose leading tag only says that the real one comes later, in sub_format.
// The join has to look there: the same layout is accepted with PCM and refused with 3. The 22 is
// the number of bytes that follow it: 2 for the bits, 4, 2 for the sub format and the 14 of the
// tail.
std::string extensible_fmt(std::uint16_t sub_format, std::uint16_t channels, std::uint32_t rate,
                           std::uint16_t bits) {
    std::string body = fmt_body(0xFFFE, channels, rate, bits);
    put_u16(body, 22);
    put_u16(body, bits);
    put_u32(body, 4);
    put_u16(body, sub_format);
    // The explicit length is needed because the literal begins with zero bytes; built from the
    // pointer alone, the string would end at the first of them and be empty.
    body += std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
    return body;
}

// A file name in the case's folder, or a silence of so many seconds.
using Entry = std::variant<std::string, double>;

// What a successful join must give. The samples exclude the header, which the test derives from
// the other fields and the sample size.
struct Joined {
    std::uint32_t rate;
    std::uint16_t channels;
    std::uint16_t bits;
    std::string samples;
    double duration_secs;
    // One offset for each entry, silences and skipped files included, counted from the first
    // sample byte and not from the start of the file.
    std::vector<std::uint64_t> starts;
};

// The files are written to disk first, and the entries then refer to them by name. An entry may
// name a file twice, or one that was not written, which is how the missing file row works.
struct JoinCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<Entry> entries;
    // The output, or the display text of the refusal with "{dir}" for the case's folder.
    std::variant<Joined, std::string> expected;
    friend void PrintTo(const JoinCase& c, std::ostream* out) { *out << c.name; }
};

// Loops because a refusal can name several files, as the row with two corrupt headers does.
std::string with_dir(std::string text, const fs::path& dir) {
    for (std::size_t at; (at = text.find("{dir}")) != std::string::npos;) {
        text.replace(at, 5, dir.string());
    }
    return text;
}

class WavJoin : public ::testing::TestWithParam<JoinCase> {};

// The output shares a folder with the inputs, so a single listing shows the result and any
// leftover temporary. A refusal must leave exactly the inputs there; a success adds only out.wav.
TEST_P(WavJoin, WritesTheBytesOrRefusesBeforeWriting) {
    const JoinCase& c = GetParam();
    tolvane::testing::TempDir dir;
    std::vector<std::string> inputs;
    for (const auto& [name, bytes] : c.files) {
        tolvane::testing::write_file(dir / name, bytes);
        inputs.push_back(name);
    }
    // folder_names returns sorted names, so the list to compare with has to be sorted too.
    std::sort(inputs.begin(), inputs.end());
    std::vector<WavSegment> segments;
    for (const Entry& entry : c.entries) {
        if (const auto* name = std::get_if<std::string>(&entry)) {
            segments.emplace_back(WavFileSegment{dir / *name});
        } else {
            segments.emplace_back(SilenceSegment{std::get<double>(entry)});
        }
    }
    const fs::path output = dir / "out.wav";
    const auto joined = concat_wav_segments(segments, output);

    if (const auto* refusal = std::get_if<std::string>(&c.expected)) {
        ASSERT_FALSE(joined.has_value());
        EXPECT_EQ(joined.error().display(), with_dir(*refusal, dir.path()));
        EXPECT_EQ(folder_names(dir.path()), inputs) << "nothing may be written";
        // The checks below read the joined value, which a refusal does not have.
        return;
    }
    ASSERT_TRUE(joined.has_value()) << joined.error().display();
    const Joined& want = std::get<Joined>(c.expected);
    const std::string bytes = tolvane::testing::read_file(output);
    // The expected header takes its total from the wanted samples, so a header that promises more
    // or less than was written fails here.
    EXPECT_EQ(bytes, expected_header(want.rate, want.channels, want.bits,
                                     static_cast<std::uint32_t>(want.samples.size())) +
                         want.samples);
    EXPECT_DOUBLE_EQ(joined->duration_secs, want.duration_secs);
    EXPECT_EQ(joined->file_size, bytes.size());
    std::vector<std::uint64_t> starts;
    // The conversion to double comes first, so the whole product and the division are done in
    // floating point.
    const double byte_rate = double(want.rate) * want.channels * want.bits / 8;
    for (const SegmentStart& start : joined->segment_starts) {
        starts.push_back(start.data_offset);
        // Seconds must agree with the byte offset: offset 4 at 200 bytes a second is 0.02. This
        // ties each start to the frames really written and not to the pause asked for.
        EXPECT_DOUBLE_EQ(start.secs, double(start.data_offset) / byte_rate);
    }
    EXPECT_EQ(starts, want.starts);
    inputs.push_back("out.wav");
    // Sorting again is needed because out.wav comes before input names such as s.wav and
    // short.wav.
    std::sort(inputs.begin(), inputs.end());
    EXPECT_EQ(folder_names(dir.path()), inputs) << "no temporary may be left behind";
}

// Two samples, so 4 bytes and 0.02 seconds; B below holds 6 bytes and 0.03 seconds.
const std::string A = mono16(100, {1, 2});
const std::string B = mono16(100, {3, 4, 5});
// Only the rate is zero here; the channel and bit counts are sound. One zero field is enough to
// count as corrupt, and the "0Hz/0ch/0bit" in the messages is fixed wording, not the values read.
const std::string CORRUPT = silent_wav(PCM, 1, 0, 16, 2);

// In the first row the pause of 0.02 seconds is 4 bytes at 200 a second, so b.wav starts at 4 + 4
// = 8. Negative and NaN silences add nothing and share the offset 16. A corrupt file is skipped
// while another usable one remains, but a missing one refuses the whole join. A leading silence
// takes its format from the file after it. In the last row 21474836.5 * 200 + 4 = 4294967304
// bytes, refused from the arithmetic alone, before anything is written.
INSTANTIATE_TEST_SUITE_P(
    Cases, WavJoin,
    ::testing::Values(
        JoinCase{"two_files_and_a_pause",
                 {{"a.wav", A}, {"b.wav", B}},
                 {"a.wav", 0.02, "b.wav"},
                 Joined{100, 1, 16, pcm16_samples({1, 2, 0, 0, 3, 4, 5}), 0.07, {0, 4, 8}}},
        // One second each with half a second between: 2.5 seconds of 44.1 kHz audio.
        JoinCase{"seconds_of_narration",
                 {{"a.wav", silent_wav(PCM, 1, 44100, 16, 44100)}},
                 {"a.wav", 0.5, "a.wav"},
                 Joined{44100, 1, 16, std::string(220500, '\0'), 2.5, {0, 88200, 132300}}},
        JoinCase{"silence_before_the_first_file",
                 {{"a.wav", A}},
                 {0.01, "a.wav"},
                 Joined{100, 1, 16, pcm16_samples({0, 1, 2}), 0.03, {0, 2}}},
        // 17.64 bytes of 44.1 kHz stereo are cut to 17, then to whole 4-byte frames.
        JoinCase{"silence_in_whole_frames",
                 {{"s.wav", silent_wav(PCM, 2, 44100, 16, 0)}},
                 {"s.wav", 0.0001, -1.0, std::nan("")},
                 Joined{44100, 2, 16, std::string(16, '\0'), 16.0 / 176400, {0, 0, 16, 16}}},
        JoinCase{"corrupt_first_file_left_out",
                 {{"bad.wav", CORRUPT}, {"a.wav", A}},
                 {"bad.wav", "a.wav"},
                 Joined{100, 1, 16, pcm16_samples({1, 2}), 0.02, {0, 0}}},
        JoinCase{"odd_list_chunk_before_the_data",
                 {{"a.wav", riff({chunk("fmt ", fmt_body(PCM, 1, 100, 16)), chunk("LIST", "abc"),
                                  chunk("data", pcm16_samples({7, 8}))})}},
                 {"a.wav"},
                 Joined{100, 1, 16, pcm16_samples({7, 8}), 0.02, {0}}},
        // Declares 3 samples and holds 1: the rest is silence, so the header tells the truth.
        JoinCase{"source_cut_short_is_filled",
                 {{"short.wav", riff({chunk("fmt ", fmt_body(PCM, 1, 100, 16)),
                                      chunk("data", pcm16_samples({9}), 6)})},
                  {"b.wav", B}},
                 {"short.wav", "b.wav"},
                 Joined{100, 1, 16, pcm16_samples({9, 0, 0, 3, 4, 5}), 0.06, {0, 6}}},
        JoinCase{"extensible_pcm_is_joined",
                 {{"x.wav", riff({chunk("fmt ", extensible_fmt(PCM, 1, 100, 16)),
                                  chunk("data", pcm16_samples({5}))})}},
                 {"x.wav"},
                 Joined{100, 1, 16, pcm16_samples({5}), 0.01, {0}}},
        JoinCase{"empty_list", {}, {}, "Invalid input: No audio tracks to export"},
        JoinCase{"silences_only", {}, {1.0, 2.0}, "Invalid input: No audio tracks to export"},
        JoinCase{"every_header_corrupt",
                 {{"x.wav", CORRUPT}, {"y.wav", silent_wav(PCM, 0, 44100, 16, 1)}},
                 {"x.wav", 0.5, "y.wav"},
                 "Invalid input: All WAV segments have corrupt headers (0Hz/0ch/0bit): "
                 "{dir}/x.wav, {dir}/y.wav"},
        JoinCase{"missing_file_among_good_ones",
                 {{"a.wav", A}},
                 {"a.wav", "gone.wav"},
                 "I/O error: No such file or directory (os error 2)"},
        JoinCase{"rates_differ",
                 {{"a.wav", silent_wav(PCM, 1, 44100, 16, 1)},
                  {"b.wav", silent_wav(PCM, 1, 24000, 16, 1)}},
                 {"a.wav", "b.wav"},
                 "Invalid input: WAV format mismatch in {dir}/b.wav: expected 44100Hz/1ch/16bit, "
                 "got 24000Hz/1ch/16bit"},
        JoinCase{"no_data_chunk",
                 {{"a.wav", riff({chunk("fmt ", fmt_body(PCM, 1, 100, 16))})}},
                 {"a.wav"},
                 "Invalid input: Could not find data chunk in WAV file: {dir}/a.wav"},
        JoinCase{"no_whole_byte_per_frame",
                 {{"a.wav", silent_wav(PCM, 1, 8000, 4, 0)}},
                 {0.5, "a.wav"},
                 "Invalid input: WAV format 8000Hz/1ch/4bit has no whole bytes per frame and "
                 "cannot be joined: {dir}/a.wav"},
        JoinCase{"float_samples",
                 {{"a.wav", A}, {"f.wav", silent_wav(3, 1, 100, 16, 1)}},
                 {"a.wav", "f.wav"},
                 "Invalid input: WAV file holds floating-point samples, which cannot be joined "
                 "as integer PCM: {dir}/f.wav"},
        JoinCase{"extensible_float_samples",
                 {{"x.wav", riff({chunk("fmt ", extensible_fmt(3, 1, 100, 32)),
                                  chunk("data", float_samples({0.5f}))})}},
                 {"x.wav"},
                 "Invalid input: WAV file holds floating-point samples, which cannot be joined "
                 "as integer PCM: {dir}/x.wav"},
        // Just past 2^32 - 36 bytes, the most the RIFF size field can state.
        JoinCase{"too_long_for_the_header",
                 {{"a.wav", A}},
                 {"a.wav", 21474836.5},
                 "Invalid input: The joined audio would hold 4294967304 bytes of samples, more "
                 "than a WAV file can state (under 4 GiB)"}),
    [](const auto& test) { return std::string(test.param.name); });

// Skipping a file does not fail the join, so this note is what tells a user that audio was left
// out. Here the corrupt file comes last, whereas the table has it first.
TEST(WavJoinNotes, ACorruptInputIsNamedOnStandardError) {
    tolvane::testing::TempDir dir;
    tolvane::testing::write_file(dir / "bad.wav", CORRUPT);
    tolvane::testing::write_file(dir / "a.wav", A);
    const std::vector<WavSegment> segments{WavFileSegment{dir / "a.wav"},
                                           WavFileSegment{dir / "bad.wav"}};
    ::testing::internal::CaptureStderr();
    const auto joined = concat_wav_segments(segments, dir / "out.wav");
    // The capture is ended before the first assertion that can leave the test, so standard error
    // is restored either way. The comparison is exact: one line for bad.wav and none for a.wav.
    EXPECT_EQ(
        ::testing::internal::GetCapturedStderr(),
        "[AudioExport] Skipping corrupt WAV (0Hz/0ch/0bit): " + (dir / "bad.wav").string() + "\n");
    ASSERT_TRUE(joined.has_value()) << joined.error().display();
}

// A write that fails part way (here the file size limit) leaves the earlier
// output as it was and no temporary beside it.
TEST(WavJoinNotes, AFailedWriteLeavesTheEarlierOutputWhole) {
    tolvane::testing::TempDir dir;
    // 4000 samples are 8000 bytes, well over the limit of 4096 set below, so the write starts and
    // then fails. The inputs are written before the limit applies.
    tolvane::testing::write_file(dir / "a.wav", silent_wav(PCM, 1, 44100, 16, 4000));
    tolvane::testing::write_file(dir / "out.wav", "earlier export");
    const std::vector<WavSegment> segments{WavFileSegment{dir / "a.wav"}};

    // The limit holds for the whole process, so the old value is kept and put back for the tests
    // that run after this one.
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write return an error that the join can report.
    const auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    // Only the soft limit is lowered. The hard one stays, since an unprivileged process could not
    // raise it again.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The limit and the signal handler are put back right after this call and ahead of the
    // assertions, so a failed check cannot leave them in force.
    const auto joined = concat_wav_segments(segments, dir / "out.wav");
    ::setrlimit(RLIMIT_FSIZE, &before);
    ::signal(SIGXFSZ, old_handler);

    ASSERT_FALSE(joined.has_value());
    EXPECT_EQ(joined.error().display(), "I/O error: File too large (os error 27)");
    // The old content must survive, so the join may not truncate or write into the existing file
    // before the new one is complete.
    EXPECT_EQ(tolvane::testing::read_file(dir / "out.wav"), "earlier export");
    EXPECT_EQ(folder_names(dir.path()), (std::vector<std::string>{"a.wav", "out.wav"}));
}

}  // namespace
}  // namespace tolvane::export_::audio
