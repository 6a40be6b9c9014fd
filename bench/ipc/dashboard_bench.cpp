// What the home screen's first read costs the window's thread on a library of
// 10, 200 and 1,000 projects. The page asks, all at once, for the project
// list, every project's settings (its card's type) and the writing statistics;
// meanwhile the window's thread is probed every 10 ms (support/window_thread.hpp),
// so a synchronous body that grows with the library holds up the probes.
// "probe_wait_max_ms" is the longest a probe waited for its answer,
// "dashboard_ms" the time until every answer of the dashboard had come.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "project/project_settings.hpp"
#include "project/projects.hpp"
#include "project/writing_sessions.hpp"
#include "support/bench_data_dir.hpp"
#include "support/run_once.hpp"
#include "support/window_thread.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using tolvane::bench::WindowThread;

// A library of `count` novels, each with its settings and a day of writing.
std::vector<std::string> make_library(std::size_t count) {
    (void)tolvane::bench::bench_data_dir();
    static std::vector<std::string> made;
    while (made.size() < count) {
        auto project = tolvane::project::create_project("Novel", "bench");
        if (!project) std::abort();
        tolvane::project::SaveProjectSettingsInput settings{.project_id = project->id};
        settings.project_type = "novel";
        if (!tolvane::project::save_project_settings(settings) ||
            !tolvane::project::files::record_writing_session(project->id, "Chapter 1.md", 250)) {
            std::abort();
        }
        made.push_back(project->id);
    }
    return {made.begin(), made.begin() + static_cast<std::ptrdiff_t>(count)};
}

void dashboard_first_read(benchmark::State& state) {
    const std::vector<std::string> projects =
        make_library(static_cast<std::size_t>(state.range(0)));
    tolvane::bench::DispatchRig rig;
    double worst_probe_ms = 0;
    double dashboard_ms = 0;
    for (auto _ : state) {
        WindowThread window(rig.dispatcher);
        const Clock::time_point start = Clock::now();
        std::atomic<std::size_t> outstanding = projects.size() + 2;
        std::atomic<Clock::rep> done_at{0};
        const auto one_answered = [&] {
            if (--outstanding == 0) done_at = (Clock::now() - start).count();
        };
        window.send("list_projects", "{}", one_answered);
        for (const std::string& id : projects) {
            window.send("get_project_settings", R"({"projectId":")" + id + R"("})", one_answered);
        }
        window.send("get_writing_stats", "{}", one_answered);

        worst_probe_ms = std::max(worst_probe_ms, tolvane::bench::probe_wait_max_ms(
                                                      window, [&] { return outstanding > 0; }));
        dashboard_ms = std::chrono::duration<double, std::milli>(Clock::duration(done_at)).count();
    }
    state.counters["probe_wait_max_ms"] = worst_probe_ms;
    state.counters["dashboard_ms"] = dashboard_ms;
}
// The smallest library only, when the test command runs the program once.
void library_sizes(benchmark::internal::Benchmark* bench) {
    bench->Arg(10);
    if (!tolvane::bench::running_once()) bench->Arg(200)->Arg(1000);
}
BENCHMARK(dashboard_first_read)
    ->Apply(library_sizes)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
