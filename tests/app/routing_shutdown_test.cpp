// The two shutdown commands through the dispatcher, with their states injected.

#include <gtest/gtest.h>

#include <atomic>

#include "app/shutdown.hpp"
#include "dispatch_harness.hpp"

namespace tolvane::app {
namespace {

TEST(ShutdownRouting, PrepareRaisesTheFlagAndExitAsksForStatusZero) {
    testing::DispatchHarness harness;
    auto shutdown = std::make_shared<ShutdownState>();
    // Starts at -1, a value the command doesn't send, so reading 0 at the end proves that the exit
    // request was really made.
    auto exit_code = std::make_shared<std::atomic<int>>(-1);
    harness.state().manage(shutdown);
    // The exit request is a callable held in the managed state. This one records the status it is
    // given, so the test process lives on to check it.
    harness.state().manage(
        std::make_shared<ExitRequest>(ExitRequest{[exit_code](int code) { *exit_code = code; }}));

    const auto prepared = harness.call("shutdown_prepare", "{}");
    EXPECT_TRUE(prepared.ok) << prepared.text;
    EXPECT_EQ(prepared.text, "null");
    EXPECT_TRUE(shutdown->is_shutting_down());

    const auto exited = harness.call("shutdown_exit", "{}");
    EXPECT_TRUE(exited.ok) << exited.text;
    EXPECT_EQ(exit_code->load(), 0);
}

}  // namespace
}  // namespace tolvane::app
