#include "shell/launch.hpp"

#include <glib-unix.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "infra/descriptor_soft_limit.hpp"
#include "infra/log.hpp"
#include "infra/paths.hpp"
#include "shell/application.hpp"
#include "shell/single_instance_guard.hpp"

namespace tolvane::shell {
namespace {

constexpr std::string_view AUTOMATION_FLAG = "--automation";

struct HandOverWatch {
    SingleInstanceGuard* guard;
    Application* app;
};

// The program's own file, taken at start: once an installed update has
// replaced that file, /proc/self/exe still names the old, deleted image.
std::string own_executable() {
    std::error_code error;
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string("/proc/self/exe") : path.string();
}

// A stop signal (Ctrl+C, `pkill`) ends the run as closing the window does, so
// the exit steps (pending writes among them) still run. The handlers are in
// place from the moment this launch is the primary one; a signal that comes
// before the application exists is kept for it.
class StopSignals {
public:
    StopSignals()
        : m_sources{g_unix_signal_add(SIGTERM, on_signal, this),
                    g_unix_signal_add(SIGINT, on_signal, this)} {}
    ~StopSignals() {
        for (const guint source : m_sources) g_source_remove(source);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    void attach(Application& app) {
        m_app = &app;
        if (m_requested) app.request_exit(0);
    }
    void detach() { m_app = nullptr; }

private:
    static gboolean on_signal(gpointer data) {
        auto* self = static_cast<StopSignals*>(data);
        self->m_requested = true;
        if (self->m_app != nullptr) self->m_app->request_exit(0);
        return G_SOURCE_CONTINUE;
    }

    guint m_sources[2];
    Application* m_app = nullptr;
    bool m_requested = false;
};

gboolean accept_hand_over(gint, GIOCondition, gpointer data) {
    auto* watch = static_cast<HandOverWatch*>(data);
    if (auto args = watch->guard->accept_hand_over()) {
        log::info("shell", "a second launch handed over ({} arguments)", args->size());
        watch->app->present_main_window();
    }
    return G_SOURCE_CONTINUE;
}

}  // namespace

int launch(int argc, char** argv, const LaunchOptions& options) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const std::string executable = own_executable();
    auto guard = SingleInstanceGuard::acquire(SingleInstanceGuard::default_runtime_dir(),
                                              paths::APP_IDENTIFIER);
    if (!guard) {
        std::fprintf(stderr, "single-instance guard failed: %s\n", guard.error().display().c_str());
        return 1;
    }
    if (guard->role() == InstanceRole::Secondary) {
        if (auto handed = guard->hand_over(args); !handed) {
            std::fprintf(stderr, "could not reach the running instance: %s\n",
                         handed.error().display().c_str());
            return 1;
        }
        return 0;
    }

    StopSignals stop_signals;
    if (options.on_primary) options.on_primary();

    AutomationMode automation = AutomationMode::Off;
    for (const std::string& arg : args) {
        if (arg == AUTOMATION_FLAG) automation = AutomationMode::On;
    }
    auto app = Application::create(ApplicationOptions{options.context, automation});
    if (!app) {
        std::fprintf(stderr, "building the application failed: %s\n",
                     app.error().display().c_str());
        return 1;
    }
    if (options.make_commands) (*app)->set_commands(options.make_commands(**app));

    HandOverWatch watch{&*guard, app->get()};
    guint watch_source = g_unix_fd_add(guard->listen_fd(), G_IO_IN, accept_hand_over, &watch);
    stop_signals.attach(**app);

    int code = (*app)->run([&](Application& running, RunEvent event) {
        if (event == RunEvent::Ready && options.on_ready) options.on_ready(running);
        if (event == RunEvent::Exit && options.on_exit) options.on_exit(running);
    });
    g_source_remove(watch_source);
    const bool restart = (*app)->restart_requested();
    stop_signals.detach();
    app->reset();

    if (restart) {
        log::info("shell", "restarting");
        // The lock and the socket are close-on-exec: the new image takes them
        // over. It starts with the descriptor limit this run was given.
        restore_given_descriptor_limit();
        ::execv(executable.c_str(), argv);
        log::error("shell", "restart failed: {}", std::strerror(errno));
    }
    return code;
}

}  // namespace tolvane::shell
