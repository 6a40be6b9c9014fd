// The effects' settings, filter graphs, argument lists and peak reading as
// tables: what ffmpeg is asked to do for each combination of settings.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "audio/effects_args.hpp"
#include "audio/effects_config.hpp"
#include "audio/effects_filter.hpp"
#include "audio/loudness.hpp"

namespace tolvane::audio {
namespace {

// Pins the exact text handed to ffmpeg and the numbers read back from it, without starting ffmpeg.
// Settings text is parsed into an EffectsConfig, the config becomes a filter graph, and the graph
// goes into the argument lists of a measure pass and an apply pass; the last table turns the
// measure pass's error output into a peak and a gain. The constants here are joined to spell the
// expected graphs, so a change to one filter is made once and reaches the tables that use it.
const std::string HEAD = "aresample=44100,aformat=sample_fmts=fltp:channel_layouts=mono";
const std::string HIGHPASS = "highpass=f=80:poles=2";
const std::string EQ3 = "equalizer=f=4000:width_type=o:width=1:g=3";
// With start_periods=1 silenceremove cuts only leading silence, so the clip is reversed, cut again
// and turned back to lose its trailing silence too. Dropping one areverse would leave the sound
// backwards.
const std::string TRIM =
    "silenceremove=start_periods=1:start_threshold=-40dB:start_silence=0.002,areverse,"
    "silenceremove=start_periods=1:start_threshold=-40dB:start_silence=0.002,areverse";
// The fade-out is a fade-in on the reversed clip, which needs no knowledge of the clip's length:
// 30 ms at the start, 80 ms at the end.
const std::string FADES =
    "afade=t=in:st=0:d=0.030:curve=hsin,areverse,afade=t=in:st=0:d=0.080:curve=hsin,areverse";

// One copy of the signal stays dry, the other is convolved with the second input, [1:a], and amix
// sums them without rescaling because of normalize=0. The text begins and ends with a comma, so
// callers put it straight between two filters without adding their own.
std::string wet_mix(const std::string& dry, const std::string& wet) {
    return ",asplit=2[dry][pre];[pre][1:a]afir=gtype=gn[rev];[dry]volume=" + dry +
           "[d];[rev]volume=" + wet + "[w];[d][w]amix=inputs=2:normalize=0,";
}

// The name becomes part of the test's name, so it has to be unique and hold only letters, digits
// and underscores. GoogleTest finds PrintTo by itself and shows a case by that name.
struct ConfigCase {
    const char* name;
    const char* fx_json;
    EffectsConfig expected;
    friend void PrintTo(const ConfigCase& c, std::ostream* out) { *out << c.name; }
};

class ParseEffectsConfig : public ::testing::TestWithParam<ConfigCase> {};

TEST_P(ParseEffectsConfig, ReadsTheObjectOrFallsBackToTheDefaults) {
    const EffectsConfig got = parse_effects_config(GetParam().fx_json);
    const EffectsConfig& want = GetParam().expected;
    EXPECT_EQ(got.reverb_preset, want.reverb_preset);
    EXPECT_EQ(got.reverb_mix, want.reverb_mix);
    EXPECT_EQ(got.presence_db, want.presence_db);
    EXPECT_EQ(got.normalize, want.normalize);
    EXPECT_EQ(got.trim_silence, want.trim_silence);
    EXPECT_EQ(got.speed, want.speed);
}

// An empty object gives a config with nothing set, while text that is not one well-formed object
// gives EffectsConfig::defaults(). One bad part discards the whole text: in the case with a
// trailing x, the readable speed of 1.5 is not kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseEffectsConfig,
    ::testing::Values(
        ConfigCase{"every_key",
                   R"({"reverbPreset":"plate","reverbMix":30,"presenceDb":1.5,"normalize":false,
                       "trimSilence":false,"speed":1.25})",
                   {"plate", 30.0, 1.5, false, false, 1.25}},
        ConfigCase{"empty_object_keeps_everything_absent", "{}", {}},
        ConfigCase{"null_is_absent_and_unknown_keys_are_ignored",
                   R"( {"reverbPreset":null,"speed":null,"colour":"red"} )",
                   {}},
        ConfigCase{"empty_text", "", EffectsConfig::defaults()},
        ConfigCase{"not_json", "reverb please", EffectsConfig::defaults()},
        ConfigCase{"wrong_type", R"({"reverbMix":"12"})", EffectsConfig::defaults()},
        ConfigCase{"repeated_key", R"({"speed":1.5,"speed":2})", EffectsConfig::defaults()},
        ConfigCase{"text_after_the_object", R"({"speed":1.5} x)", EffectsConfig::defaults()},
        // The codec reads a record from an array of its members; here only an object counts.
        ConfigCase{"array", R"(["none"])", EffectsConfig::defaults()}),
    [](const auto& test) { return std::string(test.param.name); });

