// A host pool's own facts: counters that saturate instead of wrapping, the
// keep-warm window asked by each side, and which eviction stamps what.

#include <gtest/gtest.h>

#include "gpu_coordination/host_pool.hpp"

namespace tolvane::gpu_coordination {
namespace {

using namespace std::chrono_literals;

// Had the first removal wrapped an unsigned counter, the render count would read as a huge number
// here, and the closing guard would bring it back to 0 instead of 1. The chat side gets one guard
// that is counted and released before its extra removal, so the floor is tried after normal use
// too.
TEST(InFlight, ADropBelowZeroLeavesZero) {
    auto in_flight = std::make_shared<InFlight>();
    in_flight->remove(BusyKind::Render);
    { BusyGuard chat(in_flight, BusyKind::ChatStream); }
    in_flight->remove(BusyKind::ChatStream);
    EXPECT_EQ(in_flight->read(), (InFlightCounts{0, 0}));
    BusyGuard render(in_flight, BusyKind::Render);
    EXPECT_EQ(in_flight->read(), (InFlightCounts{1, 0}));
}

TEST(InFlight, AMovedGuardCountsOnce) {
    auto in_flight = std::make_shared<InFlight>();
    {
        BusyGuard first(in_flight, BusyKind::Render);
        // Both guards leave scope together, yet one count was taken: the move hands the duty to
        // release it to the second guard.
        BusyGuard second = std::move(first);
        EXPECT_EQ(in_flight->read().render, 1u);
    }
    EXPECT_EQ(in_flight->read().render, 0u);
}

struct WindowCase {
    BusyKind stamped;
    BusyKind asking;
    // Time from the stamp to the question. With the 300 s window an age of 10 s leaves 290 s,
    // exactly 300 s still leaves 0 s, and 301 s gives no value.
    std::chrono::nanoseconds age;
    std::optional<std::chrono::nanoseconds> left;
};

class KeepWarm : public ::testing::TestWithParam<WindowCase> {};

TEST_P(KeepWarm, ProtectsOnlyTheOtherSideForTheWindow) {
    const WindowCase& c = GetParam();
    HostPool pool;
    const Clock::Instant at{1000s};
    pool.stamp_eviction(c.stamped, at);
    EXPECT_EQ(pool.keep_warm_remaining(c.asking, at + c.age), c.left);
}

INSTANTIATE_TEST_SUITE_P(
    Sides, KeepWarm,
    ::testing::Values(WindowCase{BusyKind::Render, BusyKind::ChatStream, 0s, 300s},
                      WindowCase{BusyKind::Render, BusyKind::ChatStream, 300s, 0s},
                      WindowCase{BusyKind::Render, BusyKind::ChatStream, 301s, std::nullopt},
                      WindowCase{BusyKind::ChatStream, BusyKind::Render, 10s, 290s},
                      WindowCase{BusyKind::Render, BusyKind::Render, 0s, std::nullopt},
                      WindowCase{BusyKind::ChatStream, BusyKind::ChatStream, 0s, std::nullopt}));

// The later chat stamp replaces the keep-warm record but must leave the render instant at 5 s.
TEST(HostPool, OnlyARenderEvictionStampsTheRenderInstant) {
    HostPool pool;
    pool.stamp_eviction(BusyKind::Render, Clock::Instant{5s});
    pool.stamp_eviction(BusyKind::ChatStream, Clock::Instant{9s});
    EXPECT_EQ(pool.render_evicted_at, Clock::Instant{5s});
    ASSERT_TRUE(pool.keep_warm);
    EXPECT_EQ(pool.keep_warm->side, BusyKind::ChatStream);
    // One millisecond into the window 299.999 s remain, which is reported as 299: part seconds are
    // dropped.
    EXPECT_EQ(keep_warm_secs(pool.keep_warm, Clock::Instant{9s} + 1ms), 299u);
}

}  // namespace
}  // namespace tolvane::gpu_coordination
