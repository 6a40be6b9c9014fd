#pragma once
// A band-limited windowed-sinc resampler for one channel of float samples,
// converting a whole signal in one call.
//
// Each output sample is a 256-tap dot product over the input, with the taps
// taken from a table of 256 phases between two input samples and interpolated
// linearly between the two nearest phases. The kernel is a sinc under a
// squared Blackman-Harris window, cut off at 0.95 of the lower of the two
// Nyquist frequencies.
//
// Timing: with t = input rate / output rate, output sample k stands for input
// position (k + 1) * t. The read position of the window starts at -128 (half
// the taps, which cancels the filter's delay) and advances by t, by repeated
// addition, before each output sample; the call stops as soon as that
// position is no longer below n - 257 - ceil(t), so the window never reaches
// past the input. Nothing is flushed: the output holds about
// (n - 129 - ceil(t)) / t samples, rounded up, and none when that is not
// positive.
//
// Errors: create refuses a rate of 0 (the step would be infinite or zero).
// Threads: a built resampler is immutable; process may run on many threads.

#include <cstdint>
#include <span>
#include <vector>

#include "infra/result.hpp"

namespace tolvane::local_tts {

class SincResampler {
public:
    static constexpr std::size_t TAPS = 256;
    static constexpr std::size_t PHASES = 256;

    // Builds the coefficient table for input_rate -> output_rate.
    // Error: "sample rates must be positive, got {input} Hz to {output} Hz".
    static TextResult<SincResampler> create(std::uint32_t input_rate, std::uint32_t output_rate);

    std::vector<float> process(std::span<const float> input) const;

private:
    SincResampler(double step, std::vector<float> table)
        : m_step(step), m_table(std::move(table)) {}

    float sample_at(std::span<const float> input, double position) const;

    double m_step;  // input samples per output sample
    // PHASES + 1 rows of TAPS coefficients; the extra row (a whole sample's
    // offset) lets the last phase interpolate without wrapping.
    std::vector<float> m_table;
};

}  // namespace tolvane::local_tts