struct GraphCase {
    const char* name;
    const char* fx_json;
    // The graph follows this argument, not the preset: several Dry cases name no reverbPreset and
    // still expect no convolution, while {} with Convolved expects one.
    Reverb reverb;
    std::optional<double> gain_db;
    std::string expected;
    friend void PrintTo(const GraphCase& c, std::ostream* out) { *out << c.name; }
};

class EffectsGraph : public ::testing::TestWithParam<GraphCase> {};

TEST_P(EffectsGraph, BuildsTheApplyGraph) {
    const GraphCase& c = GetParam();
    EXPECT_EQ(
        build_effects_filter(parse_effects_config(c.fx_json), c.reverb, apply_tail(c.gain_db)),
        c.expected);
}

// A stage that is off leaves nothing in the graph. The highpass stays while either presence or
// reverb is on, so presenceDb 0 keeps it with Convolved and loses it with Dry. A presence of
// exactly 0.1 is still off, and speeds of 3 and 0.25 are held to 2 and 0.5. The mix is a
// percentage, 12 when absent: the wet volume is 0.12 and the dry one 1 - 0.12 = 0.88, so 150 gives
// 1.5 and -0.5.
INSTANTIATE_TEST_SUITE_P(
    Cases, EffectsGraph,
    ::testing::Values(
        GraphCase{"defaults_with_reverb_and_gain", "{}", Reverb::Convolved, 6.5,
                  "[0:a]" + HEAD + "," + HIGHPASS + "," + EQ3 + wet_mix("0.88", "0.12") + TRIM +
                      ",volume=6.5dB," + FADES},
        GraphCase{"unreadable_text_sounds_like_defaults", "not json", Reverb::Convolved, 6.5,
                  "[0:a]" + HEAD + "," + HIGHPASS + "," + EQ3 + wet_mix("0.88", "0.12") + TRIM +
                      ",volume=6.5dB," + FADES},
        GraphCase{"everything_off",
                  R"({"reverbPreset":"none","presenceDb":0,"normalize":false,"trimSilence":false})",
                  Reverb::Dry, std::nullopt, HEAD + "," + FADES},
        GraphCase{"presence_off_with_reverb_keeps_the_highpass", R"({"presenceDb":0})",
                  Reverb::Convolved, std::nullopt,
                  "[0:a]" + HEAD + "," + HIGHPASS + wet_mix("0.88", "0.12") + TRIM + "," + FADES},
        GraphCase{"presence_at_the_threshold_is_off", R"({"presenceDb":0.1,"trimSilence":false})",
                  Reverb::Dry, std::nullopt, HEAD + "," + FADES},
        GraphCase{"presence_given", R"({"presenceDb":6.25,"trimSilence":false})", Reverb::Dry,
                  std::nullopt,
                  HEAD + "," + HIGHPASS + ",equalizer=f=4000:width_type=o:width=1:g=6.25," + FADES},
        GraphCase{"half_mix", R"({"reverbMix":50,"trimSilence":false})", Reverb::Convolved,
                  std::nullopt,
                  "[0:a]" + HEAD + "," + HIGHPASS + "," + EQ3 + wet_mix("0.5", "0.5") + FADES},
        // The mix is used as given, without clamping.
        GraphCase{"mix_above_hundred", R"({"reverbMix":150,"trimSilence":false})",
                  Reverb::Convolved, std::nullopt,
                  "[0:a]" + HEAD + "," + HIGHPASS + "," + EQ3 + wet_mix("-0.5", "1.5") + FADES},
        GraphCase{"speed_near_one_adds_no_tempo", R"({"speed":1.005,"trimSilence":false})",
                  Reverb::Dry, std::nullopt, HEAD + "," + HIGHPASS + "," + EQ3 + "," + FADES},
        GraphCase{"speed_clamped_high", R"({"speed":3,"trimSilence":false})", Reverb::Dry,
                  std::nullopt, HEAD + "," + HIGHPASS + "," + EQ3 + ",atempo=2," + FADES},
        GraphCase{"speed_clamped_low", R"({"speed":0.25})", Reverb::Dry, std::nullopt,
                  HEAD + "," + HIGHPASS + "," + EQ3 + ",atempo=0.5," + TRIM + "," + FADES},
        GraphCase{"negative_gain", R"({"trimSilence":false})", Reverb::Dry, -0.6,
                  HEAD + "," + HIGHPASS + "," + EQ3 + ",volume=-0.6dB," + FADES}),
    [](const auto& test) { return std::string(test.param.name); });

