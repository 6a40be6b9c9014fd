// The waitable clock: a virtual one wakes a wait exactly when a test moves it
// past the deadline and not before, a notify still ends a wait early, and
// the fair reader-writer lock lets no later reader overtake a queued writer.

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <shared_mutex>
#include <thread>

#include "infra/cancellation_token.hpp"
#include "infra/fifo_shared_mutex.hpp"
#include "infra/waitable_clock.hpp"

namespace tolvane {
namespace {

using namespace std::chrono_literals;

TEST(VirtualClock, ASleepEndsWhenTheClockReachesItsDeadline) {
    VirtualClock clock;
    auto sleeper = std::async(std::launch::async, [&] { clock.sleep_for(300s); });
    // The sleep's deadline counts from the clock's time when it begins, so the clock may move only
    // once the sleeper is waiting. Advancing earlier would leave it a full 300s still to go.
    clock.wait_for_waiters(1);
    clock.advance(300s - 1ns);
    // Real time, not virtual: it gives a sleeper woken 1ns too early the chance to show itself.
    EXPECT_EQ(sleeper.wait_for(20ms), std::future_status::timeout);
    EXPECT_EQ(clock.waiters(), 1u);
    clock.advance(1ns);
    // Checked before the sleeper is known to have returned, so the advance itself must take the
    // ended wait off the count.
    EXPECT_EQ(clock.waiters(), 0u) << "an ended wait is no longer pending";
    EXPECT_EQ(sleeper.wait_for(5s), std::future_status::ready);
}

TEST(VirtualClock, ANotifyEndsAWaitBeforeItsDeadline) {
    VirtualClock clock;
    std::mutex mutex;
    std::condition_variable_any signal;
    bool ready = false;
    auto waiter = std::async(std::launch::async, [&] {
        std::unique_lock lock(mutex);
        // The clock is never moved in this test, so only the notify can end this wait.
        return clock.wait_until(lock, signal, clock.monotonic_now() + 1h, [&] { return ready; });
    });
    clock.wait_for_waiters(1);
    {
        // Setting the flag under the waiter's mutex keeps the change from falling between its
        // check of the flag and its sleep, where the notify would be lost.
        const std::lock_guard guard(mutex);
        ready = true;
    }
    signal.notify_all();
    EXPECT_TRUE(waiter.get());
    EXPECT_EQ(clock.waiters(), 0u);
}

TEST(VirtualClock, ATokenWaitEndsOnCancelOrOnTheClock) {
    VirtualClock clock;
    const CancellationToken token;
    auto elapsed = std::async(std::launch::async,
                              [&] { return token.wait_until(clock.monotonic_now() + 5s, clock); });
    clock.wait_for_waiters(1);
    clock.advance(5s);
    EXPECT_EQ(elapsed.get(), WaitEnd::Elapsed);
    // No advance reaches this deadline, which leaves the cancel as the one way out.
    auto cancelled = std::async(std::launch::async,
                                [&] { return token.wait_until(Clock::Instant::max(), clock); });
    clock.wait_for_waiters(1);
    token.cancel();
    EXPECT_EQ(cancelled.get(), WaitEnd::Cancelled);
}

TEST(VirtualClock, TheWallClockMovesWithIt) {
    VirtualClock clock;
    const Clock::WallTime start = clock.now();
    clock.advance(90s);
    EXPECT_EQ(clock.now() - start, 90s);
    // The monotonic reading starts at zero, so it equals the sum of the advances.
    EXPECT_EQ(clock.monotonic_now(), Clock::Instant{90s});
}

TEST(FifoSharedMutex, AReaderArrivingAfterAQueuedWriterWaitsForIt) {
    FifoSharedMutex mutex;
    std::shared_lock first_reader(mutex);
    std::atomic<int> step = 0;
    std::atomic<bool> writer_waiting = false;
    std::thread writer([&] {
        // Set just before the lock call, so it shows that the thread runs, not that it has queued;
        // the sleep after the loop covers that gap.
        writer_waiting = true;
        const std::unique_lock lock(mutex);
        int expected = 0;
        // The writer moves step only from 0 to 1 and the reader only from 1 to 2. Were the reader
        // first, its exchange would fail and step would end at 1 instead of 2.
        step.compare_exchange_strong(expected, 1);
    });
    while (!writer_waiting) std::this_thread::yield();
    std::this_thread::sleep_for(100ms);  // lets the writer take its ticket
    std::thread reader([&] {
        const std::shared_lock lock(mutex);
        int expected = 1;
        step.compare_exchange_strong(expected, 2);
    });
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(step, 0) << "both wait behind the first reader";
    // Must come before the joins: both threads are blocked until this lock is released.
    first_reader.unlock();
    writer.join();
    reader.join();
    EXPECT_EQ(step, 2) << "the writer went first, then the later reader";
}

}  // namespace
}  // namespace tolvane
