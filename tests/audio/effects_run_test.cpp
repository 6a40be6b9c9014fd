// The effects, the conversion and the effects command through the real ffmpeg
// sidecar on small generated WAVs, and through scripts standing in for it
// where a test needs to see the runs themselves or a failure ffmpeg would not
// give.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "audio/apply_audio_effects.hpp"
#include "audio/effects.hpp"
#include "audio/ffmpeg_run.hpp"
#include "audio/loudness.hpp"
#include "audio/wav_header.hpp"
#include "audio/wav_normalize.hpp"
#include "cloud/speech_wav.hpp"
#include "infra/runtime.hpp"
#include "infra/utf8.hpp"
#include "support/captured_log.hpp"
#include "support/run_program.hpp"
#include "support/small_disk.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::audio {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using testing::read_file;
using ::testing::StartsWith;
using testing::TempDir;
using testing::write_file;

// Runs the effects code against child processes: the real ffmpeg where the resulting sound
// matters, and a shell script in its place where the arguments, the order of runs or a chosen
// failure matter. The fixture supplies the sidecars, the input WAVs and the checks that read
// results back. The tests climb from run_ffmpeg, a single child process, to apply_effects, which
// measures and then applies, to normalize_wav_44k, and last to apply_audio_effects, which copies
// the raw input through when the effects fail.
class EffectsRun : public ::testing::Test {
protected:
    FfmpegSidecar real_ffmpeg() {
        return {.program = fs::path(TOLVANE_FFMPEG_SIDECAR), .blocking = m_blocking()};
    }

    // A shell script in place of the sidecar.
    FfmpegSidecar script_ffmpeg(const std::string& body) {
        // The name is fixed, so a second call in the same test replaces the script, and a sidecar
        // returned earlier then runs the new body. Finish with one script before making the next.
        const fs::path script = m_dir / "fake-ffmpeg";
        write_file(script, "#!/bin/sh\n" + body + "\n");
        // Without the execute permission the script could not be started at all, and a test would
        // see a start failure instead of the behaviour it scripted.
        fs::permissions(script, fs::perms::owner_all);
        return {.program = script, .blocking = m_blocking()};
    }

    // With resource_dir empty, the impulse responses are looked for through dev_dir alone, so a
    // test that wants them missing only has to replace dev_dir.
    EffectsContext context(FfmpegSidecar ffmpeg) {
        return {.ffmpeg = std::move(ffmpeg),
                .impulse_responses = {.resource_dir = std::nullopt,
                                      .dev_dir = impulse_response_dev_dir()}};
    }

    fs::path wav(std::string_view name, const standins::cloud::SineTone& tone = {}) {
        const fs::path path = m_dir / name;
        write_file(path, standins::cloud::sine_wav(tone));
        return path;
    }

    // Speech-like: 150 ms of silence, 400 ms of a tone at half of full scale
    // (-6 dB), 200 ms of silence; 24 kHz mono 16-bit, as the speech engines write.
    fs::path speech_like(std::string_view name) {
        const fs::path path = m_dir / name;
        // The sine source has an amplitude of 1/8, so volume=4 brings it to 1/2, which is about -6
        // dB. adelay puts the 150 ms in front and apad adds the 0.2 s behind, 750 ms in all.
        auto made = run_ffmpeg(real_ffmpeg(), {"-nostdin", "-y", "-f", "lavfi", "-i",
                                               "sine=frequency=440:duration=0.4:sample_rate=24000",
                                               "-af", "volume=4,adelay=150,apad=pad_dur=0.2", "-ac",
                                               "1", "-c:a", "pcm_s16le", path.string()});
        // ASSERT macros return without a value and so cannot be used in a function that returns a
        // path. After a failure here the test goes on with the path it gets.
        EXPECT_TRUE(made && made->success);
        return path;
    }

    // Measures with a separate ffmpeg run on the finished file, outside the effects code. An empty
    // result means either that the run failed or that its report held no readable peak.
    std::optional<double> peak_of(const fs::path& path) {
        auto run = run_ffmpeg(real_ffmpeg(), {"-nostdin", "-i", path.string(), "-af",
                                              "volumedetect", "-f", "null", "-"});
        if (!run || !run->success) return std::nullopt;
        return parse_max_volume(run->stderr_text);
    }

