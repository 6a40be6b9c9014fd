// tolvane-studio: the desktop application. The shell takes the
// single-instance guard before anything else; then, on the first launch only:
// the environment files, logging, the command catalogue and typed events, the
// application context, the window, the set-up hook on the ready event and the
// exit handling on the exit event.

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "app/closing_event_sink.hpp"
#include "app/command_tables.hpp"
#include "app/dispatcher.hpp"
#include "app/install_info.hpp"
#include "app/setup_hook.hpp"
#include "app/shell_command_bridge.hpp"
#include "app/shutdown.hpp"
#include "app/startup.hpp"
#include "context/app_context.hpp"
#include "context/frontend_assets.hpp"
#include "infra/log.hpp"
#include "infra/log_setup.hpp"
#include "infra/managed_state.hpp"
#include "infra/paths.hpp"
#include "infra/runtime.hpp"
#include "ipc/typed_events.hpp"
#include "shell/application.hpp"
#include "shell/event_sink.hpp"
#include "shell/launch.hpp"
#include "shell/updater.hpp"

namespace {

using namespace tolvane;

// Typed events go out through the shell's events to the main window.
class ShellEventSink final : public ipc::EventSink {
public:
    explicit ShellEventSink(shell::EventSink& events) : m_events(events) {}
    void emit(std::string_view name, std::string json_text) override {
        m_events.emit(name, std::move(json_text));
    }

private:
    shell::EventSink& m_events;
};

class ShellSetupHost final : public app::SetupHost {
public:
    ShellSetupHost(shell::Application& application, ManagedState& state,
                   std::shared_ptr<ipc::EventSink> events)
        : m_application(application), m_state(state), m_events(std::move(events)) {}

    ManagedState& state() override { return m_state; }
    std::shared_ptr<ipc::EventSink> events() override { return m_events; }
    bool has_main_window() override { return m_application.window("main") != nullptr; }
    TextResult<void> set_main_window_fullscreen() override {
        if (auto done = m_application.fullscreen_window("main"); !done) {
            return std::unexpected(done.error().display());
        }
        return {};
    }

private:
    shell::Application& m_application;
    ManagedState& m_state;
    std::shared_ptr<ipc::EventSink> m_events;
};

// A build given no update verification key (or no endpoint) cannot check.
app::UpdateConfiguration update_configuration(const context::AppContext& context) {
    const shell::UpdaterSettings updater = shell::UpdaterSettings::configured(context);
    const bool complete = !updater.endpoint.empty() && !updater.pubkey.empty();
    return {complete ? app::UpdateChecks::Configured : app::UpdateChecks::NotConfigured};
}

void install_logging() {
    auto logging = app::install_logging(log::LogSetupOptions{
        .environment = log::LogEnvironment::from_process(),
        .app_dir = paths::app_data_dir(),
    });
    if (!logging) app::fatal(logging.error());
    if (auto ready = paths::ensure_base_dirs(); !ready) {
        log::error("studio_lib", "{}", ready.error().display());
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("tolvane-studio %s\n", TOLVANE_VERSION);
        return 0;
    }

    // The states live as long as the process: a bounded wait at exit may
    // leave work running that still uses them.
    auto* state = new ManagedState();
    std::optional<app::TypedCommandRegistry> registry;
    std::optional<Runtime> runtime;
    std::optional<app::Dispatcher> dispatcher;
    std::optional<app::ShellCommandBridge> commands;
    app::ExitTargets exit_targets;
    // Cleared at exit, so a late shutdown_exit on a worker finds no application.
    auto running = std::make_shared<std::atomic<shell::Application*>>(nullptr);

    shell::LaunchOptions options;
    options.on_primary = [&] {
        app::load_environment();
        // Every store lives below the data directory: without one nothing can start.
        if (auto data = paths::data_dir(); !data) app::fatal(data.error());
        install_logging();
        auto built = app::build_typed_command_registry();
        if (!built) app::fatal(built.error());
        registry.emplace(std::move(*built));
        std::optional<AppError> failure;
        auto on_thread = app::run_on_context_thread([&] {
            auto app_context =
                context::build_app_context(context::FrontendAssets(context::embedded_frontend()));
            if (!app_context) {
                failure = std::move(app_context.error());
                return;
            }
            options.context = std::make_shared<const context::AppContext>(std::move(*app_context));
        });
        if (!on_thread) app::fatal(on_thread.error());
        if (failure) {
            app::fatal("the generated application context failed during creation: " +
                       failure->display());
        }
    };
    options.make_commands = [&](shell::Application& application) -> shell::CommandHandler* {
        running->store(&application);
        state->manage(std::make_shared<app::ExitRequest>(app::ExitRequest{[running](int code) {
            if (shell::Application* live = running->load()) live->request_exit(code);
        }}));
        state->manage(std::make_shared<app::UpdateConfiguration>(
            update_configuration(application.context())));
        runtime.emplace();
        // Bodies that move work to the blocking pool take the runtime by type;
        // it outlives every command, so the state does not own it.
        state->manage(std::shared_ptr<Runtime>(&*runtime, [](Runtime*) {}));
        dispatcher.emplace(app::all_commands(), *state, *runtime);
        return &commands.emplace(*dispatcher);
    };
    // What the modules emit, closed at exit: their workers can outlive the window.
    std::shared_ptr<app::ClosingEventSink> events;
    options.on_ready = [&](shell::Application& application) {
        events = std::make_shared<app::ClosingEventSink>(
            std::make_shared<ShellEventSink>(application.events()));
        ShellSetupHost host(application, *state, events);
        exit_targets = app::run_setup_hook(host, std::move(*registry)).exit_targets;
        registry.reset();
    };
    options.on_exit = [&](shell::Application&) {
        running->store(nullptr);
        app::handle_run_event(exit_targets, shell::RunEvent::Exit);
        if (events) events->close();
    };
    return shell::launch(argc, argv, options);
}
