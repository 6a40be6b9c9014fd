/*
 * Posts tasks to a dispatcher and runs the GLib default main context by hand to see which of them
 * run, on which thread and in what order. The test's own thread plays the main loop, so a posted
 * task can run only inside drain(), and what the tasks wrote can be read without a lock
 * afterwards.
 */
#include "shell/glib_main_thread_dispatcher.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

namespace tolvane::shell {
namespace {

// Runs the default main context until nothing is pending.
void drain() {
    // FALSE means do not block: the call returns FALSE as soon as no source is ready, which ends
    // the loop instead of waiting for more work.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

TEST(GlibMainThreadDispatcher, RunsPostedWorkOnTheLoopInPostingOrder) {
    GlibMainThreadDispatcher dispatcher;
    std::vector<int> ran;
    const auto loop_thread = std::this_thread::get_id();
    std::jthread poster([&] {
        for (int i = 0; i < 50; ++i) {
            // `i` is copied because the task runs long after the loop has moved on; `ran` can be a
            // reference because it outlives drain().
            dispatcher.post([&ran, i, loop_thread] {
                EXPECT_EQ(std::this_thread::get_id(), loop_thread);
                ran.push_back(i);
            });
        }
    });
    poster.join();
    EXPECT_TRUE(ran.empty());  // nothing runs until the loop does
    drain();
    ASSERT_EQ(ran.size(), 50u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(ran[static_cast<std::size_t>(i)], i);
}

TEST(GlibMainThreadDispatcher, DropsWorkOnceClosed) {
    GlibMainThreadDispatcher dispatcher;
    int ran = 0;
    dispatcher.post([&] { ++ran; });  // queued before closing
    // Closing also discards what is already queued, so neither the task before it nor the one
    // after it runs.
    dispatcher.close();
    dispatcher.post([&] { ++ran; });
    drain();
    EXPECT_EQ(ran, 0);
}

TEST(GlibMainThreadDispatcher, AThrowingTaskDoesNotStopTheNext) {
    GlibMainThreadDispatcher dispatcher;
    bool second = false;
    dispatcher.post([] { throw std::runtime_error("boom"); });
    dispatcher.post([&] { second = true; });
    // The exception must not leave drain() either: it would end the test before the second task is
    // checked.
    drain();
    EXPECT_TRUE(second);
}

TEST(GlibMainThreadDispatcher, IsIdleOnlyWhileOpenWithNothingWaiting) {
    GlibMainThreadDispatcher dispatcher;
    EXPECT_TRUE(dispatcher.is_idle());
    bool idle_while_running = false;
    dispatcher.post([&] { idle_while_running = dispatcher.is_idle(); });
    dispatcher.post([] {});
    EXPECT_FALSE(dispatcher.is_idle());
    drain();
    // The first task ran while the second still waited.
    EXPECT_FALSE(idle_while_running);
    EXPECT_TRUE(dispatcher.is_idle());
    dispatcher.close();
    EXPECT_FALSE(dispatcher.is_idle());
}

}  // namespace
}  // namespace tolvane::shell
