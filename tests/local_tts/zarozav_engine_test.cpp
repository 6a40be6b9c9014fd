#include "local_tts/zarozav_engine.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>

#include "local_tts/voice_table.hpp"
#include "numbered_voices.hpp"
#include "support/temp_dir.hpp"
#include "support/test_generators.hpp"
#include "zarozav_folders.hpp"

namespace tolvane::local_tts {
namespace {

using ::testing::ContainsRegex;
using ::testing::ElementsAreArray;
using testing::EMMA;
using ::testing::HasSubstr;
using testing::HEART;
using testing::numbered_style;
using testing::PERIOD_ID;
using testing::SPACE_ID;
using ::testing::StartsWith;

// What the stand-in model echoes: the ids, the style and the speed.
struct Echo {
    // The model returns floats, so the ids come back as floats too; the values up to 999 used here
    // convert exactly.
    std::vector<float> ids;
    std::vector<float> style;
    float speed = 0.0F;
};

// Cuts the samples into id_count ids, STYLE_LENGTH style values and one speed. The samples must
// hold at least id_count + STYLE_LENGTH + 1 values, as the last one is read through style_end; the
// caller asserts the size first.
Echo read_echo(const TtsSamples& samples, std::size_t id_count) {
    const auto ids_end = samples.begin() + static_cast<std::ptrdiff_t>(id_count);
    const auto style_end = ids_end + static_cast<std::ptrdiff_t>(STYLE_LENGTH);
    return {{samples.begin(), ids_end}, {ids_end, style_end}, *style_end};
}

// Synthesis derives from this fixture, so the set-up and tear-down run once for each of the two
// suites, on the same static members.
class ZarozavEngineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        testing::use_test_onnx_runtime();
        s_dir = new testing::TempDir;
        s_folders = testing::make_zarozav_folders(s_dir->path());
        // s_load_lines is never cleared, so it gathers the output of every suite's load in this
        // process; the test that reads it looks for substrings only.
        auto engine = ZarozavEngine::load(s_folders.resources, s_folders.model, s_load_lines);
        // A failed assertion leaves this function before s_engine is assigned.
        ASSERT_TRUE(engine) << engine.error();
        s_engine = new ZarozavEngine(std::move(*engine));
    }
    static void TearDownTestSuite() {
        // The engine goes before the directory that holds the files it was loaded from.
        delete s_engine;
        delete s_dir;
    }

    static inline testing::TempDir* s_dir = nullptr;
    static inline testing::ZarozavFolders s_folders;
    static inline std::ostringstream s_load_lines;
    static inline ZarozavEngine* s_engine = nullptr;
};

// One synthesis with af_heart as the main voice. The ids are those the model must receive,
// including the zero at each end, while style_row counts without these zeros.
struct SynthesisCase {
    std::string name;
    std::string text;
    // A view is enough because the cases pass string literals, which live as long as the program.
    std::optional<std::string_view> mix_voice;
    float mix_ratio;
    float speed;
    std::vector<std::int64_t> ids;
    std::size_t style_row;
    float weight_of_emma;  // 0: af_heart alone

    friend void PrintTo(const SynthesisCase& example, std::ostream* out) { *out << example.name; }
};

// Adds the zero that the engine puts before and after the phoneme ids: {1} becomes {0, 1, 0}, and
// an empty list becomes {0, 0}.
std::vector<std::int64_t> padded(std::vector<std::int64_t> ids) {
    ids.insert(ids.begin(), 0);
    ids.push_back(0);
    return ids;
}

class Synthesis : public ZarozavEngineTest, public ::testing::WithParamInterface<SynthesisCase> {};

TEST_P(Synthesis, RunsTheModelOnTheTextsIdsWithTheStyleOfItsPhonemeCount) {
    const SynthesisCase& example = GetParam();
    const auto samples = s_engine->synthesize(example.text, "af_heart", example.mix_ratio,
                                              example.speed, example.mix_voice);

    ASSERT_TRUE(samples) << samples.error();
    // Guards read_echo, which does not check the length itself. For the text "one" the ids are {0,
    // 1, 0}, so STYLE_LENGTH + 4 samples are due.
    ASSERT_EQ(samples->size(), example.ids.size() + STYLE_LENGTH + 1);
    const Echo echo = read_echo(*samples, example.ids.size());
    EXPECT_THAT(echo.ids,
                ElementsAreArray(std::vector<float>(example.ids.begin(), example.ids.end())));
    // The first, one middle and the last column are enough to show a row that is shifted or cut
    // short.
    for (const std::size_t column : {std::size_t{0}, std::size_t{77}, STYLE_LENGTH - 1}) {
        const float heart = numbered_style(HEART, example.style_row, column);
        const float emma = numbered_style(EMMA, example.style_row, column);
        // With a weight of 0.25 the expected value is a quarter of bf_emma plus three quarters of
        // af_heart; with 0 it is af_heart alone.
        EXPECT_FLOAT_EQ(echo.style[column],
                        emma * example.weight_of_emma + heart * (1.0F - example.weight_of_emma))
            << column;
    }
    EXPECT_EQ(echo.speed, example.speed);
}