    // The ASSERTs here leave only this helper, not the calling test, which carries on with its
    // next line after a failure.
    void expect_narration_format(const fs::path& path) {
        auto header = read_wav_header(path);
        ASSERT_TRUE(header.has_value()) << header.error().display();
        EXPECT_EQ(header->sample_rate, 44100u);
        EXPECT_EQ(header->channels, 1u);
        EXPECT_EQ(header->bits_per_sample, 16u);
        // A reader of its own, so that a header only our reader accepts shows.
        const nlohmann::json probed = probe(path);
        ASSERT_EQ(probed["streams"].size(), 1u) << probed.dump();
        EXPECT_EQ(probed["streams"][0]["codec_name"], "pcm_s16le");
        // ffprobe writes the sample rate as a JSON string but the channel count as a number, so
        // the two are compared with different types.
        EXPECT_EQ(probed["streams"][0]["sample_rate"], "44100");
        EXPECT_EQ(probed["streams"][0]["channels"], 1);
    }

    // What ffprobe reads of a file: its streams' codec, rate and channels, and its length.
    static nlohmann::json probe(const fs::path& path) {
        const auto run =
            tolvane::testing::run_program({TOLVANE_FFPROBE, "-v", "error", "-show_entries",
                                           "stream=codec_name,sample_rate,channels:format=duration",
                                           "-of", "json", path.string()});
        EXPECT_EQ(run.exit_code, 0) << run.output;
        // With exceptions turned off, output that is not JSON gives a discarded value instead of
        // throwing.
        return nlohmann::json::parse(run.output, nullptr, false);
    }

    static double probed_seconds(const fs::path& path) {
        return std::stod(probe(path)["format"]["duration"].get<std::string>());
    }

    // A method in spite of its prefix. The reference points into m_runtime, so it holds for as
    // long as the fixture does.
    Executor& m_blocking() { return m_runtime.blocking_executor(); }

    Runtime m_runtime{RuntimeOptions{.async_threads = 1, .blocking_threads = 2}};
    TempDir m_dir;
};

TEST_F(EffectsRun, RunFfmpegPassesTheArgumentsAndReportsTheEnd) {
    // The shell's printf repeats its format for each argument, so the bars show where one ends: "a
    // b" arrives whole. Only the two spaces at the very front are trimmed; those between arguments
    // stay.
    auto echoed = run_ffmpeg(script_ffmpeg(R"(printf '  %s|' "$@" >&2; printf out)"),
                             {"-nostdin", "a b", "-"});
    ASSERT_TRUE(echoed.has_value()) << echoed.error().display();
    EXPECT_TRUE(echoed->success);
    EXPECT_EQ(echoed->stderr_text, "-nostdin|  a b|  -|");  // trimmed; standard output dropped

    // A child that started and then failed is still a value, with success false and its words
    // kept. The error side is for a child that could not be started.
    auto failed = run_ffmpeg(script_ffmpeg("echo ' boom ' >&2; exit 3"), {});
    ASSERT_TRUE(failed.has_value());
    EXPECT_FALSE(failed->success);
    EXPECT_EQ(failed->stderr_text, "boom");

    auto killed = run_ffmpeg(script_ffmpeg("kill -KILL $$"), {});
    ASSERT_TRUE(killed.has_value());
    EXPECT_FALSE(killed->success);
}

