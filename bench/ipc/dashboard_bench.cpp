// What the home screen's first read costs the window's thread on a library of
// 10, 200 and 1,000 projects. The page asks, all at once, for the project
// list, every project's settings (its card's type) and the writing statistics;
// meanwhile a trivial synchronous command (`get_tts_content`) is sent every
// 10 ms. A thread of this program plays the window's: it dispatches each
// message in turn, as the shell does, so a synchronous body that grows with
// the library holds up every message behind it.
// "probe_wait_max_ms" is the longest a probe waited for its answer,
// "dashboard_ms" the time until every answer of the dashboard had come.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/command_tables.hpp"
#include "app/dispatcher.hpp"
#include "command/command_request.hpp"
#include "infra/managed_state.hpp"
#include "infra/runtime.hpp"
#include "project/dirty_timestamps.hpp"
#include "project/project_settings.hpp"
#include "project/projects.hpp"
#include "project/writing_sessions.hpp"
#include "support/bench_data_dir.hpp"
#include "support/run_once.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using tolvane::command::CommandRequest;
using tolvane::command::Responder;

class CallbackReply final : public tolvane::command::ReplyChannel {
public:
    explicit CallbackReply(std::function<void()> answered) : m_answered(std::move(answered)) {}
    void resolve(std::string) override { m_answered(); }
    void reject(tolvane::Rejection) override { m_answered(); }

private:
    std::function<void()> m_answered;
};

// The window's thread: one message at a time, in the order they came.
class WindowThread {
public:
    explicit WindowThread(tolvane::app::Dispatcher& dispatcher)
        : m_dispatcher(dispatcher), m_thread([this] { run(); }) {}
    ~WindowThread() {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }
    WindowThread(const WindowThread&) = delete;
    WindowThread& operator=(const WindowThread&) = delete;

    void send(std::string name, std::string arguments, std::function<void()> answered) {
        {
            std::lock_guard lock(m_mutex);
            m_queue.push_back({std::move(name), std::move(arguments),
                               Responder(std::make_unique<CallbackReply>(std::move(answered)))});
        }
        m_wake.notify_one();
    }

private:
    void run() {
        std::unique_lock lock(m_mutex);
        while (true) {
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_queue.empty()) return;
            CommandRequest next = std::move(m_queue.front());
            m_queue.pop_front();
            lock.unlock();
            m_dispatcher.dispatch(std::move(next));
            lock.lock();
        }
    }

    tolvane::app::Dispatcher& m_dispatcher;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<CommandRequest> m_queue;
    bool m_stopping = false;
    std::thread m_thread;
};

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
    tolvane::ManagedState managed;
    tolvane::Runtime runtime({.async_threads = 4, .blocking_threads = 4});
    managed.manage(std::make_shared<tolvane::project::DirtyTimestamps>());
    managed.manage(std::shared_ptr<tolvane::Runtime>(&runtime, [](tolvane::Runtime*) {}));
    tolvane::app::Dispatcher dispatcher(tolvane::app::all_commands(), managed, runtime);

    double worst_probe_ms = 0;
    double dashboard_ms = 0;
    for (auto _ : state) {
        WindowThread window(dispatcher);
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

        std::vector<std::shared_ptr<std::atomic<Clock::rep>>> probe_waits;
        while (outstanding > 0) {
            auto wait = std::make_shared<std::atomic<Clock::rep>>(-1);
            const Clock::time_point sent = Clock::now();
            window.send("get_tts_content", R"({"content":"probe"})",
                        [wait, sent] { *wait = (Clock::now() - sent).count(); });
            probe_waits.push_back(wait);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // The last probe's answer too, before the window's thread stops.
        while (*probe_waits.back() < 0) std::this_thread::yield();
        for (const auto& wait : probe_waits) {
            const double ms =
                std::chrono::duration<double, std::milli>(Clock::duration(*wait)).count();
            worst_probe_ms = std::max(worst_probe_ms, ms);
        }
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
