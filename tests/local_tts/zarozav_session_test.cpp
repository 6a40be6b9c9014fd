/*
 * Tests ZarozavSession on small generated ONNX models: how the id input is named, what a run
 * returns, and how load and run failures read. The fixture writes each model to a temporary
 * directory with options that change one trait, such as the input name or the output type. A last
 * group checks intra_op_threads, which needs no model.
 */
#include "local_tts/zarozav_session.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "support/temp_dir.hpp"
#include "support/test_generators.hpp"

namespace tolvane::local_tts {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

class ZarozavSessionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::use_test_onnx_runtime(); }

    // Each call writes a new file, model0.onnx, model1.onnx and so on, so a test can load several
    // models without one overwriting another. Directory and counter start afresh with each test.
    std::filesystem::path model(const std::vector<std::string>& options = {}) {
        const auto path = m_dir / ("model" + std::to_string(m_models++) + ".onnx");
        std::vector<std::string> arguments{path.string()};
        arguments.insert(arguments.end(), options.begin(), options.end());
        testing::run_generator("make_tiny_zarozav.py", arguments);
        return path;
    }

    // Gives 0.5, 1.5 up to 255.5. The values all differ, so a reordered style shows, and floats
    // hold them exactly, so they can be compared with plain equality.
    static std::vector<float> style() {
        std::vector<float> style(256);
        std::iota(style.begin(), style.end(), 0.5F);
        return style;
    }

    testing::TempDir m_dir;
    int m_models = 0;
};

struct InputCase {
    std::string declared;

    friend void PrintTo(const InputCase& example, std::ostream* out) { *out << example.declared; }
};

class IdsInput : public ZarozavSessionTest, public ::testing::WithParamInterface<InputCase> {};

TEST_P(IdsInput, TheIdsGoUnderTheNameTheGraphDeclaresAndTheFirstOutputComesBack) {
    const auto session = ZarozavSession::load(model({"--ids-input", GetParam().declared}), 2);
    ASSERT_TRUE(session) << session.error();
    // The session reports the declared name, so the ids were matched to the graph's input when the
    // model was loaded.
    EXPECT_EQ(session->ids_input(), GetParam().declared);

    // 511 is the highest id the model's table takes; 512 makes the run fail in a later test.
    std::vector<std::int64_t> ids{0, 5, 7, 511, 0};
    std::vector<float> style_row = style();
    const auto samples = session->run(ids, style_row, 1.25F);

    ASSERT_TRUE(samples) << samples.error();
    // The echo is the ids, then the style, then the speed: 5 + 256 + 1 = 262 values, in that
    // order.
    std::vector<float> expected{0.0F, 5.0F, 7.0F, 511.0F, 0.0F};
    expected.insert(expected.end(), style_row.begin(), style_row.end());
    expected.push_back(1.25F);
    EXPECT_EQ(*samples, expected);
}

INSTANTIATE_TEST_SUITE_P(Names, IdsInput,
                         ::testing::Values(InputCase{"input_ids"}, InputCase{"tokens"}),
                         [](const auto& test) { return test.param.declared; });

// The model store's engine speaks noise at about a speaking rate: 1800 samples
// (75 ms at 24 kHz) per id, far above a -40 dB silence trim.
TEST_F(ZarozavSessionTest, SpeechModelSpeaksNoiseWhoseLengthFollowsTheIds) {
    const auto session = ZarozavSession::load(model({"--speech"}), 2);
    ASSERT_TRUE(session) << session.error();
    std::vector<float> style_row = style();
    for (const std::size_t count : {std::size_t{4}, std::size_t{40}}) {
        std::vector<std::int64_t> ids(count, 7);
        const auto samples = session->run(ids, style_row, 1.0F);
        ASSERT_TRUE(samples) << samples.error();
        // 4 ids must give 7200 samples and 40 ids 72000.
        ASSERT_EQ(samples->size(), count * 1800);
        double energy = 0;
        for (const float sample : *samples) {
            ASSERT_LE(std::abs(sample), 1.0F);
            energy += static_cast<double>(sample) * sample;
        }
        // This is the mean square in decibels relative to full scale 1.0. The bound of -20 dB
        // means a mean square above 0.01, or an RMS above 0.1.
        const double rms_db = 10 * std::log10(energy / static_cast<double>(samples->size()));
        EXPECT_GT(rms_db, -20.0) << count << " ids";
    }
}