// In the first case the asterisks yield no ids, and the five that remain select row 5. "long"
// gives 600 phonemes, cut to 510, or 512 ids with both zeros, and its row stops at 509. The last
// two cases show that a mix voice at ratio 0, or a ratio without a mix voice, leaves af_heart
// unblended.
INSTANTIATE_TEST_SUITE_P(
    Texts, Synthesis,
    ::testing::Values(SynthesisCase{"words_and_punctuation", "One **two**.", std::nullopt, 0.0F,
                                    1.0F, padded({1, SPACE_ID, 2, 2, PERIOD_ID}), 5, 0.0F},
                      SynthesisCase{"numbers_spelled_out", "3", std::nullopt, 0.0F, 1.5F,
                                    padded({3, 3, 3}), 3, 0.0F},
                      SynthesisCase{"empty_text", "", std::nullopt, 0.0F, 1.0F, padded({}), 0,
                                    0.0F},
                      SynthesisCase{"ids_capped_at_510", "long", std::nullopt, 0.0F, 1.0F,
                                    padded(std::vector<std::int64_t>(510, 4)), 509, 0.0F},
                      SynthesisCase{"blended_with_a_mix_voice", "one", "bf_emma", 0.25F, 0.8F,
                                    padded({1}), 1, 0.25F},
                      SynthesisCase{"mix_voice_with_ratio_zero", "one", "bf_emma", 0.0F, 1.0F,
                                    padded({1}), 1, 0.0F},
                      SynthesisCase{"ratio_without_mix_voice", "one", std::nullopt, 0.7F, 1.0F,
                                    padded({1}), 1, 0.0F}),
    [](const auto& test) { return test.param.name; });

TEST_F(ZarozavEngineTest, VoiceStyleIsTheVoicesRowForTheCount) {
    // A count of 600 lies past the last row, so row 509 is returned instead of an error.
    const auto style = s_engine->voice_style("bf_emma", 600);
    ASSERT_TRUE(style) << style.error();
    EXPECT_EQ(style->front(), numbered_style(EMMA, 509, 0));
    EXPECT_EQ(s_engine->voice_style("af_nobody", 3).error(), "voice not found: af_nobody");
}

TEST_F(ZarozavEngineTest, SynthesisFailuresNameTheirCause) {
    EXPECT_EQ(s_engine->synthesize("one", "af_nobody", 0.0F, 1.0F, std::nullopt).error(),
              "voice not found: af_nobody");
    // The main voice exists here, so the error must name the mix voice.
    EXPECT_EQ(s_engine->synthesize("one", "af_heart", 0.5F, 1.0F, "bf_nobody").error(),
              "voice not found: bf_nobody");
    // "bad" becomes the phoneme x with id 999, which the model's table does not hold, so this
    // failure arises inside the run and not in the voice lookup.
    const auto failed_run = s_engine->synthesize("one bad", "af_heart", 0.0F, 1.0F, std::nullopt);
    ASSERT_FALSE(failed_run);
    EXPECT_THAT(failed_run.error(), StartsWith("ONNX inference error: "));
    EXPECT_THAT(failed_run.error(), HasSubstr("idx=999"));
    // The engine is unchanged by a failed synthesis.
    EXPECT_TRUE(s_engine->synthesize("one", "af_heart", 0.0F, 1.0F, std::nullopt));
}

TEST_F(ZarozavEngineTest, TheLoadReportsItsSteps) {
    const std::string lines = s_load_lines.str();
    const std::string resources = s_folders.resources.string();
    const std::string model = s_folders.model.string();
    EXPECT_THAT(lines, HasSubstr("[local_tts] load: resource_dir=" + resources +
                                 ", data_dir=" + model + "\n"));
    EXPECT_THAT(lines, HasSubstr("[local_tts] loading lexicon from " + resources +
                                 "/tolvane_lexicon.json\n"));
    // The thread count follows the machine's CPUs and may be 2, 3 or 4, hence a regex here and
    // plain substrings for the other lines.
    EXPECT_THAT(lines, ContainsRegex("\\[local_tts\\] loaded ONNX model \\([234] threads\\): " +
                                     model + "/zarozav-v1.0-q8.onnx\n"));
    EXPECT_THAT(lines, HasSubstr("[local_tts] loaded 2 voices\n"));
}

}  // namespace
}  // namespace tolvane::local_tts