TEST_F(EffectsRun, RunFfmpegKeepsTheLastBytesOfTheErrorOutputAsText) {
    // 20000 bytes of two-byte characters, then an invalid byte.
    auto long_run = run_ffmpeg(
        script_ffmpeg("i=0; while [ $i -lt 10000 ]; do printf 'é'; i=$((i+1)); done >&2; "
                      "printf '\\377' >&2"),
        {});
    ASSERT_TRUE(long_run.has_value());
    const std::string& text = long_run->stderr_text;
    // The cut can fall inside a two-byte é, and the invalid byte grows into a three-byte
    // replacement character, so the text may end up a few bytes short of the limit but not over
    // it. The loop has to print more than FFMPEG_STDERR_LIMIT bytes for any cut to happen.
    EXPECT_LE(text.size(), FFMPEG_STDERR_LIMIT);
    EXPECT_GE(text.size(), FFMPEG_STDERR_LIMIT - 3);
    EXPECT_TRUE(utf8::is_valid(text));
    EXPECT_THAT(text, StartsWith("é"));
    EXPECT_THAT(text, ::testing::EndsWith("é\xEF\xBF\xBD"));
}

// The first sidecar carries a reason instead of a path, so nothing is launched; the second has a
// path with no file behind it, and the message ends in the system's own words.
TEST_F(EffectsRun, RunFfmpegFailuresNameTheStage) {
    const std::vector<std::pair<FfmpegSidecar, std::string>> cases = {
        {{.program = std::unexpected<std::string>("no executable path"), .blocking = m_blocking()},
         "ffmpeg sidecar not found: no executable path"},
        {{.program = m_dir / "missing-ffmpeg", .blocking = m_blocking()},
         "failed to start ffmpeg: No such file or directory"},
    };
    for (const auto& [ffmpeg, message] : cases) {
        auto run = run_ffmpeg(ffmpeg, {"-nostdin"});
        ASSERT_FALSE(run.has_value()) << message;
        EXPECT_EQ(run.error().kind(), AppErrorKind::InternalError);
        EXPECT_EQ(run.error().message(), message);
    }
}

// ffmpeg's words for a disk with no room name a failed run as a full disk's,
// and fail the run even when ffmpeg ended it with 0; any other failure is an
// internal error alone. The texts are as before.
TEST_F(EffectsRun, AFailedRunNamesAFullDisk) {
    const struct {
        const char* said;
        int exit_code;
        bool full_disk;
    } cases[] = {
        {"Error writing trailer of out.wav: No space left on device", 1, true},
        {"Error writing trailer of out.wav: No space left on device", 0, true},
        {"out.wav: Disk quota exceeded", 1, true},
        {"out.wav: Invalid argument", 1, false},
    };
    for (const auto& c : cases) {
        // The words stand between single quotes in the script, so a case's text must not contain
        // an apostrophe.
        const std::string script =
            std::string("echo '") + c.said + "' >&2; exit " + std::to_string(c.exit_code);
        // With normalize off there is no measure pass, so the script's failure lands on the apply
        // pass, which the expected message names.
        const auto applied = apply_effects(context(script_ffmpeg(script)), wav("dry.wav"),
                                           m_dir / "out.wav", R"({"normalize":false})");
        ASSERT_FALSE(applied.has_value()) << c.said;
        EXPECT_EQ(applied.error().display(),
                  std::string("Internal error: effects apply pass failed. ") + c.said);
        EXPECT_EQ(applied.error().full_disk(), c.full_disk) << c.said;
    }
}

// ffmpeg ends a WAV it could not write for want of room with 0 and an empty
// file; the effects must not count that as done.
TEST_F(EffectsRun, TheRealFfmpegOnAFullDiskFailsAndSaysSo) {
    const auto disk = testing::SmallDisk::mount(1 << 20);
    if (!disk) GTEST_SKIP() << "this process may not mount a file system";
    const fs::path input = speech_like("dry.wav");
    // The input was made in m_dir beforehand and the measure pass writes no file, so the full disk
    // is first met when the apply pass writes its output.
    disk->fill();
    const auto applied =
        apply_effects(context(real_ffmpeg()), input, disk->path() / "wet.wav", "{}");
    ASSERT_FALSE(applied.has_value());
    EXPECT_TRUE(applied.error().full_disk()) << applied.error().display();
    EXPECT_THAT(applied.error().display(), HasSubstr("No space left on device"));
}

struct RealEffectsCase {
    const char* name;
    const char* fx_json;
    std::optional<double> expected_peak_db;  // nullopt: left as it came
    bool trimmed;
    friend void PrintTo(const RealEffectsCase& c, std::ostream* out) { *out << c.name; }
};

