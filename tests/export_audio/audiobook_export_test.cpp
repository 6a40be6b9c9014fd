// The audiobook export through its command, with the real ffmpeg and ffprobe:
// chapters read back from the file at the join's offsets, tags, streams and
// the cover; the joined WAV with mixed and single formats; the failure texts,
// a full disk's alike for every format; and an earlier output left whole when
// a re-export fails.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "audio/wav_bytes.hpp"
#include "export_audio/audiobook_export.hpp"
#include "export_audio/commands.hpp"
#include "export_audio/export_project.hpp"
#include "export_audio/folder_names.hpp"
#include "infra/managed_state.hpp"
#include "infra/runtime.hpp"
#include "support/captured_log.hpp"
#include "support/command_call.hpp"
#include "support/run_program.hpp"
#include "support/small_disk.hpp"

namespace tolvane::export_::audio {
namespace {

namespace fs = std::filesystem;
using testing::ExportProject;
using testing::folder_names;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using tolvane::audio::testing::silent_wav;
using tolvane::testing::call_command;
using tolvane::testing::command_named;
using tolvane::testing::CommandReply;
using tolvane::testing::run_program;

// The WAV format tag for integer samples; the float case in AudiobookFailure passes 3 instead.
constexpr std::uint16_t PCM = 1;

// The sample count is rate times seconds, cut to a whole number: 24000 Hz for 0.5 seconds gives
// 12000. Samples are 16 bits wide.
std::string seconds_of_mono(std::uint32_t rate, double secs, std::uint16_t channels = 1) {
    return silent_wav(PCM, channels, rate, 16, static_cast<std::uint32_t>(rate * secs));
}

// Returns ffprobe's report as JSON. Exceptions are turned off in the parse, so unreadable output
// gives a discarded value and the caller's own checks fail instead of the test being thrown out
// of.
nlohmann::json probe(const fs::path& path) {
    const auto run = run_program(
        {TOLVANE_FFPROBE, "-v", "error", "-show_chapters", "-show_entries",
         "format=duration:format_tags=title,artist,album,genre:stream=codec_type,codec_name,"
         "channels,sample_rate:stream_disposition=attached_pic",
         "-of", "json", path.string()});
    // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(run.exit_code, 0) << run.output;
    return nlohmann::json::parse(run.output, nullptr, false);
}

// The streams of one type; the muxer keeps its chapters in a data stream of their own.
std::vector<nlohmann::json> streams_of(const nlohmann::json& probed, std::string_view type) {
    std::vector<nlohmann::json> found;
    for (const auto& stream : probed["streams"]) {
        if (stream["codec_type"] == type) found.push_back(stream);
    }
    return found;
}

class AudiobookExport : public ExportProject {
protected:
    // The runtime must be managed before export_audio is called, as the command gets its state
    // from m_managed. The output folder is made here because tests put their own files in it
    // before exporting.
    void SetUp() override {
        ExportProject::SetUp();
        m_managed.manage(m_runtime);
        fs::create_directories(m_out.path());
    }

    // The command takes its whole record under the single key "input".
    CommandReply export_audio(const nlohmann::json& input) {
        const nlohmann::json arguments{{"input", input}};
        return call_command(command_named(command_table(), "export_audio"), arguments.dump(),
                            m_managed);
    }

    // Builds a request without metadata; tests that need tags or a cover add the key afterwards.
    // An empty file list becomes an empty JSON array.
    nlohmann::json input(std::vector<std::string> files, const fs::path& output,
                         std::string format) {
        return {{"projectId", PROJECT},
                {"filePaths", files},
                {"outputPath", output.string()},
                {"format", format}};
    }

    fs::path out(std::string_view name) const { return m_out / name; }

