// The one-permit decision slot: first come first served, a bounded wait on
// the virtual clock that gives its place up, and closing.

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "gpu_coordination/decision_slot.hpp"

namespace tolvane::gpu_coordination {
namespace {

using namespace std::chrono_literals;

TEST(DecisionSlot, WaitersEnterInTheOrderTheyArrived) {
    auto slot = DecisionSlot::create();
    VirtualClock clock;
    // The optional lets the test give the permit back at a chosen moment.
    std::optional<SlotPermit> held(*slot->acquire());
    std::mutex order_mutex;
    std::vector<int> order;
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i) {
        // Each waiter queues behind the previous one before the next starts.
        waiters.emplace_back([&, i] {
            auto permit = slot->acquire_until(Clock::Instant::max(), clock);
            // The permit is still held while the number is recorded, so the list shows the order
            // of entry.
            const std::lock_guard guard(order_mutex);
            order.push_back(i);
        });
        // Waiting until i + 1 threads sleep on the clock fixes the arrival order; without it the
        // threads could queue in any order.
        clock.wait_for_waiters(static_cast<std::size_t>(i) + 1);
    }
    held.reset();
    for (auto& waiter : waiters) waiter.join();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
}

TEST(DecisionSlot, ABoundedWaitThatRunsOutGivesItsPlaceUp) {
    auto slot = DecisionSlot::create();
    VirtualClock clock;
    std::optional<SlotPermit> held(*slot->acquire());
    auto bounded = std::async(std::launch::async, [&] {
        return slot->acquire_until(clock.monotonic_now() + 15s, clock)->has_value();
    });
    clock.wait_for_waiters(1);
    // One nanosecond short of the deadline, so the wait must still be going; the next advance
    // reaches it exactly. The 20ms between them is real time.
    clock.advance(15s - 1ns);
    EXPECT_EQ(bounded.wait_for(20ms), std::future_status::timeout);
    clock.advance(1ns);
    EXPECT_FALSE(bounded.get());
    held.reset();
    EXPECT_TRUE(slot->acquire_until(clock.monotonic_now(), clock)->has_value())
        << "the abandoned place does not block the slot";
}

TEST(DecisionSlot, ClosingRefusesQueuedAndLaterWaiters) {
    auto slot = DecisionSlot::create();
    VirtualClock clock;
    auto held = slot->acquire();
    auto queued = std::async(std::launch::async, [&] {
        // Here the outer result is checked: closing gives an error, whereas a wait that runs out
        // gives a value with no permit in it.
        return slot->acquire_until(Clock::Instant::max(), clock).has_value();
    });
    clock.wait_for_waiters(1);
    slot->close();
    // The first permit is still held, so the waiter was woken by the close and not by a free slot.
    EXPECT_FALSE(queued.get());
    EXPECT_FALSE(slot->acquire().has_value());
}

TEST(DecisionSlot, APermitMovedAwayIsGivenBackOnce) {
    auto slot = DecisionSlot::create();
    VirtualClock clock;
    {
        SlotPermit first = std::move(*slot->acquire());
        // Both objects are destroyed at the end of the block, the emptied one last, and the slot
        // must be free afterwards.
        SlotPermit moved = std::move(first);
    }
    EXPECT_TRUE(slot->acquire_until(clock.monotonic_now(), clock)->has_value());
}

}  // namespace
}  // namespace tolvane::gpu_coordination
