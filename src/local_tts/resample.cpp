#include "local_tts/resample.hpp"

#include <array>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

namespace tolvane::local_tts {
namespace {

constexpr double CUTOFF = 0.95;
constexpr double HALF_TAPS = SincResampler::TAPS / 2.0;

// The four-term Blackman-Harris window at x in [0, 1], squared.
double blackman_harris_squared(double x) {
    const double w = 0.35875 - 0.48829 * std::cos(2.0 * std::numbers::pi * x) +
                     0.14128 * std::cos(4.0 * std::numbers::pi * x) -
                     0.01168 * std::cos(6.0 * std::numbers::pi * x);
    return w * w;
}

double sinc(double x) {
    if (x == 0.0) return 1.0;
    const double arg = std::numbers::pi * x;
    return std::sin(arg) / arg;
}

// Row r holds the kernel for a window whose start lies r / PHASES of a sample
// past an input sample: tap j reads input sample start + 1 + j, at distance
// j + 1 - 128 - r / PHASES from the window's centre. Each row is scaled to a
// sum of 1 so that a constant signal keeps its level exactly.
std::vector<float> build_table(double cutoff) {
    constexpr std::size_t TAPS = SincResampler::TAPS;
    constexpr std::size_t PHASES = SincResampler::PHASES;
    std::vector<float> table((PHASES + 1) * TAPS);
    std::array<double, TAPS> row;
    for (std::size_t r = 0; r <= PHASES; ++r) {
        double sum = 0.0;
        for (std::size_t j = 0; j < TAPS; ++j) {
            const double distance = static_cast<double>(j + 1) - HALF_TAPS -
                                    static_cast<double>(r) / static_cast<double>(PHASES);
            row[j] = cutoff * sinc(cutoff * distance) *
                     blackman_harris_squared((distance + HALF_TAPS) / static_cast<double>(TAPS));
            sum += row[j];
        }
        for (std::size_t j = 0; j < TAPS; ++j) {
            table[r * TAPS + j] = static_cast<float>(row[j] / sum);
        }
    }
    return table;
}

// Both dot products of x with the rows a and b at once, in eight lanes so the
// compiler can keep them in vector registers.
std::pair<float, float> dot_pair(const float* x, const float* a, const float* b,
                                 std::size_t count) {
    constexpr std::size_t LANES = 8;
    std::array<float, LANES> sum_a{};
    std::array<float, LANES> sum_b{};
    std::size_t i = 0;
    for (; i + LANES <= count; i += LANES) {
        for (std::size_t lane = 0; lane < LANES; ++lane) {
            sum_a[lane] += x[i + lane] * a[i + lane];
            sum_b[lane] += x[i + lane] * b[i + lane];
        }
    }
    for (; i < count; ++i) {
        sum_a[0] += x[i] * a[i];
        sum_b[0] += x[i] * b[i];
    }
    float total_a = 0.0f;
    float total_b = 0.0f;
    for (std::size_t lane = 0; lane < LANES; ++lane) {
        total_a += sum_a[lane];
        total_b += sum_b[lane];
    }
    return {total_a, total_b};
}

}  // namespace

TextResult<SincResampler> SincResampler::create(std::uint32_t input_rate,
                                                std::uint32_t output_rate) {
    if (input_rate == 0 || output_rate == 0) {
        return std::unexpected(fmt::format("sample rates must be positive, got {} Hz to {} Hz",
                                           input_rate, output_rate));
    }
    const double ratio = static_cast<double>(output_rate) / static_cast<double>(input_rate);
    // Downsampling moves the cutoff below the output's Nyquist frequency.
    const double cutoff = ratio < 1.0 ? CUTOFF * ratio : CUTOFF;
    return SincResampler(static_cast<double>(input_rate) / static_cast<double>(output_rate),
                         build_table(cutoff));
}

std::vector<float> SincResampler::process(std::span<const float> input) const {
    const double end =
        static_cast<double>(input.size()) - static_cast<double>(TAPS + 1) - std::ceil(m_step);
    double position = -HALF_TAPS;
    std::vector<float> output;
    if (position < end) {
        output.reserve(static_cast<std::size_t>(std::ceil((end - position) / m_step)) + 1);
    }
    while (position < end) {
        position += m_step;
        output.push_back(sample_at(input, position));
    }
    return output;
}

float SincResampler::sample_at(std::span<const float> input, double position) const {
    const double start = std::floor(position);
    const double scaled = (position - start) * static_cast<double>(PHASES);
    const auto phase = static_cast<std::size_t>(scaled);
    const auto weight = static_cast<float>(scaled - static_cast<double>(phase));

    // Taps before the signal's first sample read silence.
    const auto first = static_cast<std::int64_t>(start) + 1;
    const std::size_t skip = first < 0 ? static_cast<std::size_t>(-first) : 0;
    if (skip >= TAPS) return 0.0f;
    const float* row = m_table.data() + phase * TAPS + skip;
    const auto [a, b] = dot_pair(input.data() + (first + static_cast<std::int64_t>(skip)), row,
                                 row + TAPS, TAPS - skip);
    return a + weight * (b - a);
}

}  // namespace tolvane::local_tts
