// The lock order, checked in development builds: the manager's lock is never
// requested by a thread that holds a pool's counters or the published pools,
// nor by one that holds it already (an event handler calling back in). Each
// violation stops the program before it can deadlock.

#include <gtest/gtest.h>

#include "gpu_coordination/lock_order.hpp"
#include "memory/manager.hpp"
#include "memory_fixture.hpp"

namespace tolvane::memory {
namespace {

using testing::MemoryFixture;
namespace lock_order = gpu_coordination::lock_order;

class LockOrder : public ::testing::Test {
protected:
    void SetUp() override {
        if (!lock_order::checks_enabled()) GTEST_SKIP() << "a release build checks nothing";
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
};

TEST_F(LockOrder, TheManagerIsNeverEnteredFromInsideAnInnerLock) {
    EXPECT_DEATH(
        {
            MemoryFixture fixture;
            const lock_order::InnerLockHeld counters;
            (void)fixture.manager->snapshot();
        },
        "lock order violated: the memory manager's lock requested while this thread holds an "
        "inner lock");
}

TEST_F(LockOrder, AnEventHandlerCallingBackIntoTheManagerIsStopped) {
    EXPECT_DEATH(
        {
            MemoryFixture fixture;
            std::shared_ptr<MemoryManager> manager = fixture.manager;
            manager->set_app_handle([manager](std::string_view, std::string) -> TextResult<void> {
                (void)manager->snapshot();
                return {};
            });
            manager->unload(ServiceId::Llm);
        },
        "lock order violated: the memory manager's lock requested while this thread holds it "
        "already");
}

TEST_F(LockOrder, InnerLocksInsideTheManagerAreAllowed) {
    MemoryFixture fixture;
    auto render = fixture.manager->mark_busy("gpu:8188", gpu_coordination::BusyKind::Render);
    fixture.manager->coordination()->published_pools().publish(
        gpu_coordination::RemotePoolInfo{.host_key = "gpu:8188"}, fixture.clock.monotonic_now());
    EXPECT_EQ(fixture.manager->snapshot().remote_pools.at(0).busy,
              gpu_coordination::BusyKind::Render);
}

}  // namespace
}  // namespace tolvane::memory