// Takes the fixture's helpers from EffectsRun and adds only GetParam. TestWithParam would bring in
// a second ::testing::Test base.
class RealEffects : public EffectsRun, public ::testing::WithParamInterface<RealEffectsCase> {};

TEST_P(RealEffects, WritesA44kMonoFileWithThePeakAtMinusOneDb) {
    const RealEffectsCase& c = GetParam();
    const fs::path input = speech_like("dry.wav");
    const fs::path output = m_dir / "wet.wav";
    // The output already exists with other content, so the run has to overwrite it rather than
    // stop or ask.
    write_file(output, "stale");
    auto applied = apply_effects(context(real_ffmpeg()), input, output, c.fx_json);
    ASSERT_TRUE(applied.has_value()) << applied.error().display();
    expect_narration_format(output);
    const std::optional<double> peak = peak_of(output);
    ASSERT_TRUE(peak.has_value());
    // Where the case names no peak, the input's own is the target, about -6 dB for this tone. The
    // argument of value_or is worked out in every case, so the input is measured each time.
    EXPECT_NEAR(*peak, c.expected_peak_db.value_or(*peak_of(input)), 0.5);
    // 750 ms at 44.1 kHz, 16-bit, are 66150 bytes of samples; trimming takes the leading
    // silence (the trailing one holds the reverb's tail), so more than 100 ms go.
    const std::uintmax_t untrimmed_bytes = 66150;
    if (c.trimmed) {
        // 8820 bytes are 100 ms: 0.1 × 44100 samples × 2 bytes. The file must therefore stay under
        // 57330 bytes, and under 0.65 s by ffprobe's reading.
        EXPECT_LT(fs::file_size(output), untrimmed_bytes - 8820);
        EXPECT_LT(probed_seconds(output), 0.65);
    } else {
        // 44 bytes are the plain WAV header. The tolerance of 200 bytes is 100 samples, a little
        // over 2 ms, which leaves room for rounding in the resampler.
        EXPECT_NEAR(static_cast<double>(fs::file_size(output)), untrimmed_bytes + 44, 200);
        EXPECT_NEAR(probed_seconds(output), 0.75, 0.01);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RealEffects,
    ::testing::Values(RealEffectsCase{"defaults_with_reverb", "{}", -1.0, true},
                      RealEffectsCase{"unreadable_settings", "{not json", -1.0, true},
                      RealEffectsCase{"cathedral_at_half_mix_and_faster",
                                      R"({"reverbPreset":"cathedral","reverbMix":50,"speed":1.5})",
                                      -1.0, true},
                      RealEffectsCase{"dry_and_unnormalised",
                                      R"({"reverbPreset":"none","presenceDb":0,"normalize":false,
                            "trimSilence":false})",
                                      std::nullopt, false}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(EffectsRun, TwoPassesOneAfterTheOtherTheGainFromTheFirst) {
    const fs::path calls = m_dir / "calls.txt";
    // Each run appends its arguments as one line and reports a peak of -7.5 dB, from which the
    // gain must be -1 + 7.5 = 6.5. The script writes no out.wav, and apply_effects is still
    // expected to succeed.
    const FfmpegSidecar fake =
        script_ffmpeg("printf '%s\\n' \"$*\" >> '" + calls.string() +
                      "'; echo '[Parsed_volumedetect_9 @ 0x0] max_volume: -7.5 dB' >&2");
    const fs::path input = wav("dry.wav");

    ASSERT_TRUE(apply_effects(context(fake), input, m_dir / "out.wav", "{}").has_value());
    const std::string both = read_file(calls);
    const std::size_t measure = both.find("volumedetect -f null -");
    const std::size_t apply = both.find("volume=6.5dB,afade");
    ASSERT_NE(measure, std::string::npos) << both;
    ASSERT_NE(apply, std::string::npos) << both;
    // The log is only appended to, so an earlier position in it means an earlier run.
    EXPECT_LT(measure, apply);
    EXPECT_THAT(both, HasSubstr("medium-room.wav -filter_complex [0:a]"));

    // Clears the first two runs from the log; otherwise their volumedetect would be found again
    // below.
    fs::remove(calls);
    ASSERT_TRUE(apply_effects(context(fake), input, m_dir / "out.wav", R"({"normalize":false})"));
    const std::string single = read_file(calls);
    EXPECT_EQ(single.find("volumedetect"), std::string::npos) << single;
    EXPECT_EQ(single.find("volume="), single.find("volume=0.88"));  // the mix's, no gain
}

TEST_F(EffectsRun, AMissingImpulseResponseWarnsOnceAndProcessesDry) {
    // Made before the run so that the warning is caught, and limited to one log target so that
    // other messages stay out of the text.
    testing::CapturedLog log("off,studio_lib::audio::ffmpeg=warn");
    EffectsContext without_files = context(real_ffmpeg());
    without_files.impulse_responses.dev_dir = m_dir / "no-resources";
    const fs::path output = m_dir / "out.wav";
    ASSERT_TRUE(
        apply_effects(without_files, wav("dry.wav"), output, R"({"reverbPreset":"plate"})"));
    expect_narration_format(output);
    const std::string text = log.text();
    const std::string warning =
        "reverb IR for preset 'plate' not found; applying effects without reverb";
    EXPECT_THAT(text, HasSubstr(warning));
    // The first and last occurrence coincide, so there is exactly one; the check above rules out
    // that both searches found nothing. One warning has to cover both passes.
    EXPECT_EQ(text.find(warning), text.rfind(warning));
}

TEST_F(EffectsRun, EachFailedPassSaysWhichAndCarriesFfmpegsWords) {
    const fs::path not_audio = m_dir / "notes.wav";
    write_file(not_audio, "these are not samples");
    // With default settings the measure pass meets the bad input first; with normalize off the
    // apply pass is the first to read it. The file is the same, so the prefix alone tells them
    // apart.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"{}", "effects measure pass failed. "},
        {R"({"normalize":false})", "effects apply pass failed. "},
    };
    for (const auto& [fx_json, prefix] : cases) {
        auto applied = apply_effects(context(real_ffmpeg()), not_audio, m_dir / "out.wav", fx_json);
        ASSERT_FALSE(applied.has_value()) << fx_json;
        EXPECT_EQ(applied.error().kind(), AppErrorKind::InternalError);
        EXPECT_THAT(applied.error().message(), StartsWith(prefix));
        EXPECT_THAT(applied.error().message(), HasSubstr("notes.wav"));
    }
    // A child that cannot be started is reported in run_ffmpeg's own words, without the name of a
    // pass in front.
    auto unstartable =
        apply_effects(context({.program = m_dir / "missing-ffmpeg", .blocking = m_blocking()}),
                      wav("dry.wav"), m_dir / "out.wav", "{}");
    ASSERT_FALSE(unstartable.has_value());
    EXPECT_THAT(unstartable.error().message(), StartsWith("failed to start ffmpeg: "));
}

