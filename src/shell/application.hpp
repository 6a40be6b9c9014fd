#pragma once
// The desktop application: the GTK main loop, the web context with the
// application's origin, the windows by label, the managed state, the
// main-thread dispatcher and the events to the interface.
//
// Errors: create() fails with an InternalError when the display cannot be
// opened or no application context is given. Threads: create(), run() and
// window() on the main thread, which then owns every window; request_exit(),
// dispatcher(), events(), state() and context() from any thread. Reply
// callbacks may outlive the application (their answer is then dropped);
// dispatcher() and events() may not: background work that uses them stops on
// the Exit event.

#include <functional>
#include <memory>
#include <string_view>

#include "infra/main_thread_dispatcher.hpp"
#include "infra/managed_state.hpp"
#include "infra/result.hpp"
#include "shell/command_handler.hpp"
#include "shell/event_sink.hpp"
#include "shell/run_event.hpp"

namespace tolvane::context {
struct AppContext;
}  // namespace tolvane::context

namespace tolvane::shell {

class Window;

enum class AutomationMode { Off, On };

struct ApplicationOptions {
    // Required; the application shares its ownership for the whole run.
    std::shared_ptr<const context::AppContext> context;
    AutomationMode automation = AutomationMode::Off;
};

class Application {
public:
    static Result<std::unique_ptr<Application>> create(ApplicationOptions options);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    using RunEventHandler = std::function<void(Application&, RunEvent)>;
    // Creates the main window, reports Ready, runs the loop until an exit is
    // requested, reports ExitRequested and Exit, and returns the exit code.
    int run(const RunEventHandler& on_event);

    // Ends the loop with `code`; from any thread, also before run().
    void request_exit(int code);
    // Ends the loop with code 0 and asks the caller to start the program again.
    void request_restart();
    bool restart_requested() const;

    // The window with that label, or nullptr.
    Window* window(std::string_view label);
    // Brings the main window to the front (a later launch handed over to us).
    void present_main_window();
    // Asks the window with that label to become fullscreen; NotFound without one.
    Result<void> fullscreen_window(std::string_view label);

    ManagedState& state();
    MainThreadDispatcher& dispatcher();
    EventSink& events();
    // The application context it was built with; read-only.
    const context::AppContext& context() const;
    CommandHandler* commands() const;
    // Main thread, before run(); `commands` must outlive the run. None: every
    // application command is answered as not found.
    void set_commands(CommandHandler* commands);

    struct Impl;

private:
    explicit Application(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

}  // namespace tolvane::shell
