// The host pools as the memory manager keeps them: jobs in flight, the
// keep-warm window on the virtual clock, the decision slot per pool, and the
// published readings with this application's own state folded in.

#include <gtest/gtest.h>

#include <future>

#include "memory/manager.hpp"
#include "memory_fixture.hpp"

namespace tolvane::memory {
namespace {

using namespace std::chrono_literals;
using testing::MemoryFixture;
namespace gc = gpu_coordination;

// These tests look at a host from two sides: readings published for it, and the manager's own
// record of jobs, eviction stamps and decision slots. remote_pools() merges the two, so a host has
// to be published before its busy and keep-warm fields can be read there, while busy_kind and
// keep_warm_remaining answer without a published reading. published builds the smallest such
// reading, with the host key doubling as the label. Time comes from the fixture's virtual clock,
// except where a test waits for a second thread.
gc::RemotePoolInfo published(std::string host) {
    gc::RemotePoolInfo pool;
    pool.host_key = host;
    pool.label = host;
    return pool;
}

TEST(HostPools, AnUnknownHostIsIdleAndGetsNoPool) {
    MemoryFixture fixture;
    const std::string host = "10.0.0.5:8188";
    // Nothing has registered, marked or stamped this host. The two questions below answer with
    // zero counts and no window, and the merged reading afterwards carries no state of our own.
    EXPECT_EQ(fixture.manager->busy_kind(host), (gc::InFlightCounts{0, 0}));
    EXPECT_EQ(fixture.manager->keep_warm_remaining(host, gc::BusyKind::Render), std::nullopt);
    fixture.manager->coordination()->published_pools().publish(published(host),
                                                               fixture.clock.monotonic_now());
    const auto pools = fixture.manager->remote_pools();
    ASSERT_EQ(pools.size(), 1u);
    EXPECT_EQ(pools[0].busy, std::nullopt);
    EXPECT_EQ(pools[0].keep_warm_secs, std::nullopt);
}

TEST(HostPools, TheBusyKindFollowsTheGuardsAndARenderWins) {
    MemoryFixture fixture;
    const std::string host = "gpu:8188";
    fixture.manager->coordination()->published_pools().publish(published(host),
                                                               fixture.clock.monotonic_now());
    auto busy = [&] { return fixture.manager->remote_pools().at(0).busy; };
    std::optional<gc::BusyGuard> render_a(fixture.manager->mark_busy(host, gc::BusyKind::Render));
    std::optional<gc::BusyGuard> render_b(fixture.manager->mark_busy(host, gc::BusyKind::Render));
    std::optional<gc::BusyGuard> chat(fixture.manager->mark_busy(host, gc::BusyKind::ChatStream));
    // The counts are renders first, then chats: two render guards and one chat guard give {2, 1}.
    EXPECT_EQ(fixture.manager->busy_kind(host), (gc::InFlightCounts{2, 1}));
    EXPECT_EQ(busy(), gc::BusyKind::Render);
    // Both render guards have to go before the chat shows, since one remaining render would still
    // win.
    render_a.reset();
    render_b.reset();
    EXPECT_EQ(busy(), gc::BusyKind::ChatStream);
    chat.reset();
    EXPECT_EQ(busy(), std::nullopt);
    EXPECT_EQ(fixture.manager->busy_kind(host), (gc::InFlightCounts{0, 0}));
}

TEST(HostPools, TheKeepWarmWindowHoldsOnlyTheOtherSideOffFor300Seconds) {
    MemoryFixture fixture;
    const std::string host = "gpu:8188";
    fixture.manager->coordination()->published_pools().publish(published(host),
                                                               fixture.clock.monotonic_now());
    // Read after the publish, so the comparison below measures the stamp alone.
    const std::uint64_t changes = fixture.manager->coordination()->change_counter();
    fixture.manager->stamp_eviction(host, gc::BusyKind::Render);
    EXPECT_EQ(fixture.manager->coordination()->change_counter(), changes + 1);

    // The render side made the eviction, so chat is held off for the full window while another
    // render may go ahead at once.
    EXPECT_EQ(fixture.manager->keep_warm_remaining(host, gc::BusyKind::ChatStream), 300s);
    EXPECT_EQ(fixture.manager->keep_warm_remaining(host, gc::BusyKind::Render), std::nullopt);
    fixture.clock.advance(1ms);
    // 299.999 s remain, and the published figure is cut to whole seconds.
    EXPECT_EQ(fixture.manager->remote_pools().at(0).keep_warm_secs, 299u);
    fixture.clock.advance(300s - 1ms);
    // Exactly 300 s after the stamp the window is still there with nothing left of it. Zero and an
    // empty answer are different results, and it takes one more nanosecond to get the empty one.
    EXPECT_EQ(fixture.manager->keep_warm_remaining(host, gc::BusyKind::ChatStream), 0s);
    EXPECT_EQ(fixture.manager->remote_pools().at(0).keep_warm_secs, 0u);
    fixture.clock.advance(1ns);
    EXPECT_EQ(fixture.manager->keep_warm_remaining(host, gc::BusyKind::ChatStream), std::nullopt);
    EXPECT_EQ(fixture.manager->remote_pools().at(0).keep_warm_secs, std::nullopt);
}

TEST(HostPools, AChatWakeStampTellsThePollers) {
    MemoryFixture fixture;
    fixture.manager->stamp_chat_wake("gpu:11434");
    // The counter of a fresh manager starts at 0, so this one stamp brings it to 1.
    EXPECT_EQ(fixture.manager->coordination()->change_counter(), 1u);
    EXPECT_EQ(fixture.manager->keep_warm_remaining("gpu:11434", gc::BusyKind::Render), std::nullopt)
        << "a wake is no eviction";
}

TEST(HostPools, RemotePoolsComeOutInByteOrderOfTheirKeys) {
    MemoryFixture fixture;
    // Published in an order that differs from the expected one, so the sorting cannot pass by
    // accident.
    for (const char* host : {"10.0.0.5:8188", "10.0.0.12:8188", "10.0.0.5:11434"}) {
        fixture.manager->coordination()->published_pools().publish(published(host),
                                                                   fixture.clock.monotonic_now());
    }
    std::vector<std::string> keys;
    for (const auto& pool : fixture.manager->snapshot().remote_pools) keys.push_back(pool.host_key);
    EXPECT_EQ(keys,
              (std::vector<std::string>{"10.0.0.12:8188", "10.0.0.5:11434", "10.0.0.5:8188"}));
}

TEST(HostPools, ADecisionWaitsOnlyForItsOwnPool) {
    MemoryFixture fixture;
    auto first = fixture.manager->acquire_decision_slot("a:8188");
    ASSERT_TRUE(first);
    // Taken on the same thread while the first slot is held; if the pools shared one slot, this
    // call would never return.
    auto other = fixture.manager->acquire_decision_slot("b:8188");
    EXPECT_TRUE(other) << "another pool does not wait";
    auto same = std::async(std::launch::async, [&] {
        return fixture.manager->acquire_decision_slot("a:8188").has_value();
    });
    // This wait is in real time, as the call has no deadline on the virtual clock. The slot is
    // then moved into a short-lived local, whose end frees it.
    EXPECT_EQ(same.wait_for(50ms), std::future_status::timeout);
    { auto dropped = std::move(*first); }
    ASSERT_EQ(same.wait_for(5s), std::future_status::ready);
    EXPECT_TRUE(same.get());
}

}  // namespace
}  // namespace tolvane::memory
