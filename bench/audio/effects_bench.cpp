// The narration effects on one minute of speech-like audio (24 kHz mono
// 16-bit, as the engines write it, with silence before and after for the
// trim), with a usual speaker's settings: the medium room, the presence
// boost, normalisation and trimming. "apply_effects_pass" is the whole pass
// through the sidecar; "by_hand" runs the same two ffmpeg argument lists,
// taken from the pass's own builders, as plain children of this process, so
// the difference between the two is what the pass adds around ffmpeg.
// "CPU" is this process's own time (the blocking pool's thread included),
// "child_cpu_s" the CPU time the ffmpeg children used per pass.
//
// The two outputs are compared once, after the first timed run by hand:
// identical bytes show that both ran the same commands. On a busy machine,
// --benchmark_enable_random_interleaving spreads the noise over both.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "audio/effects.hpp"
#include "audio/effects_args.hpp"
#include "audio/effects_config.hpp"
#include "audio/loudness.hpp"
#include "infra/runtime.hpp"
#include "support/children_cpu.hpp"
#include "support/run_by_hand.hpp"
#include "wav/wav_writer.hpp"

namespace {

namespace fs = std::filesystem;
using namespace tolvane;
using namespace tolvane::audio;
using tolvane::bench::run_by_hand;

constexpr std::uint32_t RATE = 24'000;
constexpr double SECONDS = 60.0;
constexpr double LEAD_SILENCE = 0.8;
constexpr double TAIL_SILENCE = 1.2;
constexpr std::string_view SPEAKER_EFFECTS =
    R"({"reverbPreset":"mediumRoom","reverbMix":12,"presenceDb":3,"normalize":true,"trimSilence":true})";

// Syllables of a voice at about 140 Hz with a few harmonics, four a second,
// in words of five syllables with short pauses between; true silence only
// before and after, where the trim finds it.
std::vector<float> speech_samples() {
    constexpr double PI = 3.14159265358979323846;
    const auto total = static_cast<std::size_t>(SECONDS * RATE);
    std::vector<float> samples(total, 0.0f);
    const auto begin = static_cast<std::size_t>(LEAD_SILENCE * RATE);
    const auto end = total - static_cast<std::size_t>(TAIL_SILENCE * RATE);
    for (std::size_t i = begin; i < end; ++i) {
        const double t = static_cast<double>(i - begin) / RATE;
        const double syllable = std::fmod(t, 0.25) / 0.25;
        const bool pause = std::fmod(t, 1.5) >= 1.25;
        if (pause) continue;
        const double envelope = std::sin(PI * syllable);
        const double pitch = 140.0 + 20.0 * std::sin(2.0 * PI * 0.7 * t);
        double voice = 0.0;
        for (int harmonic = 1; harmonic <= 6; ++harmonic) {
            voice += std::sin(2.0 * PI * pitch * harmonic * t) / harmonic;
        }
        samples[i] = static_cast<float>(0.3 * envelope * voice);
    }
    return samples;
}

std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The input and the pass's context, made once for both programs.
struct Setup {
    Setup() {
        fs::create_directories(dir);
        const std::vector<float> samples = speech_samples();
        std::ofstream(input, std::ios::binary) << wav::encode_wav_pcm16(samples, RATE);
    }
    ~Setup() {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    Runtime runtime{RuntimeOptions{.async_threads = 1, .blocking_threads = 2}};
    EffectsContext context{
        .ffmpeg = ffmpeg_sidecar(runtime.blocking_executor()),
        .impulse_responses = {.resource_dir = std::nullopt, .dev_dir = impulse_response_dev_dir()}};
    fs::path dir = fs::temp_directory_path() / ("fxbench-" + std::to_string(::getpid()));
    fs::path input = dir / "speech.wav";
    bool outputs_compared = false;
};

Setup& setup() {
    static Setup made;
    return made;
}

// Whole passes by the clock; the fastest of the repetitions is the one least
// disturbed by other work on the machine.
void timed_passes(benchmark::internal::Benchmark* bench) {
    bench->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MeasureProcessCPUTime()
        ->Repetitions(10)
        ->ComputeStatistics(
            "min", [](const std::vector<double>& runs) { return *std::ranges::min_element(runs); });
}

// The commands apply_effects runs for these settings, written to `output`.
bool run_commands_by_hand(const fs::path& program, const EffectsConfig& config,
                          const std::optional<fs::path>& impulse_response, const fs::path& input,
                          const fs::path& output) {
    const auto with_program = [&](std::vector<std::string> args) {
        args.insert(args.begin(), program.string());
        return args;
    };
    auto measured = run_by_hand(with_program(build_measure_args(config, input, impulse_response)));
    if (!measured) return false;
    const std::optional<double> gain = normalization_gain(parse_max_volume(*measured));
    return run_by_hand(
               with_program(build_apply_args(config, input, impulse_response, gain, output)))
        .has_value();
}

void apply_effects_pass(benchmark::State& state) {
    Setup& made = setup();
    const fs::path output = made.dir / "through-apply-effects.wav";
    const double cpu_before = bench::children_cpu_seconds();
    for (auto _ : state) {
        auto done = apply_effects(made.context, made.input, output, SPEAKER_EFFECTS);
        if (!done) state.SkipWithError(done.error().display().c_str());
    }
    state.counters["child_cpu_s"] = benchmark::Counter(bench::children_cpu_seconds() - cpu_before,
                                                       benchmark::Counter::kAvgIterations);
}
BENCHMARK(apply_effects_pass)->Apply(timed_passes);

void by_hand(benchmark::State& state) {
    Setup& made = setup();
    if (!made.context.ffmpeg.program) {
        state.SkipWithError("no sidecar beside this program");
        return;
    }
    const fs::path& program = *made.context.ffmpeg.program;
    const EffectsConfig config = parse_effects_config(SPEAKER_EFFECTS);
    const std::optional<fs::path> impulse_response =
        resolve_impulse_response(made.context.impulse_responses, *config.reverb_preset);
    const fs::path output = made.dir / "by-hand.wav";
    const double cpu_before = bench::children_cpu_seconds();
    for (auto _ : state) {
        if (!run_commands_by_hand(program, config, impulse_response, made.input, output)) {
            state.SkipWithError("an ffmpeg run failed");
        }
    }
    state.counters["child_cpu_s"] = benchmark::Counter(bench::children_cpu_seconds() - cpu_before,
                                                       benchmark::Counter::kAvgIterations);

    if (made.outputs_compared) return;
    made.outputs_compared = true;
    const fs::path reference = made.dir / "reference.wav";
    auto done = apply_effects(made.context, made.input, reference, SPEAKER_EFFECTS);
    if (!done || read_bytes(reference) != read_bytes(output)) {
        state.SkipWithError("apply_effects and the commands by hand wrote different files");
    }
}
BENCHMARK(by_hand)->Apply(timed_passes);

}  // namespace