TEST_F(EffectsRun, NormalizeCopiesTheNarrationFormatAndConvertsAnythingElse) {
    const FfmpegSidecar absent{.program = m_dir / "missing-ffmpeg", .blocking = m_blocking()};
    const fs::path ready = wav("ready.wav", {.sample_rate = 44100});
    const fs::path copied = m_dir / "copied.wav";
    write_file(copied, "stale");
    // No ffmpeg could start, so a success means no child was started.
    ASSERT_TRUE(normalize_wav_44k(absent, ready, copied).has_value());
    EXPECT_EQ(read_file(copied), read_file(ready));

    // The same missing ffmpeg now gives a start failure, which shows that a rate of 24000 leaves
    // the copying path and asks for a conversion.
    const fs::path slow = wav("slow.wav", {.sample_rate = 24000});
    auto attempted = normalize_wav_44k(absent, slow, m_dir / "x.wav");
    ASSERT_FALSE(attempted.has_value());
    EXPECT_THAT(attempted.error().message(), StartsWith("failed to start ffmpeg: "));

    const fs::path converted = m_dir / "converted.wav";
    ASSERT_TRUE(normalize_wav_44k(real_ffmpeg(), slow, converted).has_value());
    expect_narration_format(converted);
}

TEST_F(EffectsRun, TheConversionAsksForMonoSixteenBitAt44k) {
    const fs::path calls = m_dir / "calls.txt";
    // A bar after each argument keeps their borders visible in the file, even if a path held
    // spaces. The script converts nothing, and success is still expected, since only the request
    // is under test.
    const FfmpegSidecar fake = script_ffmpeg("printf '%s|' \"$@\" > '" + calls.string() + "'");
    const fs::path slow = wav("slow.wav", {.sample_rate = 24000});
    ASSERT_TRUE(normalize_wav_44k(fake, slow, m_dir / "out.wav").has_value());
    EXPECT_EQ(
        read_file(calls),
        "-nostdin|-y|-protocol_whitelist|file|-i|file:" + slow.string() +
            "|-af|aresample=44100,aformat=channel_layouts=mono|-c:a|pcm_s16le|-ar|44100|-ac|1|"
            "file:" +
            (m_dir / "out.wav").string() + "|");
}

