// summarize_wav over one hour of narration already in memory, as
// read_audio_peaks hands it the file's bytes: the final 44.1 kHz mono 16-bit
// form and the engines' 24 kHz float form, each at the interface's largest
// bucket count. "rss_growth_kb" is how far the peak resident size rose while
// summarising (the peaks alone are 32 KiB): the walk keeps no sample buffer.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "audio/wav_peaks.hpp"
#include "wav/wav_writer.hpp"

namespace {

constexpr std::uint32_t SECONDS = 3600;

long max_rss_kb() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void put_u32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The engine's own header for 16-bit mono, then `frames` samples of a slow
// swell; for float data the header's format tag and widths are changed.
std::string narration(std::uint32_t rate, bool is_float) {
    std::string bytes = tolvane::wav::encode_wav_pcm16({}, rate);
    const std::size_t frames = std::size_t{rate} * SECONDS;
    const std::size_t width = is_float ? 4 : 2;
    bytes.resize(bytes.size() + frames * width);
    char* data = bytes.data() + 44;
    for (std::size_t i = 0; i < frames; ++i) {
        const float value = 0.8f * std::sin(static_cast<float>(i % 48'000) * 0.0021f) *
                            static_cast<float>((i / 4410) % 10) / 10.0f;
        if (is_float) {
            std::memcpy(data + 4 * i, &value, 4);
        } else {
            const auto sample = static_cast<std::int16_t>(value * 32767.0f);
            std::memcpy(data + 2 * i, &sample, 2);
        }
    }
    const auto data_bytes = static_cast<std::uint32_t>(frames * width);
    put_u32(bytes, 4, 36 + data_bytes);
    put_u32(bytes, 40, data_bytes);
    if (is_float) {
        bytes[20] = 3;  // IEEE float
        put_u32(bytes, 28, rate * 4);
        bytes[32] = 4;
        bytes[34] = 32;
    }
    return bytes;
}

void summarize(benchmark::State& state, std::uint32_t rate, bool is_float) {
    const std::string bytes = narration(rate, is_float);
    const long before = max_rss_kb();
    for (auto _ : state) {
        auto peaks = tolvane::audio::summarize_wav(bytes, tolvane::audio::MAX_PEAK_BUCKETS);
        if (!peaks || peaks->peaks.size() != tolvane::audio::MAX_PEAK_BUCKETS) {
            state.SkipWithError("summarize_wav refused the narration");
        }
        benchmark::DoNotOptimize(peaks);
    }
    state.counters["rss_growth_kb"] = static_cast<double>(max_rss_kb() - before);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void pcm16_44k_hour(benchmark::State& state) {
    summarize(state, 44'100, false);
}
BENCHMARK(pcm16_44k_hour)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

void float_24k_hour(benchmark::State& state) {
    summarize(state, 24'000, true);
}
BENCHMARK(float_24k_hour)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

}  // namespace

BENCHMARK_MAIN();
