/*
 * Exercises the runtime's async pool, its blocking pool and the threads it gives to waiting work.
 * Work enters through the spawn methods or an executor's post; a Task hands back its Result
 * through get, or passes it to a continuation that then_on places on a chosen executor. Thread
 * names show where work ran, and latches with promises hold tasks in place where a test needs
 * threads to be busy. An exception in a task becomes an error in its Result, and work that a
 * stopped runtime cannot run ends as "task cancelled".
 */
#include "infra/runtime.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

#include <future>
#include <latch>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "infra/log_pipeline.hpp"
#include "support/captured_stream.hpp"
#include "support/queue_dispatcher.hpp"

namespace tolvane {
namespace {

using namespace std::chrono_literals;

// Linux limits a thread name to 15 characters and a terminating zero, hence the 16 bytes. They
// start zeroed, so a failed call yields an empty name, which fails the prefix checks.
std::string current_thread_name() {
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

// Routes log lines to a captured stream for the life of the fixture.
class RuntimeTest : public ::testing::Test {
protected:
    RuntimeTest() {
        auto pipeline = std::make_shared<log::LogPipeline>(log::LogFilter::parse("info").filter,
                                                           system_clock());
        pipeline->add_console(m_log.get(), log::Colour::Off);
        log::install_pipeline(std::move(pipeline));
    }
    // This body runs before the members are destroyed, so the pipeline is uninstalled while the
    // stream it writes to still exists.
    ~RuntimeTest() override { log::install_pipeline(nullptr); }

    testing::CapturedStream m_log;
    // Stands in for a main thread's queue: what is posted here runs on the test's own thread, when
    // the test calls run_one or run_pending.
    testing::QueueDispatcher m_main;
};

TEST_F(RuntimeTest, EachPoolRunsItsOwnWork) {
    Runtime runtime({.async_threads = 2, .blocking_threads = 2});
    Result<std::string> async_name = runtime.spawn(current_thread_name).get();
    Result<std::string> blocking_name = runtime.spawn_blocking(current_thread_name).get();
    ASSERT_TRUE(async_name && blocking_name);
    EXPECT_TRUE(async_name->starts_with("async-")) << *async_name;
    EXPECT_TRUE(blocking_name->starts_with("blocking-")) << *blocking_name;
}

TEST_F(RuntimeTest, ContinuationsHopBetweenExecutors) {
    Runtime runtime({.async_threads = 1, .blocking_threads = 1});
    const std::thread::id main_id = std::this_thread::get_id();
    std::thread::id ran_on;

    // The value passes through three threads: 20 from the blocking pool, 20 + 1 = 21 on the async
    // pool, then 21 * 2 = 42 as text on the test's thread.
    Task<std::string> task =
        runtime.spawn_blocking([] { return 20; })
            .then_on(runtime.async_executor(),
                     [](Result<int> value) {
                         EXPECT_TRUE(current_thread_name().starts_with("async-"));
                         return *value + 1;
                     })
            .then_on(m_main, [&ran_on](Result<int> value) {
                ran_on = std::this_thread::get_id();
                return std::to_string(*value * 2);
            });

    // This has to come before get: the last step runs only on this thread, which would otherwise
    // block waiting for work it must do itself.
    ASSERT_TRUE(m_main.run_one(5s));
    EXPECT_EQ(ran_on, main_id);
    EXPECT_EQ(task.get(), "42");
}

// then_on works both when the task is still running and when it has finished.
TEST_F(RuntimeTest, ContinuationOfAFinishedTask) {
    Runtime runtime({.async_threads = 1, .blocking_threads = 1});
    Task<int> done = runtime.spawn([] { return 5; });
    ASSERT_TRUE(done.wait_for(5s));
    Task<void> next = done.then_on(m_main, [](Result<int> value) { EXPECT_EQ(value, 5); });
    // The task has already ended, so then_on must have queued the continuation by the time it
    // returned; run_pending is expected to find exactly that one.
    EXPECT_EQ(m_main.run_pending(), 1u);
    EXPECT_TRUE(next.get());
}

TEST_F(RuntimeTest, ThrowingBodyBecomesAnErrorAndIsLogged) {
    Runtime runtime({.async_threads = 1, .blocking_threads = 1});
    Result<int> failed = runtime.spawn([]() -> int { throw std::runtime_error("boom"); }).get();
    // An int carries no what() text, so the message says "unknown exception" in its place.
    Result<void> odd = runtime.spawn_blocking([] { throw 7; }).get();

    ASSERT_FALSE(failed);
    // The display form puts "Internal error: " before the message; text(), used below, gives the
    // message alone.
    EXPECT_EQ(failed.error().display(), "Internal error: task failed with an exception: boom");
    ASSERT_FALSE(odd);
    EXPECT_EQ(odd.error().text(), "task failed with an exception: unknown exception");
    EXPECT_NE(m_log.text().find("] [ERROR] [runtime] task failed with an exception: boom\n"),
              std::string::npos)
        << m_log.text();

    // The single workers survived and keep serving.
    EXPECT_EQ(runtime.spawn([] { return 1; }).get(), 1);
    EXPECT_EQ(runtime.spawn_blocking([] { return 2; }).get(), 2);
}

TEST_F(RuntimeTest, ThrowingContinuationAndRawPostAreContained) {
    Runtime runtime({.async_threads = 1, .blocking_threads = 1});
    Result<int> result =
        runtime.spawn([] { return 1; })
            .then_on(runtime.blocking_executor(),
                     [](Result<int>) -> int { throw std::logic_error("bad continuation"); })
            .get();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().text(), "task failed with an exception: bad continuation");

    // A raw post has no Task to carry the error, so the log is the one place it shows. The next
    // task goes to the same single worker, and getting its answer shows that the worker survived
    // and has moved past the throw.
    runtime.async_executor().post([] { throw std::runtime_error("raw post"); });
    EXPECT_EQ(runtime.spawn([] { return 3; }).get(), 3);
    EXPECT_NE(m_log.text().find("[runtime] task failed with an exception: raw post"),
              std::string::npos);
}

// A busy blocking pool must not hold up async work.
TEST_F(RuntimeTest, BlockingWorkDoesNotStarveAsyncTasks) {
    Runtime runtime({.async_threads = 1, .blocking_threads = 2});
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::latch both_busy(2);
    for (int i = 0; i < 2; ++i) {
        runtime.spawn_blocking([&both_busy, released] {
            both_busy.count_down();
            released.wait();
        });
    }
    // Both blocking threads must be held before the async task starts, or the test would prove
    // nothing.
    both_busy.wait();
    Task<int> quick = runtime.spawn([] { return 9; });
    // EXPECT lets the test go on to release the two held tasks even when this check fails.
    EXPECT_TRUE(quick.wait_for(2s));
    release.set_value();
    EXPECT_EQ(quick.get(), 9);
}

// Work that waits takes a thread of its own: with twice as many waits in
// flight as the async pool has threads, async work still runs at once.
TEST_F(RuntimeTest, WaitingWorkLeavesTheAsyncPoolFree) {
    Runtime runtime({.async_threads = 2, .blocking_threads = 2});
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::latch all_waiting(4);
    std::vector<Task<std::string>> waits;
    for (int i = 0; i < 4; ++i) {
        waits.push_back(runtime.spawn_waiting([&all_waiting, released] {
            all_waiting.count_down();
            released.wait();
            return current_thread_name();
        }));
    }
    // None of the four can end before the release, so this returns only if all four run at once,
    // which neither pool of two threads could manage.
    all_waiting.wait();
    Task<int> quick = runtime.spawn([] { return 9; });
    EXPECT_TRUE(quick.wait_for(50ms));
    release.set_value();
    EXPECT_EQ(quick.get(), 9);
    for (Task<std::string>& wait : waits) {
        Result<std::string> name = wait.get();
        ASSERT_TRUE(name);
        EXPECT_TRUE(name->starts_with("waiting-")) << *name;
    }
}

TEST_F(RuntimeTest, ShutdownWithAHungTaskReturnsWithinItsBound) {
    // Held by pointer so that the test can destroy the runtime while its work is still stuck.
    auto runtime =
        std::make_unique<Runtime>(RuntimeOptions{.async_threads = 1, .blocking_threads = 1});
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::latch started(2);
    Task<int> hung = runtime->spawn_blocking([&started, released] {
        started.count_down();
        released.wait();
        return 1;
    });
    // Waiting work is waited for within the same bound.
    Task<int> hung_waiting = runtime->spawn_waiting([&started, released] {
        started.count_down();
        released.wait();
        return 4;
    });
    started.wait();
    // The only blocking thread is held by the first task, so this one stays in the queue until
    // shutdown drops it.
    Task<int> queued = runtime->spawn_blocking([] { return 2; });

    auto begin = std::chrono::steady_clock::now();
    EXPECT_FALSE(runtime->shutdown(200ms));
    auto took = std::chrono::steady_clock::now() - begin;
    // The lower limit shows that shutdown used nearly all of its 200 ms before giving up; the
    // upper one leaves slack for a loaded machine.
    EXPECT_GE(took, 190ms);
    EXPECT_LT(took, 1500ms);

    // Work queued behind the hung task never runs; new work is refused.
    Result<int> dropped = queued.get();
    ASSERT_FALSE(dropped);
    EXPECT_EQ(dropped.error().text(), "task cancelled");
    // The loop copies each Task out of the initializer list, so Task has to stay copyable.
    for (Task<int> refused :
         {runtime->spawn([] { return 3; }), runtime->spawn_waiting([] { return 3; })}) {
        Result<int> answer = refused.get();
        ASSERT_FALSE(answer);
        EXPECT_EQ(answer.error().text(), "task cancelled");
    }

    // The runtime may go away while the stuck work still runs; it finishes on its own.
    runtime.reset();
    release.set_value();
    // The results arrive after the runtime is gone, so a task's state must not live inside the
    // Runtime object.
    EXPECT_EQ(hung.get(), 1);
    EXPECT_EQ(hung_waiting.get(), 4);
}

TEST_F(RuntimeTest, IdleShutdownIsQuickAndContinuationsToAStoppedPoolAreCancelled) {
    Runtime runtime({.async_threads = 2, .blocking_threads = 2});
    Task<int> finished = runtime.spawn([] { return 1; });
    ASSERT_TRUE(finished.wait_for(5s));

    auto begin = std::chrono::steady_clock::now();
    EXPECT_TRUE(runtime.shutdown(5s));
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 1s);
    EXPECT_TRUE(runtime.shutdown(5s));  // idempotent

    // The source task has its value, but the pool meant to run the continuation has stopped. The
    // call to get must answer with the cancellation instead of waiting forever.
    Result<int> next =
        finished.then_on(runtime.async_executor(), [](Result<int> v) { return *v; }).get();
    ASSERT_FALSE(next);
    EXPECT_EQ(next.error().text(), "task cancelled");
}

}  // namespace
}  // namespace tolvane
