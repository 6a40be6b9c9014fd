// The heavy-service slot: the tier rule, one guard per pool at a time in
// arrival order, the unload of the other resident service, and the release
// step that never undoes a newer change.

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

#include "memory/acquire_heavy_error.hpp"
#include "memory/manager.hpp"
#include "memory_fixture.hpp"

namespace tolvane::memory {
namespace {

using namespace std::chrono_literals;
using testing::GIB;
using testing::MemoryFixture;
namespace gc = gpu_coordination;

// These tests take heavy guards from a manager on the fixture and read the result back from its
// snapshot, the sent events or a counter of unload runs. Dropping a guard frees the slot without
// further help, but the step that marks the service idle waits in the fixture's queue until
// run_pending. lifecycle_of picks one service out of a snapshot and throws for one without an
// entry. Its reference points into the snapshot, so a temporary snapshot serves it just to the end
// of the full expression.
const ServiceLifecycle& lifecycle_of(const MemorySnapshot& snapshot, ServiceId service) {
    for (const ServiceInfo& info : snapshot.services) {
        if (info.id == service) return info.lifecycle;
    }
    throw std::invalid_argument("not a local service");
}

TEST(HeavySlot, TheTierRefusesAtOnceEvenWhileTheSlotIsHeld) {
    MemoryFixture fixture(8 * GIB);
    auto held = fixture.manager->acquire_heavy(ServiceId::Llm);
    ASSERT_TRUE(held);
    // The Llm guard is still alive and this call is on the same thread, so a tier check placed
    // after the wait for the slot would hang here instead of refusing.
    auto refused = fixture.manager->acquire_heavy(ServiceId::TtsCodec);
    ASSERT_FALSE(refused);
    EXPECT_EQ(display_text(refused.error()),
              "tts_codec is not available on Constrained tier machines");
}

TEST(HeavySlot, TheResidentIdleServiceIsTakenAgainWithoutAReload) {
    MemoryFixture fixture;
    std::atomic<int> runs = 0;
    fixture.make_llm_resident(runs);
    EXPECT_TRUE(std::holds_alternative<status::Ready>(
        lifecycle_of(fixture.manager->snapshot(), ServiceId::Llm)));
    EXPECT_EQ(fixture.manager->snapshot().active_heavy_service, ServiceId::Llm)
        << "the model stays resident after the guard";

    auto again = fixture.manager->acquire_heavy(ServiceId::Llm);
    ASSERT_TRUE(again);
    // The counter belongs to Llm's unload action; zero means the second acquire reused the loaded
    // model and never went through an unload.
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(std::holds_alternative<status::Active>(
        lifecycle_of(fixture.manager->snapshot(), ServiceId::Llm)));
}

TEST(HeavySlot, AnotherHeavyServiceUnloadsTheResidentOneFirst) {
    MemoryFixture fixture;
    std::atomic<int> llm_unloads = 0;
    fixture.make_llm_resident(llm_unloads);

    auto codec = fixture.manager->acquire_heavy(ServiceId::TtsCodec);
    ASSERT_TRUE(codec);
    // The unload has to be finished when acquire_heavy returns, so the count is read without
    // running the release queue again.
    EXPECT_EQ(llm_unloads, 1);
    const MemorySnapshot snapshot = fixture.manager->snapshot();
    EXPECT_EQ(snapshot.active_heavy_service, ServiceId::TtsCodec);
    EXPECT_TRUE(std::holds_alternative<status::Unloaded>(lifecycle_of(snapshot, ServiceId::Llm)));
    EXPECT_EQ(
        fixture.service_changes().back(),
        R"({"service":"tts_codec","lifecycle":{"state":"active"},"active_heavy":"tts_codec"})");
}

TEST(HeavySlot, ASecondGuardWaitsUntilTheFirstIsDropped) {
    MemoryFixture fixture;
    std::optional<HeavyServiceGuard> first;
    // The optional lets reset() drop the guard in mid-test, before the scope ends.
    first.emplace(*fixture.manager->acquire_heavy(ServiceId::Llm));
    auto second = std::async(std::launch::async, [&] {
        // Reducing the result to a bool destroys the second guard on its own thread, before the
        // future becomes ready.
        return fixture.manager->acquire_heavy(ServiceId::Llm).has_value();
    });
    EXPECT_EQ(second.wait_for(50ms), std::future_status::timeout);
    first.reset();
    ASSERT_EQ(second.wait_for(5s), std::future_status::ready);
    EXPECT_TRUE(second.get());
}

TEST(HeavySlot, AReleaseStepNeverUndoesANewerUnload) {
    MemoryFixture fixture;
    { auto guard = fixture.manager->acquire_heavy(ServiceId::TtsCodec); }
    // The dropped guard's release step is still queued at this point, so the unload is the newer
    // change and the step below arrives late.
    fixture.manager->unload(ServiceId::TtsCodec);
    const auto events_before = fixture.service_changes().size();
    fixture.releases.run_pending();
    EXPECT_TRUE(std::holds_alternative<status::Unloaded>(
        lifecycle_of(fixture.manager->snapshot(), ServiceId::TtsCodec)));
    // The late step must stay silent too: an event here would tell listeners of a change that did
    // not happen.
    EXPECT_EQ(fixture.service_changes().size(), events_before);
}

TEST(HeavySlot, AServiceWithoutEntryStillTakesThePoolAndIsAnnounced) {
    MemoryFixture fixture;
    auto guard = fixture.manager->acquire_heavy(ServiceId::RemoteChat);
    ASSERT_TRUE(guard);
    // RemoteChat was never registered and has no row in the service list, so the test looks at the
    // active heavy service and the event instead of a lifecycle.
    EXPECT_EQ(fixture.manager->snapshot().active_heavy_service, ServiceId::RemoteChat);
    EXPECT_EQ(
        fixture.service_changes().back(),
        R"({"service":"remote_chat","lifecycle":{"state":"active"},"active_heavy":"remote_chat"})");
}

TEST(HeavySlot, ManyThreadsNeverHoldTwoHeavyServicesAtOnce) {
    MemoryFixture fixture;
    constexpr ServiceId SERVICES[] = {ServiceId::Llm, ServiceId::TtsCodec, ServiceId::ImageGenFlux};
    std::atomic<int> holders = 0;
    std::atomic<int> most = 0;
    std::atomic<int> acquired = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 40; ++i) {
                // The offset by t makes neighbouring threads ask for different services: thread 0
                // starts with Llm, thread 1 with TtsCodec, thread 2 with ImageGenFlux.
                auto guard = fixture.manager->acquire_heavy(SERVICES[(t + i) % 3]);
                if (!guard) continue;
                ++acquired;
                const int now = ++holders;
                int seen = most.load();
                // Raises `most` to `now` without losing a higher value from another thread. A
                // failed exchange reloads `seen`, and the loop ends once `seen` is at least `now`.
                while (now > seen && !most.compare_exchange_weak(seen, now)) {
                }
                std::this_thread::yield();
                // The count must fall while the guard is still held. After the guard's release the
                // next holder could count itself first, and `most` would reach 2 with the slot
                // working correctly.
                --holders;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    // A refused acquire is skipped by the continue above, so this total of 320 is what shows that
    // none was refused.
    EXPECT_EQ(acquired, 8 * 40);
    EXPECT_EQ(most, 1);
}

TEST(HeavySlot, AHeldHeavyGuardHoldsTheDecisionsOfItsPoolOff) {
    MemoryFixture fixture;
    auto guard = fixture.manager->acquire_heavy(ServiceId::Llm);
    ASSERT_TRUE(guard);
    auto blocked = std::async(std::launch::async, [&] {
        return fixture.manager->acquire_decision_slot_until(std::nullopt,
                                                            fixture.clock.monotonic_now() + 15s);
    });
    // The deadline is computed on the other thread. Advancing before that thread waits would move
    // its start as well, and the 15 s would never run out.
    fixture.clock.wait_for_waiters(1);
    fixture.clock.advance(15s);
    auto timed_out = blocked.get();
    ASSERT_TRUE(timed_out);
    // The result has two layers: the outer one holds because the call did not fail, the inner one
    // is empty because the time ran out.
    EXPECT_FALSE(timed_out->has_value()) << "a held heavy guard holds the decision off";
}

struct TextCase {
    AcquireHeavyError error;
    std::string text;
};

class AcquireHeavyText : public ::testing::TestWithParam<TextCase> {};

TEST_P(AcquireHeavyText, IsTheSentenceTheUserSees) {
    EXPECT_EQ(display_text(GetParam().error), GetParam().text);
}

// The sentences use their own service names: ImageGenFlux reads imagegen_flux here but
// image_gen_flux as an id in the snapshot's JSON.
INSTANTIATE_TEST_SUITE_P(
    Variants, AcquireHeavyText,
    ::testing::Values(
        TextCase{acquire_heavy::NotAllowedOnTier{ServiceId::ImageGenFlux, RamTier::Constrained},
                 "imagegen_flux is not available on Constrained tier machines"},
        TextCase{acquire_heavy::UnloadFailed{ServiceId::RemoteChat, "no answer"},
                 "failed to unload remote_chat: no answer"},
        TextCase{acquire_heavy::SemaphoreClosed{}, "failed to acquire heavy service semaphore"},
        TextCase{acquire_heavy::GpuBusy{ServiceId::RemoteComfy, gc::BusyKind::Render},
                 "remote_comfy is on a GPU that is running a render right now"},
        TextCase{acquire_heavy::GpuBusy{ServiceId::RemoteChat, gc::BusyKind::ChatStream},
                 "remote_chat is on a GPU that is streaming a chat reply right now"}));

}  // namespace
}  // namespace tolvane::memory