// Up to its tail this is the apply graph, so the peak is read after trimming but before gain and
// fades. The plain test does not clash with the parameterized suite of the same name, which is
// registered as Cases/EffectsGraph.
TEST(EffectsGraph, TheMeasurePassEndsInThePeakReport) {
    EXPECT_EQ(build_effects_filter(parse_effects_config("{}"), Reverb::Dry, MEASURE_TAIL),
              HEAD + "," + HIGHPASS + "," + EQ3 + "," + TRIM + ",volumedetect");
}

// The value after rounding to four decimals decides the form: 2.00001 reads as 2, and 1e-7 as 0
// rather than with an exponent.
TEST(FilterNumber, WholeNumbersAsIntegersOthersWithFourDecimalsAtMost) {
    const std::vector<std::pair<double, std::string>> cases = {
        {3.0, "3"},           {-1.0, "-1"},   {0.0, "0"},     {0.12, "0.12"},
        {1.0 - 0.12, "0.88"}, {6.5, "6.5"},   {1.25, "1.25"}, {-0.6, "-0.6"},
        {0.123456, "0.1235"}, {2.00001, "2"}, {1e-7, "0"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(format_filter_number(value), text) << value;
}

struct ArgsCase {
    const char* name;
    // Decides the second input and also the option carrying the graph: -af takes a graph with a
    // single input, so the two-input reverb graph needs -filter_complex.
    bool with_impulse_response;
    std::optional<double> gain_db;
    std::vector<std::string> measure;
    std::vector<std::string> apply;
    friend void PrintTo(const ArgsCase& c, std::ostream* out) { *out << c.name; }
};

class EffectsArgs : public ::testing::TestWithParam<ArgsCase> {};

// Both passes share this text and differ only in the tail. Initialization within a file runs top
// to bottom, so these two must stay below the constants they join.
const std::string DRY_GRAPH = HEAD + "," + HIGHPASS + "," + EQ3 + "," + TRIM;
const std::string WET_GRAPH =
    "[0:a]" + HEAD + "," + HIGHPASS + "," + EQ3 + wet_mix("0.88", "0.12") + TRIM;

// The settings stay at {} so that only the impulse response and the gain vary. ffmpeg applies
// options to the next input only, hence the whitelist before each -i. The measure pass needs no -y
// because its null output leaves no file.
TEST_P(EffectsArgs, ListsThePassesArgumentsInOrder) {
    const ArgsCase& c = GetParam();
    const EffectsConfig config = parse_effects_config("{}");
    const std::optional<std::filesystem::path> ir =
        c.with_impulse_response ? std::optional<std::filesystem::path>("/res/medium-room.wav")
                                : std::nullopt;
    EXPECT_EQ(build_measure_args(config, "/in/dry speech.wav", ir), c.measure);
    EXPECT_EQ(build_apply_args(config, "/in/dry speech.wav", ir, c.gain_db, "/out/-x.wav"),
              c.apply);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EffectsArgs,
    ::testing::Values(
        ArgsCase{"dry",
                 false,
                 std::nullopt,
                 {"-nostdin", "-protocol_whitelist", "file", "-i", "file:/in/dry speech.wav", "-af",
                  DRY_GRAPH + ",volumedetect", "-f", "null", "-"},
                 {"-nostdin", "-y", "-protocol_whitelist", "file", "-i", "file:/in/dry speech.wav",
                  "-af", DRY_GRAPH + "," + FADES, "-ar", "44100", "-ac", "1", "-c:a", "pcm_s16le",
                  "file:/out/-x.wav"}},
        ArgsCase{"with_impulse_response",
                 true,
                 6.5,
                 {"-nostdin", "-protocol_whitelist", "file", "-i", "file:/in/dry speech.wav",
                  "-protocol_whitelist", "file", "-i", "file:/res/medium-room.wav",
                  "-filter_complex", WET_GRAPH + ",volumedetect", "-f", "null", "-"},
                 {"-nostdin", "-y", "-protocol_whitelist", "file", "-i", "file:/in/dry speech.wav",
                  "-protocol_whitelist", "file", "-i", "file:/res/medium-room.wav",
                  "-filter_complex", WET_GRAPH + ",volume=6.5dB," + FADES, "-ar", "44100", "-ac",
                  "1", "-c:a", "pcm_s16le", "file:/out/-x.wav"}}),
    [](const auto& test) { return std::string(test.param.name); });

// ffmpeg would take a bare http:x.wav for a URL; the file: prefix and the absolute path make it a
// file in the working directory.
TEST(EffectsArgs, RelativePathsAreMadeAbsolute) {
    const auto args = build_measure_args(parse_effects_config("{}"), "http:x.wav", std::nullopt);
    const auto input = std::ranges::find(args, "-i");
    ASSERT_NE(input, args.end());
    ASSERT_NE(input + 1, args.end());
    EXPECT_EQ(input[1], "file:" + (std::filesystem::current_path() / "http:x.wav").string());
}

struct PeakCase {
    const char* name;
    const char* stderr_text;
    std::optional<double> max_volume;
    std::optional<double> gain_db;
    friend void PrintTo(const PeakCase& c, std::ostream* out) { *out << c.name; }
};

class PeakReport : public ::testing::TestWithParam<PeakCase> {};

// The gain is -1 - peak: a peak of -7.5 dB gives 6.5, and one of 2 dB gives -3.
TEST_P(PeakReport, ReadsThePeakAndTheGainToMinusOneDb) {
    const PeakCase& c = GetParam();
    const std::optional<double> peak = parse_max_volume(c.stderr_text);
    EXPECT_EQ(peak, c.max_volume);
    const std::optional<double> gain = normalization_gain(peak);
    // Has to end the test on a mismatch, since the branch below dereferences both optionals after
    // testing only one.
    ASSERT_EQ(gain.has_value(), c.gain_db.has_value());
    if (gain) {
        EXPECT_NEAR(*gain, *c.gain_db, 1e-9);
    }
}

// A peak of -91.0 dB is read but gives no gain, where the formula alone would ask for 90 dB on
// silence. The first max_volume line settles the result, so its unreadable x is not replaced by
// the -3.0 below it, and the number must be a word apart from its unit.
INSTANTIATE_TEST_SUITE_P(
    Cases, PeakReport,
    ::testing::Values(PeakCase{"quiet_peak_is_raised",
                               "[Parsed_volumedetect_0 @ 0x1] mean_volume: -20.1 dB\r\n"
                               "[Parsed_volumedetect_0 @ 0x1] max_volume: -7.5 dB\r\n",
                               -7.5, 6.5},
                      PeakCase{"loud_peak_is_lowered", "max_volume: -0.4 dB", -0.4, -0.6},
                      PeakCase{"peak_above_full_scale", "max_volume: 2 dB", 2.0, -3.0},
                      PeakCase{"silence", "max_volume: -91.0 dB", -91.0, std::nullopt},
                      PeakCase{"first_line_decides", "max_volume: x dB\nmax_volume: -3.0 dB",
                               std::nullopt, std::nullopt},
                      PeakCase{"no_word", "max_volume:   ", std::nullopt, std::nullopt},
                      PeakCase{"number_with_a_unit_attached", "max_volume: -3.0dB", std::nullopt,
                               std::nullopt},
                      PeakCase{"no_report", "Press [q] to stop", std::nullopt, std::nullopt}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace tolvane::audio
