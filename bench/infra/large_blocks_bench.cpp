// Other work beside long calls, under the application's memory policy and
// under glibc's defaults: a loop that takes, fills and frees blocks of 2 MiB,
// and the figure count's preprocessing of a 1024 x 1024 still (four passes,
// each a block of 12 MiB). Meanwhile another thread makes a long call's
// blocks (an 8 MB save: its 17 MiB message and its two texts of 8 MiB) four
// times a second, more often than a large document's saves come. Under the
// application's policy (infra/large_blocks) the texts have rooms of their own
// and what the call used is given back after it; under glibc's defaults
// neither. "given_back:1" against "given_back:0" is what the policy costs the
// other work.
//
//   bench_large_blocks [--benchmark_repetitions=N]

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "figcount_detector/preprocess.hpp"
#include "infra/large_blocks.hpp"

namespace {

using namespace std::chrono_literals;

// A text of `bytes` as a long call's decode makes it, in a room of its own or not.
std::string decoded_text(std::size_t bytes, char letter, bool of_its_own) {
    std::string text;
    if (of_its_own) text.reserve(tolvane::room_of_its_own(bytes));
    text.assign(bytes, letter);
    return text;
}

// The blocks of one long call after another, under the application's policy
// or not, until destroyed.
class LongCalls {
public:
    explicit LongCalls(bool policy)
        : m_thread([this, policy](std::stop_token stop) {
              while (!stop.stop_requested()) {
                  {
                      const std::string message(17 << 20, 'm');
                      const std::string json = decoded_text(8 << 20, 'j', policy);
                      const std::string markdown = decoded_text(8 << 20, 'k', policy);
                      benchmark::DoNotOptimize(message.data());
                      benchmark::DoNotOptimize(json.data());
                      benchmark::DoNotOptimize(markdown.data());
                  }
                  if (policy) tolvane::give_back_freed_memory();
                  std::unique_lock lock(m_mutex);
                  m_wake.wait_for(lock, stop, 250ms, [] { return false; });
              }
          }) {}

private:
    std::mutex m_mutex;
    std::condition_variable_any m_wake;
    std::jthread m_thread;
};

void BM_TwoMiBBlocks(benchmark::State& state) {
    constexpr std::size_t BLOCK_BYTES = std::size_t{2} << 20;
    const LongCalls calls(state.range(0) != 0);
    for (auto _ : state) {
        const auto block = std::make_unique_for_overwrite<char[]>(BLOCK_BYTES);
        std::memset(block.get(), 1, BLOCK_BYTES);
        benchmark::DoNotOptimize(block.get());
    }
}
BENCHMARK(BM_TwoMiBBlocks)->ArgName("given_back")->Arg(0)->Arg(1)->UseRealTime();

void BM_PreprocessFourPasses(benchmark::State& state) {
    using tolvane::figcount::Orientation;
    constexpr std::uint32_t SIDE = 1024;
    tolvane::vips_image::RgbImage frame{SIDE, SIDE, {}};
    frame.pixels.resize(std::size_t{3} * SIDE * SIDE);
    for (std::size_t i = 0; i < frame.pixels.size(); ++i)
        frame.pixels[i] = static_cast<std::uint8_t>(i * 7);
    const LongCalls calls(state.range(0) != 0);
    for (auto _ : state) {
        for (int pass = 0; pass < 4; ++pass) {
            benchmark::DoNotOptimize(tolvane::figcount::preprocess(
                frame, pass % 2 == 0 ? Orientation::Plain : Orientation::Mirrored));
        }
    }
}
BENCHMARK(BM_PreprocessFourPasses)
    ->ArgName("given_back")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
