// The windowed-sinc resampler: its output length for several rate pairs, the
// timing of its samples, its pass band and stop band, and the rates it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "local_tts/resample.hpp"

namespace tolvane::local_tts {
namespace {

std::vector<float> tone(std::uint32_t rate, double frequency, std::size_t count) {
    std::vector<float> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        samples[i] = static_cast<float>(
            std::sin(2.0 * std::numbers::pi * frequency * static_cast<double>(i) / rate));
    }
    return samples;
}

struct LengthCase {
    const char* name;
    std::uint32_t input_rate;
    std::uint32_t output_rate;
    std::size_t input;
    std::size_t output;  // (n - 129 - ceil(t)) / t rounded up, t = input / output rate

    friend void PrintTo(const LengthCase& c, std::ostream* out) { *out << c.name; }
};

class Length : public ::testing::TestWithParam<LengthCase> {};

TEST_P(Length, FollowsTheWindowsStopRule) {
    const auto resampler = SincResampler::create(GetParam().input_rate, GetParam().output_rate);
    ASSERT_TRUE(resampler) << resampler.error();
    EXPECT_EQ(resampler->process(std::vector<float>(GetParam().input, 0.25f)).size(),
              GetParam().output);
}

INSTANTIATE_TEST_SUITE_P(
    Rates, Length,
    ::testing::Values(LengthCase{"halving", 48'000, 24'000, 48'000, 23'935},
                      LengthCase{"cd_rate", 44'100, 24'000, 44'100, 23'929},
                      LengthCase{"quarter", 96'000, 24'000, 96'000, 23'967},
                      LengthCase{"upsampling_wideband", 16'000, 24'000, 16'001, 23'807},
                      LengthCase{"upsampling_near_one", 22'050, 24'000, 22'050, 23'859},
                      LengthCase{"upsampling_more_than_twice", 11'025, 24'000, 11'025, 23'718},
                      LengthCase{"no_step_before_the_end", 44'100, 24'000, 131, 0},
                      LengthCase{"one_step_before_the_end", 44'100, 24'000, 132, 1},
                      LengthCase{"empty", 48'000, 24'000, 0, 0}),
    [](const auto& test) { return std::string(test.param.name); });

struct ToneCase {
    const char* name;
    std::uint32_t input_rate;
    std::uint32_t output_rate;
    double frequency;
    double gain;  // expected amplitude of the output tone

    friend void PrintTo(const ToneCase& c, std::ostream* out) { *out << c.name; }
};

class Tone : public ::testing::TestWithParam<ToneCase> {};

// Output sample k must be the input tone at input position (k + 1) * t, scaled
// by the gain: checked away from the start, where the window still reads the
// silence before the signal.
TEST_P(Tone, KeepsTimingAndFiltersAboveTheCutoff) {
    const ToneCase& c = GetParam();
    const auto resampler = SincResampler::create(c.input_rate, c.output_rate);
    ASSERT_TRUE(resampler) << resampler.error();
    const std::vector<float> output =
        resampler->process(tone(c.input_rate, c.frequency, c.input_rate));
    const double step = static_cast<double>(c.input_rate) / c.output_rate;
    const auto settled = static_cast<std::size_t>(std::ceil(128.0 / step));
    ASSERT_GT(output.size(), settled + 1000);
    double worst = 0.0;
    for (std::size_t k = settled; k < output.size(); ++k) {
        const double position = static_cast<double>(k + 1) * step;
        const double expected =
            c.gain * std::sin(2.0 * std::numbers::pi * c.frequency * position / c.input_rate);
        worst = std::max(worst, std::abs(output[k] - expected));
    }
    EXPECT_LT(worst, 2e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Tones, Tone,
    ::testing::Values(ToneCase{"pass_band_downsampling", 48'000, 24'000, 1'000.0, 1.0},
                      ToneCase{"near_the_cutoff_downsampling", 44'100, 24'000, 9'000.0, 1.0},
                      ToneCase{"above_output_nyquist_removed", 48'000, 24'000, 15'000.0, 0.0},
                      ToneCase{"pass_band_upsampling", 16'000, 24'000, 3'000.0, 1.0}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(SincResampler, KeepsAConstantLevel) {
    const auto resampler = SincResampler::create(44'100, 24'000);
    ASSERT_TRUE(resampler) << resampler.error();
    const std::vector<float> output = resampler->process(std::vector<float>(4'410, 0.5f));
    for (std::size_t k = 70; k < output.size(); ++k) EXPECT_NEAR(output[k], 0.5f, 1e-5f) << k;
}

TEST(SincResampler, RefusesARateOfZero) {
    for (const auto& [input, output] : {std::pair{0u, 24'000u}, std::pair{24'000u, 0u}}) {
        const auto resampler = SincResampler::create(input, output);
        ASSERT_FALSE(resampler);
        EXPECT_EQ(resampler.error(), "sample rates must be positive, got " + std::to_string(input) +
                                         " Hz to " + std::to_string(output) + " Hz");
    }
}

}  // namespace
}  // namespace tolvane::local_tts
