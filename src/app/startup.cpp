/*
 * Brings the process up: environment files, logging, the command and event registry, and a body
 * run on a thread with a chosen stack size. Some failures return as text for the caller to handle,
 * while fatal() and an exception in the body end the process with FATAL_EXIT_STATUS.
 */
#include "app/startup.hpp"

#include <pthread.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "app/command_tables.hpp"
#include "app/env_files.hpp"
#include "infra/log.hpp"

namespace tolvane::app {
namespace {

std::atomic<bool> g_logging_installed{false};

struct ContextThreadCall {
    const std::function<void()>* body;
};

// An exception must not leave a pthread start routine, so both handlers lead to the exit at the
// end. _Exit runs no exit handlers or static destructors.
void* run_context_body(void* data) {
    const auto& call = *static_cast<ContextThreadCall*>(data);
    std::string failure;
    try {
        (*call.body)();
        return nullptr;
    } catch (const std::exception& error) {
        failure = error.what();
    } catch (...) {
        failure = "unknown error";
    }
    std::fprintf(stderr, "the generated application context failed during creation: %s\n",
                 failure.c_str());
    std::fflush(stderr);
    std::_Exit(FATAL_EXIT_STATUS);
}

}  // namespace

void fatal(std::string_view message) {
    // A string_view need not end in a null character, so its length is passed as the precision.
    std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
    std::fflush(stderr);
    std::exit(FATAL_EXIT_STATUS);
}

void load_environment(const std::filesystem::path& working_dir) {
    load_env_files(working_dir);
}

TextResult<log::LogSetupOutcome> install_logging(const log::LogSetupOptions& options) {
    // The exchange sets and tests in one step, so of two racing callers just one goes on.
    if (g_logging_installed.exchange(true)) {
        return std::unexpected(std::string("failed to set global default subscriber"));
    }
    log::LogSetupOutcome outcome = log::setup_logging(options);
    log::info("studio_lib", "studio starting (log_level={}, env=production)", outcome.log_level);
    return outcome;
}

TextResult<TypedCommandRegistry> build_typed_command_registry() {
    TypedCommandRegistry registry;
    registry.catalogue = all_commands().describe(registry.types);
    TRY(ipc::register_typed_events(registry.events, registry.types));
    return registry;
}

TextResult<void> run_on_context_thread(const std::function<void()>& body, std::size_t stack_bytes) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // The pthread calls return their error code instead of setting errno; a refused stack size
    // skips the creation and is reported below.
    int rc = pthread_attr_setstacksize(&attributes, stack_bytes);
    ContextThreadCall call{&body};
    pthread_t thread{};
    if (rc == 0) rc = pthread_create(&thread, &attributes, run_context_body, &call);
    pthread_attr_destroy(&attributes);
    if (rc != 0) {
        return std::unexpected("failed to spawn the context thread: " +
                               std::string(std::strerror(rc)));
    }
    // `call` lives in this frame and the thread reads it through a pointer, so the join must come
    // before the return.
    pthread_join(thread, nullptr);
    return {};
}

}  // namespace tolvane::app
