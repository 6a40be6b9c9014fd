// The cancellation token: copies share one state, a cancel wakes every waiter
// on every copy at once, dropping never cancels, and a deadline is read on
// the injected clock.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>
#include <vector>

#include "infra/cancellation_token.hpp"

namespace tolvane {
namespace {

using namespace std::chrono_literals;

// Long enough that a waiter which missed the cancel fails the test.
constexpr auto ANSWER_BOUND = 5s;

TEST(CancellationToken, ACancelOnAnyCopyWakesEveryWaiterOnEveryCopy) {
    const VirtualClock clock;
    const CancellationToken token;
    std::vector<std::future<WaitEnd>> waiters;
    for (int i = 0; i < 3; ++i) {
        waiters.push_back(std::async(std::launch::async, [copy = token, &clock] {
            return copy.wait_until(Clock::Instant::max(), clock);
        }));
    }
    std::optional<CancellationToken> other(token);
    other->cancel();
    for (auto& waiter : waiters) {
        ASSERT_EQ(waiter.wait_for(ANSWER_BOUND), std::future_status::ready)
            << "a waiter missed the cancel";
        EXPECT_EQ(waiter.get(), WaitEnd::Cancelled);
    }
    EXPECT_TRUE(token.is_cancelled());
}

TEST(CancellationToken, DroppingACopyNeverCancels) {
    const CancellationToken token;
    { const CancellationToken copy(token); }
    EXPECT_FALSE(token.is_cancelled());
}

TEST(CancellationToken, TheDeadlineIsReadOnTheInjectedClock) {
    VirtualClock clock;
    const CancellationToken token;
    const Clock::Instant deadline = clock.monotonic_now() + 3600s;
    auto waiter = std::async(std::launch::async, [&] { return token.wait_until(deadline, clock); });
    clock.wait_for_waiters(1);
    clock.advance(3599s);
    EXPECT_EQ(clock.waiters(), 1U) << "ended before its deadline";
    clock.advance(1s);
    ASSERT_EQ(waiter.wait_for(ANSWER_BOUND), std::future_status::ready);
    EXPECT_EQ(waiter.get(), WaitEnd::Elapsed);
}

TEST(CancellationToken, ACancelledTokenWinsOverAPassedDeadline) {
    const VirtualClock clock;
    const CancellationToken token;
    EXPECT_EQ(token.wait_until(clock.monotonic_now(), clock), WaitEnd::Elapsed);
    token.cancel();
    EXPECT_EQ(token.wait_until(clock.monotonic_now(), clock), WaitEnd::Cancelled);
}

}  // namespace
}  // namespace tolvane
