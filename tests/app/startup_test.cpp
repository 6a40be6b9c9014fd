/*
 * Exercises the startup steps one by one: installing the log pipeline, building the command and
 * event registry, running a body on the context thread, and ending the process on a fatal error.
 * The logging test changes process-wide state and undoes it itself. The two exit tests run their
 * statement in a child process, so the test runner outlives it.
 */
#include "app/startup.hpp"

#include <gtest/gtest.h>

#include <pthread.h>
#include <utility>

#include <stdexcept>

#include "app/command_tables.hpp"
#include "infra/log.hpp"
#include "infra/log_pipeline.hpp"
#include "support/captured_stream.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::app {
namespace {

using tolvane::testing::CapturedStream;
using tolvane::testing::ScopedEnv;
using tolvane::testing::TempDir;

TEST(StartupLogging, LogsTheStartLineOnceAndRefusesASecondInstall) {
    TempDir app_dir;
    CapturedStream console;
    CapturedStream notes;
    log::LogEnvironment environment;
    environment.log_level = "debug";
    environment.no_color = "1";
    log::LogSetupOptions options{
        .environment = std::move(environment),
        .app_dir = app_dir.path(),
        .console = console.get(),
        .notes = notes.get(),
    };

    auto first = install_logging(options);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->log_level, "debug");
    EXPECT_NE(console.text().find("[INFO] [studio_lib] studio starting (log_level=debug, "
                                  "env=production)"),
              std::string::npos)
        << console.text();

    auto second = install_logging(options);
    // The pipeline is process-wide, so it is taken down before the assertions: a failed ASSERT
    // returns at once and would leave it installed after this test's captured streams are gone.
    log::install_pipeline(nullptr);
    ASSERT_FALSE(second.has_value());
    EXPECT_EQ(second.error(), "failed to set global default subscriber");
}

TEST(StartupRegistry, HoldsTheWholeCatalogueAndTheTypedEventsInOrder) {
    auto registry = build_typed_command_registry();
    ASSERT_TRUE(registry.has_value()) << registry.error();
    EXPECT_EQ(registry->catalogue.size(), all_commands().in_order().size());
    // An empty list would pass the loop below without checking anything.
    ASSERT_FALSE(registry->events.entries().empty());
    // Registered events keep the fixed order, whichever of them exist so far.
    std::size_t next = 0;
    // The index moves forward and does not go back. With a fixed order A, B, C, the entries A, C
    // stop at 0 and 2 and pass; C, A runs past the end on A and fails.
    for (const auto& entry : registry->events.entries()) {
        while (next < ipc::TYPED_EVENT_ORDER.size() && ipc::TYPED_EVENT_ORDER[next] != entry.name) {
            ++next;
        }
        ASSERT_LT(next, ipc::TYPED_EVENT_ORDER.size()) << entry.name << " out of order";
    }
}

TEST(StartupContextThread, RunsTheBodyOnAThreadWithTheLargeStack) {
    std::size_t stack = 0;
    bool other_thread = false;
    const pthread_t caller = pthread_self();
    auto ran = run_on_context_thread([&] {
        other_thread = pthread_equal(pthread_self(), caller) == 0;
        pthread_attr_t attributes;
        pthread_getattr_np(pthread_self(), &attributes);
        pthread_attr_getstacksize(&attributes, &stack);
        pthread_attr_destroy(&attributes);
    });
    // The body writes to locals captured by reference, so the checks below rely on it having
    // finished when the call returns.
    ASSERT_TRUE(ran.has_value()) << ran.error();
    EXPECT_TRUE(other_thread);
    EXPECT_GE(stack, CONTEXT_STACK_BYTES);
}

TEST(StartupContextThreadDeathTest, AFailingBuildExitsWith101AndOneLine) {
    EXPECT_EXIT((void)run_on_context_thread([] { throw std::runtime_error("broken table"); }),
                ::testing::ExitedWithCode(FATAL_EXIT_STATUS),
                "the generated application context failed during creation: broken table");
}

TEST(StartupDeathTest, FatalExitsWith101AndItsMessage) {
    EXPECT_EXIT(fatal("failed to init llama backend"), ::testing::ExitedWithCode(FATAL_EXIT_STATUS),
                "failed to init llama backend");
}

}  // namespace
}  // namespace tolvane::app
