#pragma once
// The window's thread, played by a thread of the benchmark: it dispatches each
// message in turn, in the order they came, as the shell does, so a body that
// runs there holds up every message behind it. It hands the dispatcher
// arguments already read and sees nothing of the command channel (reading the
// page's message, the answer's envelope): what a message's size costs the
// window's thread is measured with a real web view (bench/ipc/channel_window.hpp). `answered` runs
// when the message's command answers, on whichever thread answers it. The probe is a trivial
// synchronous command (`get_tts_content`) sent every 10 ms, whose longest wait for its answer is
// what the window's thread was held.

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

namespace tolvane::bench {

class CallbackReply final : public command::ReplyChannel {
public:
    explicit CallbackReply(std::function<void()> answered) : m_answered(std::move(answered)) {}
    void resolve(std::string) override { m_answered(); }
    void reject(Rejection) override { m_answered(); }

private:
    std::function<void()> m_answered;
};

class WindowThread {
public:
    explicit WindowThread(app::Dispatcher& dispatcher)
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
            m_queue.push_back(
                {std::move(name), std::move(arguments),
                 command::Responder(std::make_unique<CallbackReply>(std::move(answered)))});
        }
        m_wake.notify_one();
    }

private:
    void run() {
        std::unique_lock lock(m_mutex);
        while (true) {
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_queue.empty()) return;
            command::CommandRequest next = std::move(m_queue.front());
            m_queue.pop_front();
            lock.unlock();
            m_dispatcher.dispatch(std::move(next));
            lock.lock();
        }
    }

    app::Dispatcher& m_dispatcher;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<command::CommandRequest> m_queue;
    bool m_stopping = false;
    std::thread m_thread;
};

// The real command table behind a dispatcher, with the states the project
// commands take.
struct DispatchRig {
    DispatchRig() {
        managed.manage(std::make_shared<project::DirtyTimestamps>());
        managed.manage(std::shared_ptr<Runtime>(&runtime, [](Runtime*) {}));
    }
    ManagedState managed;
    Runtime runtime{{.async_threads = 4, .blocking_threads = 4}};
    app::Dispatcher dispatcher{app::all_commands(), managed, runtime};
};

// Probes the window's thread every 10 ms while `busy` says so; answers the
// longest a probe waited, in milliseconds, once the last probe has answered.
inline double probe_wait_max_ms(WindowThread& window, const std::function<bool()>& busy) {
    using Clock = std::chrono::steady_clock;
    std::vector<std::shared_ptr<std::atomic<Clock::rep>>> waits;
    while (busy()) {
        auto wait = std::make_shared<std::atomic<Clock::rep>>(-1);
        const Clock::time_point sent = Clock::now();
        window.send("get_tts_content", R"({"content":"probe"})",
                    [wait, sent] { *wait = (Clock::now() - sent).count(); });
        waits.push_back(wait);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    double worst = 0;
    for (const auto& wait : waits) {
        while (*wait < 0) std::this_thread::yield();
        worst = std::max(worst,
                         std::chrono::duration<double, std::milli>(Clock::duration(*wait)).count());
    }
    return worst;
}

}  // namespace tolvane::bench
