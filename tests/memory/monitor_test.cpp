// The memory-pressure monitor: the 2048 MiB floor, the idle heavy service as
// the only one it unloads, a snapshot on every pass, its log cadence, and its
// 5 s period on the virtual clock.

#include <gtest/gtest.h>

#include <thread>

#include "memory/monitor.hpp"
#include "memory_fixture.hpp"
#include "support/captured_log.hpp"

namespace tolvane::memory {
namespace {

using namespace std::chrono_literals;
using testing::MemoryFixture;
using testing::MIB;

// A monitor pass reads the available memory, unloads the resident heavy service if it is idle and
// memory is below the floor, and sends a snapshot through the shell handle. Most tests call tick()
// directly, so no time has to pass; the last one runs the loop on its own thread and steps the
// shared virtual clock. The monitor and the manager read the same fixture machine, so one
// assignment to available_bytes changes what both see.
struct PressureCase {
    std::uint64_t available_mb;
    bool unloads;
};

class MonitorPressure : public ::testing::TestWithParam<PressureCase> {};

TEST_P(MonitorPressure, UnloadsTheIdleHeavyServiceOnlyBelowTheFloor) {
    MemoryFixture fixture;
    std::atomic<int> runs = 0;
    fixture.make_llm_resident(runs);
    // The largest byte count that still rounds down to the given number of MiB. For 2047 that is
    // one byte short of 2048 MiB, which must already count as below the floor.
    fixture.machine.available_bytes = GetParam().available_mb * MIB + MIB - 1;
    MemoryMonitor monitor(fixture.events.handle(), fixture.manager, fixture.machine.reader());
    monitor.tick();
    EXPECT_EQ(runs, GetParam().unloads ? 1 : 0);
    EXPECT_EQ(fixture.manager->snapshot().available_ram_mb, GetParam().available_mb);
    // Memory is still low on this second pass, but the first one cleared the resident service, so
    // the action must not run twice.
    monitor.tick();
    EXPECT_EQ(runs, GetParam().unloads ? 1 : 0) << "nothing resident is left to unload";
}

// The floor itself is not low: 2048 keeps the service, 2047 unloads it.
INSTANTIATE_TEST_SUITE_P(Floor, MonitorPressure,
                         ::testing::Values(PressureCase{2048, false}, PressureCase{2047, true},
                                           PressureCase{0, true}));

TEST(Monitor, AHeldGuardKeepsItsServiceUntilItIsReady) {
    MemoryFixture fixture;
    std::atomic<int> runs = 0;
    fixture.manager->register_unload(ServiceId::TtsCodec, fixture.counting_action(runs));
    fixture.machine.available_bytes = 100 * MIB;
    MemoryMonitor monitor(fixture.events.handle(), fixture.manager, fixture.machine.reader());
    std::optional<HeavyServiceGuard> guard(*fixture.manager->acquire_heavy(ServiceId::TtsCodec));
    // Memory is far below the floor here, yet the held guard makes the service Active, and that
    // alone protects it.
    monitor.tick();
    EXPECT_EQ(runs, 0) << "an active service is in use";
    guard.reset();
    // Without this the service would still be marked Active and the next pass would leave it
    // alone.
    fixture.releases.run_pending();
    monitor.tick();
    EXPECT_EQ(runs, 1);
    // Index 3 is TtsCodec in the snapshot's fixed service order.
    EXPECT_TRUE(std::holds_alternative<status::Unloaded>(
        fixture.manager->snapshot().services[3].lifecycle));
}

TEST(Monitor, EveryPassSendsASnapshotAndEverySixthLogs) {
    tolvane::testing::CapturedLog log("off,memory=info");
    MemoryFixture fixture;
    MemoryMonitor monitor(fixture.events.handle(), fixture.manager, fixture.machine.reader());
    for (int i = 0; i < 12; ++i) monitor.tick();
    EXPECT_EQ(fixture.events.payloads(SNAPSHOT_EVENT).size(), 12u);
    const std::string text = log.text();
    std::size_t lines = 0;
    // Counts the occurrences by searching on from one character past the last match.
    for (std::size_t at = text.find("monitor poll"); at != std::string::npos;
         at = text.find("monitor poll", at + 1)) {
        ++lines;
    }
    // The first pass logs in addition to the multiples of six, hence three lines for 12 passes and
    // not two.
    EXPECT_EQ(lines, 3u) << "polls 1, 6 and 12\n" << text;
    EXPECT_NE(text.find("monitor poll available_mb=20480 active_heavy=none mlx_active_mb=0.0 "
                        "mlx_cache_mb=0.0"),
              std::string::npos)
        << text;
}

TEST(Monitor, RunsAtOnceThenEveryFiveSecondsOfItsClock) {
    MemoryFixture fixture;
    MemoryMonitor monitor(fixture.events.handle(), fixture.manager, fixture.machine.reader());
    const CancellationToken stop;
    std::thread loop([&] { monitor.run(stop); });
    auto passes = [&] { return fixture.events.payloads(SNAPSHOT_EVENT).size(); };
    // Once the loop waits on the clock, its first pass is complete; reading the count earlier
    // would race with the thread.
    fixture.clock.wait_for_waiters(1);
    EXPECT_EQ(passes(), 1u);
    // One nanosecond short of the period, so the loop must not have made a second pass.
    fixture.clock.advance(5s - 1ns);
    fixture.clock.wait_for_waiters(1);
    EXPECT_EQ(passes(), 1u);
    fixture.clock.advance(1ns);
    fixture.clock.wait_for_waiters(1);
    EXPECT_EQ(passes(), 2u);
    fixture.clock.advance(5s);
    fixture.clock.wait_for_waiters(1);
    EXPECT_EQ(passes(), 3u);
    // Must come before the join. The clock is not advanced again, so the cancellation itself has
    // to end the loop's wait.
    stop.cancel();
    loop.join();
}

}  // namespace
}  // namespace tolvane::memory
