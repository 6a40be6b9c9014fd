// The order's own bookkeeping for a burst of saves: two works for each of 100
// and of 3,000 documents, all posted before any runs, then run one by one. The
// works do nothing, so what is timed is the queues alone; read the time per
// document, which should stay about the same however many documents wait.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "infra/executor.hpp"
#include "infra/keyed_queues.hpp"

namespace {

// Holds what is posted until drain() runs it, on the calling thread.
class HeldJobs final : public tolvane::Executor {
public:
    void post(std::function<void()> job) override { m_held.push_back(std::move(job)); }
    void drain() {
        for (std::size_t next = 0; next < m_held.size(); ++next) {
            std::function<void()> job = std::exchange(m_held[next], nullptr);
            job();
        }
        m_held.clear();
    }

private:
    std::vector<std::function<void()>> m_held;
};

void two_saves_a_document(benchmark::State& state) {
    const auto documents = static_cast<int>(state.range(0));
    std::vector<std::string> keys;
    for (int document = 0; document < documents; ++document) {
        keys.push_back("project/chapter-" + std::to_string(document) + ".md");
    }
    for (auto _ : state) {
        tolvane::KeyedQueues queues;
        HeldJobs jobs;
        std::vector<tolvane::Task<void>> saves;
        saves.reserve(2 * keys.size());
        for (int save = 0; save < 2; ++save) {
            for (const std::string& key : keys) saves.push_back(queues.post(key, jobs, [] {}));
        }
        jobs.drain();
        benchmark::DoNotOptimize(saves);
    }
    state.counters["per_document"] = benchmark::Counter(
        static_cast<double>(documents),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(two_saves_a_document)->Arg(100)->Arg(3000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
