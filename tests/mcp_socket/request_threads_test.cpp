// The request threads after a burst: each waits for the next request for 10 s
// on the clock, then ends, so a burst's threads do not stay for the process's
// life; a request after that is handled on a new thread.

#include "mcp_socket/request_threads.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <latch>
#include <thread>

#include "infra/waitable_clock.hpp"

namespace tolvane::mcp_socket {
namespace {

using namespace std::chrono_literals;

// Far past anything the test waits for: reached only when the threads fail.
constexpr auto GUARD = 5s;

std::size_t threads_of_this_process() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

// Whether the process has `count` threads within the guard.
bool comes_to(std::size_t count) {
    const auto until = std::chrono::steady_clock::now() + GUARD;
    while (threads_of_this_process() != count) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

TEST(RequestThreads, AThreadIdleForTenSecondsEnds) {
    constexpr int BURST = 40;
    VirtualClock clock;
    const std::size_t before = threads_of_this_process();
    RequestThreads threads(clock);
    std::latch inside(BURST);
    std::latch let_go(1);
    for (int i = 0; i < BURST; ++i) {
        threads.post([&] {
            inside.count_down();
            let_go.wait();
        });
    }
    inside.wait();
    let_go.count_down();
    clock.wait_for_waiters(BURST);
    EXPECT_EQ(threads_of_this_process(), before + BURST);

    clock.advance(9s);
    clock.wait_for_waiters(BURST);
    EXPECT_EQ(threads_of_this_process(), before + BURST) << "threads ended before their time";
    clock.advance(1s);
    EXPECT_TRUE(comes_to(before)) << threads_of_this_process() - before << " threads stayed";

    std::promise<std::thread::id> handled;
    threads.post([&] { handled.set_value(std::this_thread::get_id()); });
    auto on = handled.get_future();
    ASSERT_EQ(on.wait_for(GUARD), std::future_status::ready);
    EXPECT_NE(on.get(), std::this_thread::get_id());
}

}  // namespace
}  // namespace tolvane::mcp_socket
