#pragma once
// The desktop program's start-up around the shell, shared by the application
// and the programs that drive it in tests:
// 1. the single-instance guard, before any other side effect: a later launch
//    hands its arguments to the running one and ends with status 0;
// 2. `on_primary` (the caller's logging set-up and first log line);
// 3. the application with the main window; `--automation` among the
//    arguments turns automation mode on;
// 4. the run: on the ready event (the main window exists, no command has
//    arrived) `on_ready`; on the exit event `on_exit`; a requested restart
//    starts the program again in place of this process.
// Returns the exit status of the program.

#include <functional>
#include <memory>

#include "shell/command_handler.hpp"

namespace tolvane::context {
struct AppContext;
}

namespace tolvane::shell {

class Application;

struct LaunchOptions {
    // The application context; read after `on_primary`, which may fill it.
    // Without one the application is not built (status 1).
    std::shared_ptr<const context::AppContext> context;
    std::function<void()> on_primary;
    // Gives the command handler once the application exists (it may keep the
    // application's dispatcher and events); must outlive the run.
    std::function<CommandHandler*(Application&)> make_commands;
    std::function<void(Application&)> on_ready;
    std::function<void(Application&)> on_exit;
};

int launch(int argc, char** argv, const LaunchOptions& options);

}  // namespace tolvane::shell
