// Linting one long field as the user types: a beat of 2,000 bytes or so that
// trips several rules, in plain ASCII and with non-ASCII letters that take
// the full Unicode lower-casing. The figure to read is the time per call;
// it has to stay well under a millisecond to keep up with keystrokes.

#include <benchmark/benchmark.h>

#include <string>

#include "promptkit_compiler/lint.hpp"

namespace {

std::string long_field(std::string_view sentence) {
    std::string text;
    while (text.size() < 2000) text += sentence;
    return text;
}

void lint_ascii_field(benchmark::State& state) {
    const std::string text = long_field(
        "She has just stepped forward onto the vast stone ground, the red ribbon trailing behind "
        "her, a dark band across the middle, no other people, the lantern fills a third of the "
        "frame. ");
    for (auto _ : state) benchmark::DoNotOptimize(tolvane::promptkit::lint_field("beat", text));
}

void lint_unicode_field(benchmark::State& state) {
    const std::string text = long_field(
        "Ren\u00e9e steps onto the \u00c9TANG's frozen edge, the \u212Aite string trailing, a "
        "black slab across the lower half, the crowd fills half of the picture. ");
    for (auto _ : state) benchmark::DoNotOptimize(tolvane::promptkit::lint_field("beat", text));
}

BENCHMARK(lint_ascii_field)->Unit(benchmark::kMicrosecond);
BENCHMARK(lint_unicode_field)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
