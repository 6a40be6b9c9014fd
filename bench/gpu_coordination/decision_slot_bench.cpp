// An uncontended acquisition of a pool's decision slot, the cost every
// heavy-service guard and admission decision pays, beside a bare mutex
// lock and unlock as the peer.

#include <benchmark/benchmark.h>

#include <mutex>

#include "gpu_coordination/decision_slot.hpp"

namespace {

void uncontended_slot(benchmark::State& state) {
    auto slot = tolvane::gpu_coordination::DecisionSlot::create();
    for (auto _ : state) {
        auto permit = slot->acquire();
        benchmark::DoNotOptimize(permit);
    }
}
BENCHMARK(uncontended_slot);

void bare_mutex(benchmark::State& state) {
    std::mutex mutex;
    for (auto _ : state) {
        const std::lock_guard guard(mutex);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(bare_mutex);

}  // namespace

BENCHMARK_MAIN();