TEST_F(EffectsRun, NormalizeFailures) {
    // A file without a readable WAV header is not refused up front but handed to ffmpeg, so the
    // failure is that of the conversion.
    const fs::path not_audio = m_dir / "notes.wav";
    write_file(not_audio, "these are not samples");
    auto resampled = normalize_wav_44k(real_ffmpeg(), not_audio, m_dir / "out.wav");
    ASSERT_FALSE(resampled.has_value());
    EXPECT_EQ(resampled.error().kind(), AppErrorKind::InternalError);
    EXPECT_THAT(resampled.error().message(), StartsWith("resample failed. "));

    // This input already has the right format and takes the copying path, where the missing folder
    // makes it an IoError instead of the InternalError above.
    auto copy = normalize_wav_44k(real_ffmpeg(), wav("ready.wav", {.sample_rate = 44100}),
                                  m_dir / "no-folder" / "out.wav");
    ASSERT_FALSE(copy.has_value());
    EXPECT_EQ(copy.error().kind(), AppErrorKind::IoError);
}

TEST_F(EffectsRun, TheCommandAlwaysLeavesAnOutputFile) {
    testing::CapturedLog log("off,tts=warn");
    const fs::path input = wav("dry.wav");
    const fs::path output = m_dir / "out.wav";
    ASSERT_TRUE(apply_audio_effects(context(real_ffmpeg()), input.string(), output.string(), "{}"));
    expect_narration_format(output);

    // Effects that fail: the raw input is copied through, with a warning.
    const fs::path not_audio = m_dir / "notes.wav";
    write_file(not_audio, "these are not samples");
    // The command reports success although the effects failed. The output still holds the
    // narration from the first call, so finding the raw bytes there shows that the copy replaced
    // it.
    ASSERT_TRUE(
        apply_audio_effects(context(real_ffmpeg()), not_audio.string(), output.string(), "{}"));
    EXPECT_EQ(read_file(output), "these are not samples");
    EXPECT_THAT(log.text(), HasSubstr("apply_audio_effects: effects failed, copying raw audio "
                                      "error=Internal error: effects measure pass failed."));

    // Both cases write into a folder that does not exist. The missing input is still reported as
    // such, so it is checked before the output is touched; with the unreadable input the effects
    // fail first and then the fallback copy fails too, which leaves nothing to hand back but an
    // error.
    const std::vector<std::pair<std::string, std::string>> refusals = {
        {(m_dir / "missing.wav").string(),
         "Input file not found: " + (m_dir / "missing.wav").string()},
        {not_audio.string(), "failed to copy raw audio: No such file or directory (os error 2)"},
    };
    for (const auto& [in, message] : refusals) {
        auto refused = apply_audio_effects(context(real_ffmpeg()), in,
                                           (m_dir / "no-folder" / "out.wav").string(), "{}");
        ASSERT_FALSE(refused.has_value()) << in;
        EXPECT_EQ(refused.error(), message);
    }
}

}  // namespace
}  // namespace tolvane::audio