// A graph input called "phonemes" does not stop the load. The session falls back to "tokens", and
// the mismatch appears only when the runtime rejects that name in the run.
TEST_F(ZarozavSessionTest, AnyOtherIdInputNameIsPassedAsTokensAndTheRunSaysSo) {
    const auto session = ZarozavSession::load(model({"--ids-input", "phonemes"}), 2);
    ASSERT_TRUE(session) << session.error();
    EXPECT_EQ(session->ids_input(), "tokens");
    std::vector<std::int64_t> ids{0, 0};
    std::vector<float> style_row = style();
    const auto samples = session->run(ids, style_row, 1.0F);
    ASSERT_FALSE(samples);
    EXPECT_THAT(samples.error(), StartsWith("ONNX inference error: "));
    EXPECT_THAT(samples.error(), HasSubstr("tokens"));
}

TEST_F(ZarozavSessionTest, RunFailuresAreInferenceErrors) {
    std::vector<float> style_row = style();
    std::vector<std::int64_t> out_of_table{0, 512, 0};
    // The session is a temporary that lives until the end of this statement; the result holds its
    // own error and can be read afterwards.
    const auto failed_run = ZarozavSession::load(model(), 2)->run(out_of_table, style_row, 1.0F);
    ASSERT_FALSE(failed_run);
    EXPECT_THAT(failed_run.error(), StartsWith("ONNX inference error: "));
    EXPECT_THAT(failed_run.error(), HasSubstr("out of"));

    std::vector<std::int64_t> ids{0, 3, 0};
    // This model's output is made of 64-bit integers, which the session refuses instead of
    // converting.
    EXPECT_EQ(ZarozavSession::load(model({"--int-audio"}), 2)->run(ids, style_row, 1.0F).error(),
              "ONNX inference error: the tensor holds i64 elements, not f32");
}

TEST_F(ZarozavSessionTest, AModelThatIsMissingOrNotAModelFailsTheLoad) {
    testing::write_file(m_dir / "garbage.onnx", "not a model");
    // One path does not exist and the other holds plain text, so both a failed open and a failed
    // parse are covered.
    for (const auto& path : {m_dir / "missing.onnx", m_dir / "garbage.onnx"}) {
        const auto session = ZarozavSession::load(path, 2);
        ASSERT_FALSE(session) << path;
        EXPECT_THAT(session.error(), StartsWith("ONNX inference error: ")) << path;
        // The prefix alone would match StartsWith, so this requires that the runtime's own message
        // follows it.
        EXPECT_GT(session.error().size(), std::string_view("ONNX inference error: ").size());
    }
}

struct ThreadCase {
    // Empty when the number of CPUs could not be found out.
    std::optional<unsigned> cpus;
    int threads;

    friend void PrintTo(const ThreadCase& example, std::ostream* out) {
        *out << (example.cpus ? std::to_string(*example.cpus) : "unknown") << " CPUs";
    }
};

class IntraOpThreads : public ::testing::TestWithParam<ThreadCase> {};

TEST_P(IntraOpThreads, AreTheCpuCountBetweenTwoAndFour) {
    EXPECT_EQ(intra_op_threads(GetParam().cpus), GetParam().threads);
}

// An unknown count and 1 are raised to 2, 3 stays as it is, and 16 is cut to 4. The values 2 and 4
// check that both limits are themselves allowed.
INSTANTIATE_TEST_SUITE_P(Cpus, IntraOpThreads,
                         ::testing::Values(ThreadCase{std::nullopt, 2}, ThreadCase{1, 2},
                                           ThreadCase{2, 2}, ThreadCase{3, 3}, ThreadCase{4, 4},
                                           ThreadCase{16, 4}));

}  // namespace
}  // namespace tolvane::local_tts
