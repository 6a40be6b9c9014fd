// The answer time of a trivial asynchronous command (`system_total_ram_gb`)
// through the real dispatcher and command table, on an idle runtime and while
// twice as many long commands as the async pool has threads wait for a peer
// (`test_model_provider` against a loopback listener that never answers).
// Each reports its median and 99th percentile in milliseconds.

#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/command_tables.hpp"
#include "app/dispatcher.hpp"
#include "command/command_request.hpp"
#include "infra/managed_state.hpp"
#include "infra/runtime.hpp"
#include "support/bench_data_dir.hpp"

namespace {

using Clock = std::chrono::steady_clock;

class SignalledReply final : public tolvane::command::ReplyChannel {
public:
    explicit SignalledReply(std::promise<void>& answered) : m_answered(answered) {}
    void resolve(std::string) override { m_answered.set_value(); }
    void reject(tolvane::Rejection) override { m_answered.set_value(); }

private:
    std::promise<void>& m_answered;
};

class SilentReply final : public tolvane::command::ReplyChannel {
public:
    void resolve(std::string) override {}
    void reject(tolvane::Rejection) override {}
};

// A loopback port whose connections the kernel completes but nobody accepts,
// so a request sent there waits for an answer until the listener closes.
class SilentPeer {
public:
    SilentPeer() : m_fd(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_fd, 1024);
        socklen_t length = sizeof address;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    ~SilentPeer() { ::close(m_fd); }
    SilentPeer(const SilentPeer&) = delete;
    SilentPeer& operator=(const SilentPeer&) = delete;

    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/v1"; }

private:
    int m_fd;
    unsigned short m_port = 0;
};

std::size_t async_threads() {
    return std::max<std::size_t>(std::thread::hardware_concurrency(), 2);
}

void trivial_command_answer(benchmark::State& state, bool busy) {
    (void)tolvane::bench::bench_data_dir();
    tolvane::ManagedState managed;
    tolvane::Runtime runtime({.async_threads = async_threads(), .blocking_threads = 4});
    tolvane::app::Dispatcher dispatcher(tolvane::app::all_commands(), managed, runtime);
    SilentPeer peer;
    if (busy) {
        const std::string arguments = R"({"baseUrl":")" + peer.url() + R"("})";
        for (std::size_t i = 0; i < 2 * async_threads(); ++i) {
            dispatcher.dispatch({"test_model_provider", arguments,
                                 tolvane::command::Responder(std::make_unique<SilentReply>())});
        }
        // Long enough for every long command to have sent its request.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    std::vector<double> answers_ms;
    for (auto _ : state) {
        std::promise<void> answered;
        const Clock::time_point sent = Clock::now();
        dispatcher.dispatch(
            {"system_total_ram_gb", "{}",
             tolvane::command::Responder(std::make_unique<SignalledReply>(answered))});
        if (answered.get_future().wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            state.SkipWithError("no answer within 10 s");
            break;
        }
        const std::chrono::duration<double> took = Clock::now() - sent;
        state.SetIterationTime(took.count());
        answers_ms.push_back(took.count() * 1000.0);
    }
    if (answers_ms.empty()) return;
    std::ranges::sort(answers_ms);
    auto percentile = [&](double p) {
        return answers_ms[static_cast<std::size_t>(p * static_cast<double>(answers_ms.size() - 1))];
    };
    state.counters["p50_ms"] = percentile(0.50);
    state.counters["p99_ms"] = percentile(0.99);
    state.counters["long_jobs"] = busy ? static_cast<double>(2 * async_threads()) : 0.0;
    // The long commands end when the peer closes; the runtime then shuts down.
}

BENCHMARK_CAPTURE(trivial_command_answer, idle, false)
    ->UseManualTime()
    ->Iterations(2000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(trivial_command_answer, behind_2x_pool_long_waits, true)
    ->UseManualTime()
    ->Iterations(2000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