    std::shared_ptr<Runtime> m_runtime =
        std::make_shared<Runtime>(RuntimeOptions{.async_threads = 1, .blocking_threads = 1});
    ManagedState m_managed;
    tolvane::testing::TempDir m_out;
    // Work folders go here, so that the test sees them removed.
    tolvane::testing::TempDir m_tmp;
    // Must stay below m_tmp, whose path its initializer reads. As a member it is set before SetUp
    // and thus before an export can ask for a temporary folder.
    tolvane::testing::ScopedEnv m_tmpdir{"TMPDIR", m_tmp.path().string()};
};

// Three chapters: two files with a pause (their stored durations are wrong on
// purpose), an empty chapter, and a file with a pause at the very end. The
// marks come from where the join put each file.
TEST_F(AudiobookExport, M4bCarriesChaptersTagsAndCoverAtTheJoinsOffsets) {
    write_audio("o1.wav", seconds_of_mono(44100, 1.0));
    write_audio("o2.wav", seconds_of_mono(44100, 1.0));
    write_audio("t1.wav", seconds_of_mono(44100, 1.0));
    // The samples last 1.0 second, not the stored 5.0, and the pause adds 0.5. With o2 the chapter
    // therefore ends at 1.0 + 0.5 + 1.0 = 2.5.
    add_row({.file_path = "one.md",
             .paragraph_id = "o1",
             .sort_order = 1,
             .audio = "o1.wav",
             .duration = 5.0,
             .pause = 0.5});
    add_row({.file_path = "one.md", .paragraph_id = "o2", .sort_order = 2, .audio = "o2.wav"});
    // The semicolon and the equals sign have a special meaning in ffmpeg's metadata files, so this
    // title shows that they come back unchanged.
    set_chapter("one.md", "Start; = here", 1);
    // Its only row is pending and w.wav is never written. The document still gets a chapter, named
    // after the file, which starts and ends at 2.5.
    add_row({.file_path = "two.md", .paragraph_id = "w", .status = "pending", .audio = "w.wav"});
    // The file does not exist, so the row is dropped together with its pause; counting those 9
    // seconds would push the end of the book from 3.75 to 12.75.
    add_row({.file_path = "three.md",
             .paragraph_id = "gone",
             .sort_order = 1,
             .audio = "missing.wav",
             .pause = 9.0});
    // Adds 1.0 second of samples and a closing pause of 0.25, which is kept although nothing
    // follows it: 2.5 + 1.25 = 3.75.
    add_row({.file_path = "three.md",
             .paragraph_id = "t1",
             .sort_order = 2,
             .audio = "t1.wav",
             .duration = 0.1,
             .pause = 0.25});
    // Lies in the output folder, which is why the listing at the end of the test expects it beside
    // the book.
    const fs::path cover = out("cover.png");
    ASSERT_EQ(run_program({TOLVANE_FFMPEG_SIDECAR, "-v", "error", "-f", "lavfi", "-i",
                           "color=c=red:s=16x16", "-frames:v", "1", cover.string()})
                  .exit_code,
              0);

    nlohmann::json request = input({"one.md", "two.md", "three.md"}, out("book.m4b"), "m4b");
    request["metadata"] = {{"title", "Book=1"},
                           {"author", "Ann"},
                           {"bookTitle", "Series"},
                           {"coverImagePath", cover.string()}};
    // Opened before the export, so that the encoder's line is captured.
    tolvane::testing::CapturedLog log("off,studio_lib::audio::ffmpeg=info");
    const auto reply = export_audio(request);
    ASSERT_TRUE(reply.ok) << reply.text;

    const auto result = nlohmann::json::parse(reply.text);
    EXPECT_EQ(result["outputPath"], out("book.m4b").string());
    // An exact comparison is possible because all the lengths are sums of halves and quarters,
    // which a double holds without rounding.
    EXPECT_DOUBLE_EQ(result["durationSecs"].get<double>(), 3.75);
    EXPECT_EQ(result["fileSize"].get<std::int64_t>(), fs::file_size(out("book.m4b")));
    // Mono narration gets 96 kbps, half of what the stereo test expects. The chapter count of 3
    // includes the empty one.
    EXPECT_THAT(log.text(), HasSubstr("tolvane-ffmpeg encode_aac → " + out("book.m4b").string() +
                                      " (96 kbps, 3 chapter(s), cover=true)"));

    const nlohmann::json probed = probe(out("book.m4b"));
    // The times are compared as strings because ffprobe prints them that way, with six decimals.
    const struct {
        const char* title;
        const char* start;
        const char* end;
    } chapters[] = {{"Start; = here", "0.000000", "2.500000"},
                    {"two", "2.500000", "2.500000"},
                    {"three", "2.500000", "3.750000"}};
    // Has to stop the test on a mismatch, since the loop below indexes the chapters by position.
    ASSERT_EQ(probed["chapters"].size(), std::size(chapters)) << probed.dump();
    for (std::size_t i = 0; i < std::size(chapters); ++i) {
        const auto& chapter = probed["chapters"][i];
        EXPECT_EQ(chapter["tags"]["title"], chapters[i].title);
        EXPECT_EQ(chapter["start_time"], chapters[i].start);
        EXPECT_EQ(chapter["end_time"], chapters[i].end);
    }
    // The container's length is only close to the join's: AAC works in whole frames, commonly 1024
    // samples, or about 23 ms at 44100 Hz.
    EXPECT_NEAR(std::stod(probed["format"]["duration"].get<std::string>()), 3.75, 0.1);
    const auto& tags = probed["format"]["tags"];
    EXPECT_EQ(tags["title"], "Book=1");
    EXPECT_EQ(tags["artist"], "Ann");
    EXPECT_EQ(tags["album"], "Series");
    EXPECT_EQ(tags["genre"], "Audiobook");
    const auto audio = streams_of(probed, "audio");
    const auto video = streams_of(probed, "video");
    ASSERT_EQ(audio.size(), 1u) << probed.dump();
    ASSERT_EQ(video.size(), 1u) << probed.dump();
    EXPECT_EQ(audio[0]["codec_name"], "aac");
    EXPECT_EQ(audio[0]["channels"], 1);
    EXPECT_EQ(audio[0]["sample_rate"], "44100");
    // The cover went in as a PNG and comes out as JPEG.
    EXPECT_EQ(video[0]["codec_name"], "mjpeg");
    // This flag marks the stream as a cover picture, so that players do not take it for a film.
    EXPECT_EQ(video[0]["disposition"]["attached_pic"], 1);

    EXPECT_TRUE(fs::is_empty(m_tmp.path())) << "work folders are removed";
    // The exact listing also proves that no part file was left next to the book.
    EXPECT_EQ(folder_names(m_out.path()), (std::vector<std::string>{"book.m4b", "cover.png"}));
}

TEST_F(AudiobookExport, StereoNarrationIsEncodedAt192k) {
    // Two channels are the only difference from mono that matters here; they raise the bit rate to
    // 192 kbps.
    write_audio("s.wav", seconds_of_mono(44100, 0.5, 2));
    add_row({.file_path = "a.md", .paragraph_id = "s", .audio = "s.wav"});
    tolvane::testing::CapturedLog log("off,studio_lib::audio::ffmpeg=info");
    const auto reply = export_audio(input({"a.md"}, out("a.m4a"), "m4a"));
    ASSERT_TRUE(reply.ok) << reply.text;
    EXPECT_THAT(log.text(), HasSubstr("(192 kbps, 1 chapter(s), cover=false)"));
    const nlohmann::json probed = probe(out("a.m4a"));
    const auto audio = streams_of(probed, "audio");
    ASSERT_EQ(audio.size(), 1u) << probed.dump();
    EXPECT_EQ(audio[0]["channels"], 2);
    // Without a cover the file must carry no picture stream at all.
    EXPECT_TRUE(streams_of(probed, "video").empty());
    EXPECT_EQ(probed["format"]["tags"]["genre"], "Audiobook");
    // With no metadata in the request the title tag is left out, not written empty, while the
    // genre is still set.
    EXPECT_FALSE(probed["format"]["tags"].contains("title"));
}

// 24 kHz narration beside 44.1 kHz narration is converted before the join;
// a book in one format is joined byte for byte as it lies.
TEST_F(AudiobookExport, WavConvertsMixedFormatsAndKeepsOneFormatAsItLies) {
    write_audio("slow.wav", seconds_of_mono(24000, 1.0));
    write_audio("fast.wav", seconds_of_mono(44100, 1.0));
    write_audio("slow2.wav", seconds_of_mono(24000, 0.5));
    add_row({.file_path = "mixed.md", .paragraph_id = "a", .sort_order = 1, .audio = "slow.wav"});
    add_row({.file_path = "mixed.md", .paragraph_id = "b", .sort_order = 2, .audio = "fast.wav"});
    add_row({.file_path = "plain.md",
             .paragraph_id = "a",
             .sort_order = 1,
             .audio = "slow.wav",
             .pause = 0.5});
    add_row({.file_path = "plain.md", .paragraph_id = "b", .sort_order = 2, .audio = "slow2.wav"});

    // The cover path does not exist and the export still succeeds, because a WAV export ignores
    // it. In the m4b format a missing cover makes the export fail.
    nlohmann::json mixed = input({"mixed.md"}, out("mixed.wav"), "wav");
    mixed["metadata"] = {{"coverImagePath", "/nowhere.png"}};
    const auto converted = export_audio(mixed);
    ASSERT_TRUE(converted.ok) << converted.text;
    // One second from each file, with a tolerance because resampling may change the sample count
    // slightly.
    EXPECT_NEAR(nlohmann::json::parse(converted.text)["durationSecs"].get<double>(), 2.0, 0.01);
    const nlohmann::json probed = probe(out("mixed.wav"));
    EXPECT_EQ(probed["streams"][0]["sample_rate"], "44100");
    EXPECT_EQ(probed["streams"][0]["codec_name"], "pcm_s16le");
    EXPECT_TRUE(fs::is_empty(m_tmp.path()));

    const auto plain = export_audio(input({"plain.md"}, out("plain.wav"), "wav"));
    ASSERT_TRUE(plain.ok) << plain.text;
    const auto result = nlohmann::json::parse(plain.text);
    EXPECT_DOUBLE_EQ(result["durationSecs"].get<double>(), 2.0);
    // A 44-byte header and two bytes per sample. 1.0 second, the 0.5 pause and 0.5 second make 2.0
    // seconds, which at 24000 Hz are 48000 samples, so the file has 96044 bytes.
    EXPECT_EQ(result["fileSize"], 44 + 2 * 48000);
    // The rate stays at 24000, so no conversion took place.
    EXPECT_EQ(probe(out("plain.wav"))["streams"][0]["sample_rate"], "24000");
    EXPECT_TRUE(fs::is_empty(m_tmp.path())) << "a wav export of one format needs no work folder";
}

struct FailureCase {
    const char* name;
    std::vector<std::string> files;
    const char* format;
    const char* project;
    // May hold {audio}, which the test replaces with the project's audio folder, a path known only
    // at run time.
    const char* expected;
    friend void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }
};

class AudiobookFailure : public AudiobookExport,
                         public ::testing::WithParamInterface<FailureCase> {};

// All the rows are set up for every case, so the cases differ only in the files, format and
// project they ask for.
TEST_P(AudiobookFailure, AnswersTheDisplayText) {
    const FailureCase& c = GetParam();
    write_audio("ok.wav", seconds_of_mono(44100, 0.1));
    // Format tag 3 with 32 bits marks floating-point samples, which the join refuses.
    write_audio("float.wav", silent_wav(3, 1, 44100, 32, 10));
    // A valid WAV with zero samples: the file is found, but it adds no length.
    write_audio("empty.wav", seconds_of_mono(44100, 0.0));
    add_row({.file_path = "a.md", .paragraph_id = "p", .audio = "ok.wav"});
    add_row({.file_path = "empty.md", .paragraph_id = "p", .audio = "empty.wav"});
    // No lost.wav is written, so this document has a rendered row without a usable file.
    add_row({.file_path = "lost.md", .paragraph_id = "p", .audio = "lost.wav"});
    add_row({.file_path = "float.md", .paragraph_id = "p", .audio = "float.wav"});
    nlohmann::json request = input(c.files, out("x.out"), c.format);
    // input() always fills in PROJECT, so the case's project has to replace it.
    request["projectId"] = c.project;
    const auto reply = export_audio(request);
    EXPECT_FALSE(reply.ok);
    std::string expected = c.expected;
    if (const auto at = expected.find("{audio}"); at != std::string::npos) {
        // Seven is the length of the placeholder {audio}.
        expected.replace(at, 7, paths::project_audio_dir(PROJECT).string());
    }
    EXPECT_EQ(reply.text, expected);
    // A refused export must leave nothing in the output folder, not even an empty or partial file.
    EXPECT_TRUE(fs::is_empty(m_out.path()));
}

// The cases also fix the order of the checks. Asking for mp3 with only lost.md answers that there
// is no narration, so that check comes before the format's. M4B with good narration reaches the
// format check and is refused, as format names are case-sensitive. Listing empty.md twice still
// adds up to no length.
INSTANTIATE_TEST_SUITE_P(
    Cases, AudiobookFailure,
    ::testing::Values(
        FailureCase{"no_database",
                    {"a.md"},
                    "wav",
                    "nope",
                    "Not found: Project database not found for 'nope'"},
        FailureCase{"no_documents",
                    {},
                    "m4b",
                    "p1",
                    "Invalid input: No rendered audio tracks found for the selected files"},
        FailureCase{"unknown_format_without_narration",
                    {"lost.md"},
                    "mp3",
                    "p1",
                    "Invalid input: No rendered audio tracks found for the selected files"},
        FailureCase{"upper_case_format",
                    {"a.md"},
                    "M4B",
                    "p1",
                    "Invalid input: Unsupported export format: M4B"},
        FailureCase{"wav_without_length",
                    {"empty.md", "empty.md"},
                    "wav",
                    "p1",
                    "Invalid input: The narration of the selected files has no length. Generate "
                    "its audio again, then export."},
        FailureCase{"m4b_without_length",
                    {"empty.md"},
                    "m4b",
                    "p1",
                    "Invalid input: The narration of the selected files has no length. Generate "
                    "its audio again, then export."},
        FailureCase{"float_narration",
                    {"float.md"},
                    "m4a",
                    "p1",
                    "Invalid input: WAV file holds floating-point samples, which cannot be "
                    "joined as integer PCM: {audio}/float.wav"}),
    [](const auto& test) { return std::string(test.param.name); });

// A cover that does not exist makes ffmpeg fail: the earlier book stays as it
// was, and neither a part file nor a work folder is left behind.
TEST_F(AudiobookExport, AFailedReExportLeavesTheEarlierBookWhole) {
    write_audio("a.wav", seconds_of_mono(44100, 0.2));
    add_row({.file_path = "a.md", .paragraph_id = "p", .audio = "a.wav"});
    // Plain text is enough here, because the test only needs to see the same bytes again
    // afterwards.
    tolvane::testing::write_file(out("book.m4b"), "the earlier book");
    nlohmann::json request = input({"a.md"}, out("book.m4b"), "m4b");
    request["metadata"] = {{"coverImagePath", out("missing.jpg").string()}};
    const auto reply = export_audio(request);
    EXPECT_FALSE(reply.ok);
    EXPECT_THAT(reply.text, StartsWith("Internal error: AAC encoding failed. "));
    // The path shows that ffmpeg's own message is passed on after the fixed opening words.
    EXPECT_THAT(reply.text, HasSubstr("missing.jpg"));
    EXPECT_EQ(tolvane::testing::read_file(out("book.m4b")), "the earlier book");
    // Only the earlier book may remain; a part file would appear in this list.
    EXPECT_EQ(folder_names(m_out.path()), (std::vector<std::string>{"book.m4b"}));
    EXPECT_TRUE(fs::is_empty(m_tmp.path()));
}

// A disk with no room for the book: every format answers it as the operating
// system reported it, of the kind io with the record of a full disk, and with
// none of ffmpeg's words.
class AudiobookOnAFullDisk : public AudiobookExport,
                             public ::testing::WithParamInterface<const char*> {};

TEST_P(AudiobookOnAFullDisk, AnswersTheFullDiskAsTheSystemReportedIt) {
    // The disk has 1 MiB. Two seconds of mono at 44100 Hz take about 176 KB and would fit, so it
    // is fill() below that makes the export run out of room.
    const auto disk = tolvane::testing::SmallDisk::mount(1 << 20);
    // Mounting needs rights that a process may lack, so the test is skipped there and does not
    // fail.
    if (!disk) GTEST_SKIP() << "this process may not mount a file system";
    write_audio("a.wav", seconds_of_mono(44100, 2.0));
    add_row({.file_path = "a.md", .paragraph_id = "p", .audio = "a.wav"});
    disk->fill();
    // Only the output lies on the full disk. The narration and the work folders are elsewhere, so
    // the error has to come from writing the book.
    const auto reply = export_audio(input({"a.md"}, disk->path() / "book.out", GetParam()));
    EXPECT_EQ(reply.count, 1);
    EXPECT_FALSE(reply.ok);
    // Error 28 is Linux's code for a full disk. The text must be the same for wav, which is
    // joined, and for the two formats that ffmpeg encodes.
    EXPECT_EQ(reply.text, "I/O error: No space left on device (os error 28)");
    EXPECT_EQ(reply.kind, ErrorKind::Io);
    EXPECT_EQ(reply.record, std::string(Rejection::FULL_DISK_RECORD));
}

INSTANTIATE_TEST_SUITE_P(Formats, AudiobookOnAFullDisk, ::testing::Values("wav", "m4a", "m4b"));

struct EncoderEndCase {
    const char* name;
    // What the encoder prints on its error output before it exits with 1.
    const char* said;
    const char* answer;
    std::optional<ErrorKind> kind;
    // Set when the failure counts as a full disk; nullopt means that the answer carries no record.
    std::optional<std::string> record;
    friend void PrintTo(const EncoderEndCase& c, std::ostream* out) { *out << c.name; }
};

class AudiobookEncoderEnd : public AudiobookExport,
                            public ::testing::WithParamInterface<EncoderEndCase> {};

// ffmpeg says that it had no room to write only in words: those words are
// answered as the system's own error for a full disk, without the banner
// before them; any other failure keeps ffmpeg's text.
TEST_P(AudiobookEncoderEnd, AnswersWhatTheEncoderSaid) {
    const EncoderEndCase& c = GetParam();
    write_audio("a.wav", seconds_of_mono(44100, 0.2));
    add_row({.file_path = "a.md", .paragraph_id = "p", .audio = "a.wav"});
    // A shell script takes the encoder's place, since a real ffmpeg cannot be made to say a chosen
    // sentence. It prints a version banner first and then the case's words, both on its error
    // output, and exits with 1.
    const fs::path program = m_out / "fake-ffmpeg";
    tolvane::testing::write_file(program, std::string("#!/bin/sh\necho 'ffmpeg version 5.1.9 "
                                                      "Copyright (c) 2000-2025' >&2\necho '") +
                                              c.said + "' >&2\nexit 1\n");
    // The script needs the execute permission, or it could not be started and the test would see a
    // different error.
    fs::permissions(program, fs::perms::owner_all);
    // Calls the function directly and not through the command, because here the program to run can
    // be passed in.
    const auto exported = export_::audio::export_audio(
        {.program = program, .blocking = m_runtime->blocking_executor()},
        ExportAudioInput{.project_id = std::string(PROJECT),
                         .file_paths = {"a.md"},
                         .output_path = out("book.m4b").string(),
                         .format = "m4b"});
    ASSERT_FALSE(exported.has_value());
    // Turns the error into the message, kind and record that the checks below compare.
    const Rejection answered = display_rejection(exported.error());
    EXPECT_EQ(answered.message, c.answer);
    EXPECT_EQ(answered.kind, c.kind);
    EXPECT_EQ(answered.record, c.record);
}

// An exceeded quota, error 122, keeps its own message but shares the full-disk record. For other
// failures the banner stays and the two lines are joined by a line break, without the one that
// ended the output.
INSTANTIATE_TEST_SUITE_P(
    Ends, AudiobookEncoderEnd,
    ::testing::Values(
        EncoderEndCase{"NoSpace", "Error writing trailer of book.m4b: No space left on device",
                       "I/O error: No space left on device (os error 28)", ErrorKind::Io,
                       std::string(Rejection::FULL_DISK_RECORD)},
        EncoderEndCase{"NoQuota", "book.m4b: Disk quota exceeded",
                       "I/O error: Disk quota exceeded (os error 122)", ErrorKind::Io,
                       std::string(Rejection::FULL_DISK_RECORD)},
        EncoderEndCase{"AnotherFailure", "book.m4b: Invalid argument",
                       "Internal error: AAC encoding failed. ffmpeg version 5.1.9 Copyright (c) "
                       "2000-2025\nbook.m4b: Invalid argument",
                       ErrorKind::Internal, std::nullopt}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace tolvane::export_::audio
