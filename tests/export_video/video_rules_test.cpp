// The export's rules that need no ffmpeg run: the options' defaults and
// clamps, where a pair switches, the progress lines and percentages, the
// concat list, the encoder pick from listings, the PNG header probe and the
// size matching decision, the line-break filter, and the final run's
// argument list and part file.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "audio/output_lines.hpp"
#include "export_video/concat_list.hpp"
#include "export_video/encoder_pick.hpp"
#include "export_video/out_time.hpp"
#include "export_video/pair_switch.hpp"
#include "export_video/png_header.hpp"
#include "export_video/progress_events.hpp"
#include "export_video/stills.hpp"
#include "export_video/video_encode.hpp"
#include "export_video/video_options.hpp"
#include "infra/runtime.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::export_::video {
namespace {

namespace fs = std::filesystem;

// One row: the options as given, then the values they must resolve to.
struct OptionsCase {
    const char* name;
    // Two kinds of absence are covered: nullopt is no options record at all, while
    // VideoExportOptions{} is a record with no member set. Both must resolve to the same defaults.
    std::optional<VideoExportOptions> given;
    std::uint32_t width, height, fps;
    double default_shot_secs;
};

class OptionsResolving : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(OptionsResolving, AppliesDefaultsAndClamps) {
    const OptionsCase& c = GetParam();
    const ResolvedVideoOptions resolved = resolve_options(c.given);
    EXPECT_EQ(resolved.width, c.width);
    EXPECT_EQ(resolved.height, c.height);
    EXPECT_EQ(resolved.fps, c.fps);
    EXPECT_DOUBLE_EQ(resolved.default_shot_secs, c.default_shot_secs);
}

// Sides are rounded down to an even number and never below 2, so 1921 gives 1920, and both 1 and 0
// give 2. The yuv420p output needs this, because it stores colour at half size in both directions.
// The frame rate is held between 1 and 120. The default hold has a floor of 0.1 seconds, which
// also catches negatives and NaN; 600 passes unchanged, so long holds are not cut at that length.
INSTANTIATE_TEST_SUITE_P(
    Table, OptionsResolving,
    ::testing::Values(
        OptionsCase{"none", std::nullopt, 1920, 1080, 30, 4.0},
        OptionsCase{"empty", VideoExportOptions{}, 1920, 1080, 30, 4.0},
        OptionsCase{"odd_sides", VideoExportOptions{.width = 1921, .height = 1081}, 1920, 1080, 30,
                    4.0},
        OptionsCase{"tiny_sides", VideoExportOptions{.width = 1, .height = 0}, 2, 2, 30, 4.0},
        OptionsCase{"fps_zero", VideoExportOptions{.fps = 0}, 1920, 1080, 1, 4.0},
        OptionsCase{"fps_above", VideoExportOptions{.fps = 240}, 1920, 1080, 120, 4.0},
        OptionsCase{"fps_top", VideoExportOptions{.fps = 120}, 1920, 1080, 120, 4.0},
        OptionsCase{"hold_zero", VideoExportOptions{.default_shot_secs = 0.0}, 1920, 1080, 30, 0.1},
        OptionsCase{"hold_negative", VideoExportOptions{.default_shot_secs = -3.0}, 1920, 1080, 30,
                    0.1},
        OptionsCase{"hold_nan", VideoExportOptions{.default_shot_secs = std::nan("")}, 1920, 1080,
                    30, 0.1},
        OptionsCase{"hold_long", VideoExportOptions{.default_shot_secs = 600.0}, 1920, 1080, 30,
                    600.0}),
    [](const auto& test) { return std::string(test.param.name); });

// Codec names are handed on as given, with no check against a list. The defaults differ: audio
// falls back to aac at once, while video stays empty so that pick_video_encoder can choose from
// what the ffmpeg at hand offers.
TEST(OptionsResolving, CodecsPassUnchecked) {
    EXPECT_EQ(resolve_options(std::nullopt).video_codec, std::nullopt);
    EXPECT_EQ(resolve_options(std::nullopt).audio_codec, "aac");
    const auto given =
        resolve_options(VideoExportOptions{.video_codec = "libvpx-vp9", .audio_codec = "libopus"});
    EXPECT_EQ(given.video_codec, "libvpx-vp9");
    EXPECT_EQ(given.audio_codec, "libopus");
}

// One row for a shot made of two stills: the requested switch as seconds or as a share of the
// hold, the frame rate, the length of the hold, and the time at which the second still takes over.
struct SwitchCase {
    const char* name;
    std::optional<double> secs;
    std::optional<double> ratio;
    std::uint32_t fps;
    double hold;
    // Empty when the hold is too short, or not a number, and no switch takes place.
    std::optional<double> expected;
};

class PairSwitch : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(PairSwitch, LandsWithinTwoFramesOfEitherEnd) {
    const SwitchCase& c = GetParam();
    const std::optional<double> at = pair_switch_time(c.secs, c.ratio, c.fps, c.hold);
    // Fatal, so that expected is dereferenced below only when it holds a value.
    ASSERT_EQ(at.has_value(), c.expected.has_value());
    if (at) {
        // A tolerance is needed because two frames at 30 fps, 2/30 of a second, has no exact
        // binary form.
        EXPECT_NEAR(*at, *c.expected, 1e-9);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, PairSwitch,
    ::testing::Values(SwitchCase{"secs_given", 3.0, std::nullopt, 30, 10.0, 3.0},
                      SwitchCase{"neither", std::nullopt, std::nullopt, 30, 10.0, 5.0},
                      SwitchCase{"ratio_clamped_high", std::nullopt, 0.99, 30, 10.0, 9.5},
                      SwitchCase{"ratio_clamped_low", std::nullopt, 0.01, 30, 10.0, 0.5},
                      SwitchCase{"secs_zero_uses_ratio", 0.0, 0.25, 30, 10.0, 2.5},
                      SwitchCase{"secs_infinite_uses_ratio", INFINITY, std::nullopt, 30, 10.0, 5.0},
                      SwitchCase{"ratio_nan_is_half", std::nullopt, std::nan(""), 30, 10.0, 5.0},
                      SwitchCase{"secs_near_end", 9.99, std::nullopt, 30, 10.0, 10.0 - 2.0 / 30},
                      SwitchCase{"secs_below_two_frames", 0.01, std::nullopt, 30, 10.0, 2.0 / 30},
                      SwitchCase{"too_short", std::nullopt, std::nullopt, 30, 0.1, std::nullopt},
                      SwitchCase{"exactly_four_frames", std::nullopt, std::nullopt, 30, 4.0 / 30,
                                 2.0 / 30},
                      SwitchCase{"hold_nan", 1.0, std::nullopt, 30, std::nan(""), std::nullopt}),
    [](const auto& test) { return std::string(test.param.name); });

struct OutTimeCase {
    const char* line;
    // Empty when the line gives no usable time and the reader should pass over it.
    std::optional<double> seconds;
};

class OutTime : public ::testing::TestWithParam<OutTimeCase> {};

TEST_P(OutTime, ReadsOnlyWholeMicroseconds) {
    // Exact equality works here because a whole count of microseconds divided by a million rounds
    // to the same double as the literal. The line is printed on failure because this table has no
    // name generator and its tests are only numbered.
    EXPECT_EQ(parse_out_time(GetParam().line), GetParam().seconds) << GetParam().line;
}

// Blanks around the line and the number are dropped, along with a trailing carriage return. One
// sign is accepted, so +250000 is 0.25, but +-5 is refused, as is 12x with its leftover letter.
// Twenty nines do not fit in 64 bits and give nothing instead of a wrapped number. The keys
// out_time and out_time_ms are passed over even when they carry a time.
INSTANTIATE_TEST_SUITE_P(
    Table, OutTime,
    ::testing::Values(
        OutTimeCase{"out_time_us=5000000", 5.0}, OutTimeCase{"  out_time_us= 1500000 \r", 1.5},
        OutTimeCase{"out_time_us=+250000", 0.25}, OutTimeCase{"out_time_us=-1000", -0.001},
        OutTimeCase{"out_time_us=N/A", std::nullopt}, OutTimeCase{"out_time_us=", std::nullopt},
        OutTimeCase{"out_time_us=+-5", std::nullopt}, OutTimeCase{"out_time_us=12x", std::nullopt},
        OutTimeCase{"out_time_us=99999999999999999999", std::nullopt},
        OutTimeCase{"out_time=00:00:05.000000", std::nullopt},
        OutTimeCase{"out_time_ms=5000000", std::nullopt},
        OutTimeCase{"progress=continue", std::nullopt}));

// The share is capped at 99, so an encode that has reached or passed its expected length still
// does not report completion: 12 of 10 seconds would be 120 percent and gives 99. The lower bound
// matters because parse_out_time can return small negative times, such as -0.001 for
// out_time_us=-1000.
TEST(EncodingPercent, StaysBetweenZeroAndNinetyNine) {
    EXPECT_DOUBLE_EQ(encoding_percent(5.0, 10.0), 50.0);
    EXPECT_DOUBLE_EQ(encoding_percent(12.0, 10.0), 99.0);
    EXPECT_DOUBLE_EQ(encoding_percent(10.0, 10.0), 99.0);
    EXPECT_DOUBLE_EQ(encoding_percent(-0.001, 10.0), 0.0);
}

TEST(OutputLines, CarriesALineSplitBetweenReads) {
    std::vector<std::string> lines;
    const tolvane::audio::OutputLines::LineSink sink = [&](std::string_view line) {
        // Each line is copied into a string, since a string_view owns no text and the list is read
        // after the call has returned.
        lines.emplace_back(line);
    };
    tolvane::audio::OutputLines splitter;
    // The text after the newline is an unfinished line. It must be held back, or the reader would
    // take 12 microseconds for a complete value.
    splitter.feed("frame=1\nout_time_us=12", sink);
    EXPECT_EQ(lines, std::vector<std::string>{"frame=1"});
    // This read ends between the carriage return and the newline. The return may not be passed on
    // as part of the line, nor may it end the line by itself and leave an empty one behind.
    splitter.feed("34567\r", sink);
    splitter.feed("\nprogress=end", sink);
    // The last line has no newline, so only finish delivers it; leaving this call out would lose
    // progress=end.
    splitter.finish(sink);
    EXPECT_EQ(lines, (std::vector<std::string>{"frame=1", "out_time_us=1234567", "progress=end"}));
}

// The last still is named a second time without a duration, because ffmpeg's concat reader does
// not reliably honour the duration of the final entry. Without the repeat, the closing picture
// could be cut short.
TEST(ConcatList, ListsEveryStillAndTheLastOnceMore) {
    const std::vector<StillSegment> stills = {{"/p/a.png", 4.0}, {"/p/b.png", 2.5}};
    EXPECT_EQ(build_concat_list(stills),
              "file '/p/a.png'\nduration 4.000000\nfile '/p/b.png'\nduration 2.500000\n"
              "file '/p/b.png'\n");
}

// Nothing can be escaped inside single quotes in this list format, so the quote is closed, an
// escaped apostrophe is added and the quote is opened again. The repeated last entry needs the
// same treatment. Durations are written with six decimals, so 1/3 becomes 0.333333.
TEST(ConcatList, EscapesApostrophes) {
    const std::vector<StillSegment> stills = {{"/p/it's.png", 1.0 / 3}};
    EXPECT_EQ(build_concat_list(stills),
              "file '/p/it'\\''s.png'\nduration 0.333333\nfile '/p/it'\\''s.png'\n");
}

// One row: what the encoder listing prints, and the encoder that must be chosen from it.
struct ListingCase {
    const char* name;
    const char* listing;
    const char* picked;
};

class EncoderPick : public ::testing::TestWithParam<ListingCase> {};

// A stand-in sidecar that prints the case's listing, whatever it is asked.
TEST_P(EncoderPick, PrefersOpenH264ThenX264ThenMpeg4) {
    testing::TempDir dir;
    testing::write_file(dir / "listing.txt", GetParam().listing);
    // The script also names libopenh264 on its error output and exits with 1. The x264_only row
    // therefore shows that error output is not searched, and that a failing exit status does not
    // discard a listing that was printed.
    testing::write_file(dir / "ffmpeg",
                        "#!/bin/sh\ncat \"$(dirname \"$0\")/listing.txt\"\n"
                        "echo 'libopenh264 on the error output' >&2\nexit 1\n");
    // Without the execute permission the script could not start, and the rows that expect mpeg4
    // would pass for the wrong reason.
    fs::permissions(dir / "ffmpeg", fs::perms::owner_all);
    // Declared before the sidecar that takes its executor, so it is destroyed after it.
    Runtime runtime{RuntimeOptions{.async_threads = 1, .blocking_threads = 1}};
    const tolvane::audio::FfmpegSidecar sidecar{.program = dir / "ffmpeg",
                                                .blocking = runtime.blocking_executor()};
    // The default options name no codec, which is what makes the probe run.
    EXPECT_EQ(pick_video_encoder(sidecar, ResolvedVideoOptions{}), GetParam().picked);
}

// An encoder counts only when its name is the second word of a line, after the flags. A mention in
// another encoder's description is ignored, and so is a line holding nothing but the name.
// Preference follows a fixed order, not the order of the listing: in the first row libx264 comes
// first and libopenh264 is still picked. When neither is found the answer is mpeg4.
INSTANTIATE_TEST_SUITE_P(
    Listings, EncoderPick,
    ::testing::Values(
        ListingCase{"both", " V....D libx264  libx264 H.264\r\n V....D libopenh264  OpenH264\n",
                    "libopenh264"},
        ListingCase{"x264_only", " V....D mpeg4  MPEG-4 part 2\n V....D libx264  H.264\n",
                    "libx264"},
        ListingCase{"named_in_description",
                    " V....D h264_v4l2m2m  V4L2 (like libopenh264)\n V....D mpeg4  MPEG-4\n",
                    "mpeg4"},
        ListingCase{"first_word_only", "libx264\n", "mpeg4"}, ListingCase{"empty", "", "mpeg4"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(EncoderPick, AGivenCodecSkipsTheProbeAndAProbeThatCannotRunGivesMpeg4) {
    Runtime runtime{RuntimeOptions{.async_threads = 1, .blocking_threads = 1}};
    // There are two ways to have no working program: a path at which nothing exists, so the start
    // fails, and below it a sidecar that holds an error in place of a path.
    const tolvane::audio::FfmpegSidecar missing{.program = fs::path("/nonexistent/tolvane-ffmpeg"),
                                                .blocking = runtime.blocking_executor()};
    const tolvane::audio::FfmpegSidecar unnamed{.program = std::unexpected(std::string("none")),
                                                .blocking = runtime.blocking_executor()};
    ResolvedVideoOptions options;
    options.video_codec = "libvpx-vp9";
    // A sidecar that cannot run proves the point: had the probe been consulted, the answer would
    // have been mpeg4.
    EXPECT_EQ(pick_video_encoder(missing, options), "libvpx-vp9");
    options.video_codec = "";
    EXPECT_EQ(pick_video_encoder(missing, options), "");
    options.video_codec = std::nullopt;
    // Neither failure is reported to the caller; both end in the fallback encoder.
    EXPECT_EQ(pick_video_encoder(missing, options), "mpeg4");
    EXPECT_EQ(pick_video_encoder(unnamed, options), "mpeg4");
}

// Builds the first 26 bytes of a PNG: 8 of signature, 4 of chunk length, 4 of chunk name, 4 each
// for width and height, then one for bit depth and one for colour type.
std::string png_header(std::uint32_t width, std::uint32_t height, char depth, char colour) {
    std::string bytes = "\x89PNG\r\n\x1a\n";
    // The explicit length of 4 is required: these bytes begin with zeros, and a string built from
    // the bare literal would end at the first of them.
    bytes += std::string("\0\0\0\x0d", 4) + "IHDR";
    for (const std::uint32_t value : {width, height}) {
        // PNG stores numbers with the highest byte first, and the cast keeps the low 8 bits of
        // each shift. So 1920, which is 0x780, becomes 00 00 07 80.
        for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>(value >> shift);
    }
    bytes += depth;
    bytes += colour;
    return bytes;
}

TEST(PngHeader, ReadsSizeDepthAndColourFromTheFirst26Bytes) {
    testing::TempDir dir;
    // Extra bytes after the header show that the probe does not require the file to end there.
    testing::write_file(dir / "wide.png", png_header(1920, 1080, 8, 2) + "rest");
    // One byte short, so the colour type is missing. The probe must give up as a whole and not
    // return the size alone.
    testing::write_file(dir / "short.png", png_header(1920, 1080, 8, 2).substr(0, 25));
    // Longer than 26 bytes on purpose, so that the signature and not the length is what rejects
    // it.
    testing::write_file(dir / "photo.jpg", "\xff\xd8\xff\xe0 not a png at all, long enough");
    EXPECT_EQ(probe_png_header(dir / "wide.png"),
              (PngHeaderFacts{
                  .known = true, .width = 1920, .height = 1080, .bit_depth = 8, .colour_type = 2}));
    EXPECT_FALSE(probe_png_header(dir / "short.png").known);
    EXPECT_FALSE(probe_png_header(dir / "photo.jpg").known);
    // A file that cannot be opened is reported as unknown, the same as one that is not a PNG.
    EXPECT_FALSE(probe_png_header(dir / "missing.png").known);
}

// The result is either empty, when the stills can go to ffmpeg as they are, or the indexes of
// those to convert. One difference selects every still, since the concat input expects all its
// files to share the same picture parameters.
TEST(StillsToMatch, ConvertsAllOnceAnyDiffers) {
    const PngHeaderFacts hd{
        .known = true, .width = 1920, .height = 1080, .bit_depth = 8, .colour_type = 2};
    PngHeaderFacts square = hd;
    square.width = square.height = 1024;
    PngHeaderFacts with_alpha = hd;
    // Same size as hd but with colour type 6, which adds an alpha channel: equal width and height
    // alone are not enough.
    with_alpha.colour_type = 6;
    const PngHeaderFacts unknown{};
    using Facts = std::vector<PngHeaderFacts>;
    const std::vector<std::size_t> all3 = {0, 1, 2};
    EXPECT_EQ(stills_to_match(Facts{hd}), std::nullopt);
    EXPECT_EQ(stills_to_match(Facts{hd, hd, hd}), std::nullopt);
    // Stills that could not be probed do not count as differing from one another, but the last
    // check shows that one unknown among known headers does.
    EXPECT_EQ(stills_to_match(Facts{unknown, unknown}), std::nullopt);
    EXPECT_EQ(stills_to_match(Facts{hd, hd, square}), all3);
    EXPECT_EQ(stills_to_match(Facts{hd, with_alpha, hd}), all3);
    EXPECT_EQ(stills_to_match(Facts{unknown, hd, hd}), all3);
}

// The concat list holds one instruction per line, so a path with a line break would be split into
// two broken lines. Such stills are removed before the list is built.
TEST(LineBreaks, DropsSuchStillsWithOneNote) {
    std::vector<StillSegment> stills = {
        {"/p/a.png", 1}, {"/p/b\n.png", 1}, {"/p/c\r.png", 1}, {"/p/d.png", 1}};
    std::vector<std::string> notes;
    // Edits the stills in place, keeping the order of those that stay, and adds to the notes.
    drop_stills_with_line_breaks(stills, notes);
    ASSERT_EQ(stills.size(), 2u);
    EXPECT_EQ(stills[1].path, "/p/d.png");
    // Both dropped stills share one note that carries their count; the wording changes to the
    // singular in the next case.
    EXPECT_EQ(notes, std::vector<std::string>{
                         "2 still images were skipped: the image file's path contains a line "
                         "break."});
    std::vector<StillSegment> one = {{"/p/x\n", 1}};
    // Cleared because the function appends, and the comparison below should see only the note from
    // this call.
    notes.clear();
    drop_stills_with_line_breaks(one, notes);
    EXPECT_EQ(notes, std::vector<std::string>{
                         "1 still image was skipped: the image file's path contains a line "
                         "break."});
    std::vector<StillSegment> clean = {{"/p/a.png", 1}};
    notes.clear();
    drop_stills_with_line_breaks(clean, notes);
    EXPECT_TRUE(notes.empty());
}

// The whole argument list is compared, order included, because ffmpeg applies an option to the
// input or output file that comes after it.
TEST(EncodeArgs, NameEveryPathAsAFileAndAddAudioOnlyWithASoundtrack) {
    ResolvedVideoOptions options;
    options.width = 1280;
    options.height = 720;
    options.fps = 24;
    const EncodeFiles silent{.concat_list = "/w/frames.txt",
                             .soundtrack = std::nullopt,
                             .part = "/o/-anim.mp4.t.part.mp4"};
    // Each still is shrunk or enlarged to fit inside the frame with its proportions kept, then
    // centred on black. A 1024 by 1024 picture becomes 720 by 720 and gets a bar of (1280-720)/2 =
    // 280 pixels on either side.
    const std::string filter =
        "scale=1280:720:force_original_aspect_ratio=decrease,pad=1280:720:(ow-iw)/2:(oh-ih)/2:"
        "color=black,setsar=1,fps=24,format=yuv420p";
    // The options for reading the list stand before its -i, and -safe 0 is needed for the absolute
    // paths inside it. The file: prefix keeps ffmpeg from reading a path as a protocol or an
    // option. With -progress pipe:1 the out_time_us lines arrive on standard output, where
    // parse_out_time can use them. No audio option appears in this silent form.
    EXPECT_EQ(encode_args(options, silent, "libx264"),
              (std::vector<std::string>{"-nostdin",
                                        "-y",
                                        "-f",
                                        "concat",
                                        "-safe",
                                        "0",
                                        "-protocol_whitelist",
                                        "file,pipe",
                                        "-i",
                                        "file:/w/frames.txt",
                                        "-progress",
                                        "pipe:1",
                                        "-nostats",
                                        "-map",
                                        "0:v:0",
                                        "-vf",
                                        filter,
                                        "-r",
                                        "24",
                                        "-c:v",
                                        "libx264",
                                        "-b:v",
                                        "6000k",
                                        "-pix_fmt",
                                        "yuv420p",
                                        "-movflags",
                                        "+faststart",
                                        "file:/o/-anim.mp4.t.part.mp4"}));

    // A copy of the silent case, so the soundtrack is the only input that differs.
    EncodeFiles narrated = silent;
    narrated.soundtrack = "/w/soundtrack.wav";
    // The soundtrack becomes the second input, which is why its stream is mapped as 1:a:0. It has
    // its own protocol list, since that option covers only the next input. -shortest ends the
    // video with the shorter of the two streams.
    EXPECT_EQ(encode_args(options, narrated, "mpeg4"),
              (std::vector<std::string>{"-nostdin",
                                        "-y",
                                        "-f",
                                        "concat",
                                        "-safe",
                                        "0",
                                        "-protocol_whitelist",
                                        "file,pipe",
                                        "-i",
                                        "file:/w/frames.txt",
                                        "-protocol_whitelist",
                                        "file",
                                        "-i",
                                        "file:/w/soundtrack.wav",
                                        "-progress",
                                        "pipe:1",
                                        "-nostats",
                                        "-map",
                                        "0:v:0",
                                        "-map",
                                        "1:a:0",
                                        "-vf",
                                        filter,
                                        "-r",
                                        "24",
                                        "-c:v",
                                        "mpeg4",
                                        "-b:v",
                                        "6000k",
                                        "-pix_fmt",
                                        "yuv420p",
                                        "-c:a",
                                        "aac",
                                        "-b:a",
                                        "192k",
                                        "-shortest",
                                        "-movflags",
                                        "+faststart",
                                        "file:/o/-anim.mp4.t.part.mp4"}));
}

TEST(PartFile, LiesBesideTheOutputUnderTheRunsOwnName) {
    // The run's name keeps two exports to the same output from writing to one part file. The name
    // must still end in .mp4, because encode_args gives no output format and ffmpeg takes it from
    // the extension.
    EXPECT_EQ(part_file_path("/home/u/anim.mp4", "0f3c"), "/home/u/anim.mp4.0f3c.part.mp4");
}

}  // namespace
}  // namespace tolvane::export_::video
