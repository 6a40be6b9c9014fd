// The memory manager's bookkeeping: the snapshot on machines of each tier,
// the unload of a service and what its action reported, the events it sends,
// and the registration of remote services with their pools.

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "gpu_coordination/coordination_state.hpp"
#include "infra/json/codec.hpp"
#include "memory/manager.hpp"
#include "memory/service_registry.hpp"
#include "memory_fixture.hpp"
#include "support/captured_log.hpp"

namespace tolvane::memory {
namespace {

using namespace std::chrono_literals;
using testing::GIB;
using testing::MemoryFixture;
namespace gc = gpu_coordination;

// The tests drive a manager through registration, guards and unloads, then compare its snapshot,
// events and log lines with exact text. An unload runs the registered action, which may leave an
// outcome in the shared coordination state; unload_service takes it from there, and an outcome
// that did not act keeps the lifecycle unchanged and sends no event. An action that records
// nothing counts as having acted. recording builds such an action with or without an outcome; it
// keeps the state alive through a shared pointer but holds `runs` by reference, so the counter
// must outlive the calls.
UnloadAction recording(std::shared_ptr<gc::GpuCoordinationState> state, gc::RemoteService remote,
                       std::optional<gc::EvictionOutcome> outcome, std::atomic<int>& runs) {
    return std::make_shared<const std::function<void()>>([state, remote, outcome, &runs] {
        ++runs;
        if (outcome) state->record_eviction_outcome(remote, *outcome);
    });
}

TEST(MemorySnapshot, AFreshManagerListsTheSixLocalServicesUnloaded) {
    MemoryFixture fixture(32 * GIB);
    fixture.machine.available_bytes = 20 * GIB;
    // A second manager with neither shell handle nor release executor: a snapshot needs just the
    // memory reader and the clock. The 20 GiB set above appear as 20 * 1024 = 20480 MB.
    auto manager =
        MemoryManager::create({.memory = fixture.machine.reader(), .clock = &fixture.clock});
    // The % marks are plain placeholders that row() replaces by search; no printf-style formatting
    // is involved.
    const std::string service =
        R"({"id":"%s","weight":"%w","lifecycle":{"state":"unloaded"},"budget":%b,"allowed":true,"warned":false})";
    auto row = [&](std::string id, std::string weight, std::string budget) {
        // Works on a copy, so the template keeps its three placeholders for the next row.
        std::string out = service;
        out.replace(out.find("%s"), 2, id);
        out.replace(out.find("%w"), 2, weight);
        out.replace(out.find("%b"), 2, budget);
        return out;
    };
    // The text is compared as a whole, so key order, number format and service order all count.
    // Other tests rely on that order when they index the list: 0 is llm, 3 is tts_codec.
    const std::string expected =
        R"({"ram_tier":"performance","total_ram_gb":32,"available_ram_mb":20480,"active_heavy_service":null,"services":[)" +
        row("llm", "heavy",
            R"({"estimated_ram_mb":3000,"min_system_ram_gb":6,"recommended_ram_gb":8})") +
        "," +
        row("embedding", "light",
            R"({"estimated_ram_mb":2500,"min_system_ram_gb":6,"recommended_ram_gb":8})") +
        "," +
        row("tts_zarozav", "light",
            R"({"estimated_ram_mb":400,"min_system_ram_gb":4,"recommended_ram_gb":6})") +
        "," +
        row("tts_codec", "heavy",
            R"({"estimated_ram_mb":1500,"min_system_ram_gb":8,"recommended_ram_gb":12})") +
        "," +
        row("tts_codec_mlx", "heavy",
            R"({"estimated_ram_mb":1500,"min_system_ram_gb":8,"recommended_ram_gb":12})") +
        "," +
        row("image_gen_flux", "heavy",
            R"({"estimated_ram_mb":4000,"min_system_ram_gb":12,"recommended_ram_gb":16})") +
        R"(],"mlx_active_mb":0.0,"mlx_cache_mb":0.0,"remote_pools":[]})";
    EXPECT_EQ(json::to_text(manager->snapshot()), expected);
}

// One machine size with the tier and flags expected from it. total_ram_gb is in whole GiB, rounded
// down.
struct TierCase {
    std::uint64_t total_bytes;
    RamTier tier;
    std::uint64_t total_ram_gb;
    bool codec_allowed;  // tts_codec, tts_codec_mlx and image_gen_flux alike
    bool flux_warned;
};

class MemorySnapshotTier : public ::testing::TestWithParam<TierCase> {};

TEST_P(MemorySnapshotTier, TheTierDecidesTheFlagsOfEachService) {
    const TierCase& c = GetParam();
    MemoryFixture fixture(c.total_bytes);
    const MemorySnapshot snapshot = fixture.manager->snapshot();
    EXPECT_EQ(snapshot.ram_tier, c.tier);
    EXPECT_EQ(snapshot.total_ram_gb, c.total_ram_gb);
    EXPECT_EQ(fixture.manager->ram_tier(), c.tier);
    for (const ServiceInfo& info : snapshot.services) {
        // These three services depend on the tier; the others are allowed on the machines tested
        // here, down to 8 GiB.
        const bool gated = info.id == ServiceId::TtsCodec || info.id == ServiceId::TtsCodecMlx ||
                           info.id == ServiceId::ImageGenFlux;
        EXPECT_EQ(info.allowed, gated ? c.codec_allowed : true) << display_name(info.id);
        // The warning belongs to ImageGenFlux alone. On the Constrained machines it is refused
        // outright and therefore not warned about.
        EXPECT_EQ(info.warned, info.id == ServiceId::ImageGenFlux && c.flux_warned)
            << display_name(info.id);
    }
}

// The cases sit on both sides of the tier limits. One byte under 12 GiB rounds down to 11 and is
// Constrained, while 12 GiB exactly is Standard. The flux warning shows on the Standard machines
// and is gone at 16 GiB, where the tier becomes Performance.
INSTANTIATE_TEST_SUITE_P(
    Machines, MemorySnapshotTier,
    ::testing::Values(TierCase{8 * GIB, RamTier::Constrained, 8, false, false},
                      TierCase{12 * GIB - 1, RamTier::Constrained, 11, false, false},
                      TierCase{12 * GIB, RamTier::Standard, 12, true, true},
                      // 15.6 GiB: a 16 GiB machine minus reserved memory stays standard.
                      TierCase{15 * GIB + 600 * testing::MIB, RamTier::Standard, 15, true, true},
                      TierCase{16 * GIB, RamTier::Performance, 16, true, false}));

TEST(MemoryUnload, AServiceWithoutActionIsUnloadedByBookkeeping) {
    // The capture is in place before the fixture builds its manager, and its filter lets through
    // the memory target from info level up.
    tolvane::testing::CapturedLog log("off,memory=info");
    MemoryFixture fixture;
    // Nothing was registered for this service, so there is no action to run. The unload still
    // counts as acted and sends its event, although the service was unloaded from the start.
    const gc::EvictionOutcome outcome = fixture.manager->unload_service(ServiceId::TtsZarozav);
    EXPECT_TRUE(gc::acted(outcome));
    ASSERT_EQ(fixture.service_changes().size(), 1u);
    EXPECT_EQ(fixture.service_changes()[0],
              R"({"service":"tts_zarozav","lifecycle":{"state":"unloaded"},"active_heavy":null})");
    EXPECT_NE(log.text().find("service unloaded service=tts_zarozav"), std::string::npos)
        << log.text();
}

TEST(MemoryUnload, UnloadingTheResidentHeavyServiceClearsItEverywhere) {
    MemoryFixture fixture;
    std::atomic<int> runs = 0;
    fixture.manager->register_unload(ServiceId::Llm, fixture.counting_action(runs));
    {
        auto guard = fixture.manager->acquire_heavy(ServiceId::Llm);
        ASSERT_TRUE(guard);
    }
    // Runs the queued release step, so the unload below meets an idle resident service and no late
    // step is left over.
    fixture.releases.run_pending();
    // An ASSERT, because the check for an empty active service further down would prove nothing if
    // Llm had not been resident here.
    ASSERT_EQ(fixture.manager->snapshot().active_heavy_service, ServiceId::Llm);

    fixture.manager->unload(ServiceId::Llm);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(fixture.manager->snapshot().active_heavy_service, std::nullopt);
    EXPECT_EQ(fixture.service_changes().back(),
              R"({"service":"llm","lifecycle":{"state":"unloaded"},"active_heavy":null})");
}

TEST(MemoryUnload, AnActionThatDidNotActLeavesTheServiceAsItWas) {
    tolvane::testing::CapturedLog log("off,memory=info");
    MemoryFixture fixture;
    std::atomic<int> runs = 0;
    // The action does run, but it reports TimedOut through the coordination state. That report,
    // and not the mere run, decides whether the service changes.
    fixture.manager->register_remote_unload(
        ServiceId::RemoteChat, "gpu:11434",
        recording(fixture.manager->coordination(), gc::RemoteService::Chat,
                  gc::eviction::TimedOut{}, runs));
    // Counted after the registration, so the comparison below covers the unload alone.
    const auto events_before = fixture.service_changes().size();
    const gc::EvictionOutcome outcome = fixture.manager->unload_service(ServiceId::RemoteChat);
    EXPECT_TRUE(std::holds_alternative<gc::eviction::TimedOut>(outcome));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(fixture.service_changes().size(), events_before) << "no event for a no-op";
    EXPECT_NE(log.text().find("unload did not act — leaving the service exactly as it was "
                              "service=remote_chat reason=the backend didn't answer inside the "
                              "unload budget"),
              std::string::npos)
        << log.text();
    // The slot was emptied: a later run whose action records nothing acted.
    EXPECT_EQ(fixture.manager->coordination()->take_eviction_outcome(gc::RemoteService::Chat),
              std::nullopt);
}

TEST(MemoryUnload, AnOutcomeLeftByAnEarlierRunIsNeverReportedLater) {
    MemoryFixture fixture;
    std::atomic<int> runs = 0;
    fixture.manager->register_remote_unload(
        ServiceId::RemoteComfy, "gpu:8188",
        recording(fixture.manager->coordination(), gc::RemoteService::Comfy, std::nullopt, runs));
    // Puts a stale outcome in Comfy's slot before the unload. The registered action records
    // nothing, so unless the slot is cleared before the action runs, this Declined would be taken
    // for its result and acted() would be false.
    fixture.manager->coordination()->record_eviction_outcome(
        gc::RemoteService::Comfy, gc::eviction::Declined{"a render is queued"});
    EXPECT_TRUE(gc::acted(fixture.manager->unload_service(ServiceId::RemoteComfy)));
}

TEST(MemoryUnload, WithoutAShellHandleLifecyclesChangeButNothingIsSent) {
    MemoryFixture fixture;
    // This manager shares the fixture's machine, clock and release queue but never gets
    // set_app_handle. The fixture's event log is attached to the other manager, so it must stay
    // empty.
    auto quiet = MemoryManager::create({.memory = fixture.machine.reader(),
                                        .clock = &fixture.clock,
                                        .release_executor = &fixture.releases});
    {
        auto guard = quiet->acquire_heavy(ServiceId::Llm);
        ASSERT_TRUE(guard);
    }
    // The guard is gone but its release step has not been run, so the lifecycle still reads
    // Active. Index 0 is Llm.
    EXPECT_TRUE(std::holds_alternative<status::Active>(quiet->snapshot().services[0].lifecycle));
    quiet->unload(ServiceId::Llm);
    EXPECT_TRUE(std::holds_alternative<status::Unloaded>(quiet->snapshot().services[0].lifecycle));
    EXPECT_TRUE(fixture.service_changes().empty());
}

TEST(MemoryRegistration, ALocalActionRegisteredForARemoteServiceIsDropped) {
    MemoryFixture fixture;
    std::atomic<int> runs = 0;
    // register_unload takes no host key; a remote service has to come in through
    // register_remote_unload, which does. The action passed here is therefore dropped and the
    // unload below finds nothing to run.
    fixture.manager->register_unload(ServiceId::RemoteChat, fixture.counting_action(runs));
    fixture.manager->unload(ServiceId::RemoteChat);
    EXPECT_EQ(runs, 0);
}

TEST(MemoryRegistration, RegisteringAgainReplacesTheActionAndTheHost) {
    MemoryFixture fixture;
    std::atomic<int> first = 0;
    std::atomic<int> second = 0;
    fixture.manager->register_remote_unload(ServiceId::RemoteChat, "old:11434",
                                            fixture.counting_action(first));
    fixture.manager->register_remote_unload(ServiceId::RemoteChat, "new:11434",
                                            fixture.counting_action(second));
    // The second registration replaces the host key together with the action, so the service does
    // not stay tied to the old pool.
    EXPECT_EQ(fixture.manager->host_of_service(ServiceId::RemoteChat), "new:11434");
    fixture.manager->unload(ServiceId::RemoteChat);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    // A local service has no host key, even on a manager that knows remote ones.
    EXPECT_EQ(fixture.manager->host_of_service(ServiceId::Llm), std::nullopt);
}

// A pool's stamp survives only as long as the pool does.
bool pool_kept(MemoryManager& manager, const std::string& host) {
    // Asks for the chat side because the test stamps a render, and a stamp holds off just the
    // other side. The virtual clock stands still in that test, so an empty answer means the pool
    // is gone and not that its window ran out.
    return manager.keep_warm_remaining(host, gc::BusyKind::ChatStream).has_value();
}

TEST(MemoryRegistration, AHostPoolGoesWithTheLastServiceAndJobOnIt) {
    tolvane::testing::CapturedLog log("off,memory=info");
    MemoryFixture fixture;
    std::atomic<int> runs = 0;
    const std::string host = "gpu:8188";
    fixture.manager->register_remote_unload(ServiceId::RemoteChat, host,
                                            fixture.counting_action(runs));
    fixture.manager->register_remote_unload(ServiceId::RemoteComfy, host,
                                            fixture.counting_action(runs));
    // Leaves a mark on the pool that a newly created pool for the same host would not have.
    fixture.manager->stamp_eviction(host, gc::BusyKind::Render);

    fixture.manager->deregister_remote(ServiceId::RemoteComfy);
    EXPECT_TRUE(pool_kept(*fixture.manager, host)) << "remote_chat still uses it";
    {
        // From here the render guard counts as a user of the pool. Once remote_chat is
        // deregistered no service is left on the host, and this guard alone keeps the pool.
        auto render = fixture.manager->mark_busy(host, gc::BusyKind::Render);
        fixture.manager->deregister_remote(ServiceId::RemoteChat);
        EXPECT_TRUE(pool_kept(*fixture.manager, host)) << "a render is in flight there";
    }
    EXPECT_NE(log.text().find("deregistered remote service service=remote_chat pool=gpu:8188 "
                              "pool_kept=true"),
              std::string::npos)
        << log.text();

    // Repeats the registration with no job in flight. Now the deregistration finds neither service
    // nor job on the host, so the pool goes and takes its stamp along.
    fixture.manager->register_remote_unload(ServiceId::RemoteComfy, host,
                                            fixture.counting_action(runs));
    fixture.manager->deregister_remote(ServiceId::RemoteComfy);
    EXPECT_FALSE(pool_kept(*fixture.manager, host)) << "a new pool starts from the default";
}

TEST(MemoryRegistration, DeregisteringALocalServiceChangesAndLogsNothing) {
    tolvane::testing::CapturedLog log("off,memory=info");
    MemoryFixture fixture;
    fixture.manager->deregister_remote(ServiceId::Llm);
    // Local services keep their rows for good; deregister_remote must not take Llm out of the
    // list.
    EXPECT_EQ(fixture.manager->snapshot().services.size(), ALL_SERVICES.size());
    EXPECT_EQ(log.text().find("deregistered"), std::string::npos);
}

}  // namespace
}  // namespace tolvane::memory
