// The request threads after a burst: each waits for the next request for 10 s
// on the clock, then ends, so a burst's threads do not stay for the process's
// life; a request after that is handled on a new thread.

#include "infra/request_threads.hpp"

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <latch>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "infra/waitable_clock.hpp"

namespace tolvane {
namespace {

using namespace std::chrono_literals;

// Far past anything the test waits for: reached only when the threads fail.
constexpr auto GUARD = 5s;

// How many of the threads are still alive in this process.
std::size_t alive(const std::vector<pid_t>& threads) {
    return static_cast<std::size_t>(std::ranges::count_if(threads, [](pid_t thread) {
        return std::filesystem::exists("/proc/self/task/" + std::to_string(thread));
    }));
}

// Whether every one of the threads has ended within the guard.
bool all_end(const std::vector<pid_t>& threads) {
    const auto until = std::chrono::steady_clock::now() + GUARD;
    while (alive(threads) > 0) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

TEST(RequestThreads, AThreadIdleForTenSecondsEnds) {
    constexpr std::size_t BURST = 40;
    VirtualClock clock;
    RequestThreads threads(clock);
    std::mutex mutex;
    std::vector<pid_t> burst;
    std::latch inside(BURST);
    std::latch let_go(1);
    for (std::size_t i = 0; i < BURST; ++i) {
        threads.post([&] {
            {
                std::lock_guard lock(mutex);
                burst.push_back(::gettid());
            }
            inside.count_down();
            let_go.wait();
        });
    }
    inside.wait();
    let_go.count_down();
    clock.wait_for_waiters(BURST);
    EXPECT_EQ(alive(burst), BURST);

    clock.advance(9s);
    clock.wait_for_waiters(BURST);
    EXPECT_EQ(alive(burst), BURST) << "threads ended before their time";
    clock.advance(1s);
    EXPECT_TRUE(all_end(burst)) << alive(burst) << " threads stayed";

    std::promise<pid_t> handled;
    threads.post([&] { handled.set_value(::gettid()); });
    auto on = handled.get_future();
    ASSERT_EQ(on.wait_for(GUARD), std::future_status::ready);
    EXPECT_NE(on.get(), ::gettid());
}

}  // namespace
}  // namespace tolvane
