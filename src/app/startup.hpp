#pragma once
// The steps of the desktop program's start-up that come before the window,
// in their order (the single-instance guard has already been taken, so a
// second launch never reaches them):
// 1. load_environment: the environment files, searched from the working folder;
// 2. install_logging: the log pipeline from LOG_LEVEL, NO_COLOR and
//    TOLVANE_DEV, then the line "studio starting (log_level=..., env=production)"
//    at INFO under `studio_lib`;
// 3. build_typed_command_registry: the command catalogue and the typed events;
// 4. run_on_context_thread: the application context, built on a thread with
//    an 8 MiB stack while the caller waits.
// A step that cannot go on ends the program through `fatal`.
//
// Threads: the main thread, once per process.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string_view>

#include "command/type_registry.hpp"
#include "infra/log_setup.hpp"
#include "infra/result.hpp"
#include "ipc/command_catalogue.hpp"
#include "ipc/typed_events.hpp"

namespace tolvane::app {

// The exit status of a start-up that cannot go on.
inline constexpr int FATAL_EXIT_STATUS = 101;
inline constexpr std::size_t CONTEXT_STACK_BYTES = 8 * 1024 * 1024;

// Writes the message and a line feed to standard error and ends the process
// with FATAL_EXIT_STATUS.
[[noreturn]] void fatal(std::string_view message);

void load_environment(const std::filesystem::path& working_dir = std::filesystem::current_path());

// Installs the process's log pipeline once. A second call installs nothing and
// answers "failed to set global default subscriber".
TextResult<log::LogSetupOutcome> install_logging(const log::LogSetupOptions& options);

// The command catalogue and the typed events, registered as start-up does it.
// The set-up hook takes the events from here and mounts them.
struct TypedCommandRegistry {
    command::TypeRegistry types;
    ipc::CommandCatalogue catalogue;
    ipc::EventCollection events;
};

// Errors: "Another event with name {} is already registered!".
TextResult<TypedCommandRegistry> build_typed_command_registry();

// Runs `body` on a new thread with a stack of `stack_bytes` and waits for it.
// Errors: the thread cannot be created ("failed to spawn the context thread:
// ..."). A body that throws ends the process: "the generated application
// context failed during creation: ..." on standard error, exit status 101.
TextResult<void> run_on_context_thread(const std::function<void()>& body,
                                       std::size_t stack_bytes = CONTEXT_STACK_BYTES);

}  // namespace tolvane::app
