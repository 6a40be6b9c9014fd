/*
 * Brings up GTK and WebKit, runs the main loop and takes everything down in a fixed order.
 * create() prepares what needs no window; run() then builds the main window, wires its command
 * channel, reports the run events and blocks in the loop. Events from other threads reach the
 * window through the dispatcher, while exit and restart requests travel through atomics. The map
 * of windows by label also decides when the run ends: once a closed window leaves it empty, an
 * exit with code 0 is requested.
 */
#include "shell/application.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <map>
#include <optional>

#include <nlohmann/json.hpp>

#include "context/app_context.hpp"
#include "infra/app_error.hpp"
#include "infra/log.hpp"
#include "infra/paths.hpp"
#include "shell/app_origin.hpp"
#include "shell/app_scheme.hpp"
#include "shell/asset_scheme.hpp"
#include "shell/automation.hpp"
#include "shell/command_channel.hpp"
#include "shell/facilities.hpp"
#include "shell/facility_commands.hpp"
#include "shell/glib_handles.hpp"
#include "shell/glib_main_thread_dispatcher.hpp"
#include "shell/gpu_rendering.hpp"
#include "shell/window.hpp"

namespace tolvane::shell {

namespace {

// Events from any thread go to the listeners of the main window, the only one.
class MainWindowEvents final : public EventSink {
public:
    MainWindowEvents(Application& app, std::shared_ptr<MainThreadDispatcher> dispatcher)
        : m_app(app), m_dispatcher(std::move(dispatcher)) {}
    void emit(std::string_view name, std::string payload_json) override {
        // The posted work runs only while the loop runs, so the application is alive then.
        m_dispatcher->post(
            [&app = m_app, name = std::string(name), payload = std::move(payload_json)] {
                // Looked up when the work runs, not when the event was emitted: an event that
                // finds no main window, or one without a channel, is dropped.
                Window* main = app.window("main");
                if (main != nullptr && main->channel() != nullptr) {
                    main->channel()->deliver_event(name, payload);
                }
            });
    }

private:
    Application& m_app;
    std::shared_ptr<MainThreadDispatcher> m_dispatcher;
};

}  // namespace

struct Application::Impl {
    explicit Impl(Application& app, ApplicationOptions options)
        : context(std::move(options.context)),
          automation_mode(options.automation),
          events(app, dispatcher) {}

    // Declared first and so destroyed last: the scheme handler on web_context keeps a plain
    // pointer to this context.
    std::shared_ptr<const context::AppContext> context;
    CommandHandler* commands = nullptr;
    AutomationMode automation_mode;
    // Must stay declared above `events`, whose constructor receives a copy of this pointer.
    std::shared_ptr<GlibMainThreadDispatcher> dispatcher =
        std::make_shared<GlibMainThreadDispatcher>();
    ManagedState state;
    MainWindowEvents events;
    GObjectPtr<WebKitWebContext> web_context;
    std::optional<Automation> automation;
    // std::less<> lets window() look up a string_view without building a string.
    std::map<std::string, std::unique_ptr<Window>, std::less<>> windows;
    GMainLoop* loop = nullptr;
    std::atomic<bool> exit_requested{false};
    std::atomic<int> exit_code{0};
    std::atomic<bool> restart{false};
};

Application::Application(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

Application::~Application() {
    // Repeats what run() does at its end, for an application whose create() failed halfway or that
    // was never run.
    m_impl->dispatcher->close();
    m_impl->windows.clear();
    m_impl->automation.reset();
    // Still null when create() failed before making the loop.
    if (m_impl->loop != nullptr) g_main_loop_unref(m_impl->loop);
}

Result<std::unique_ptr<Application>> Application::create(ApplicationOptions options) {
    if (!options.context) {
        return std::unexpected(AppError::internal("no application context"));
    }
    // Unlike gtk_init, this returns false instead of ending the process when no display opens.
    if (!gtk_init_check(nullptr, nullptr)) {
        return std::unexpected(AppError::internal("cannot open the display"));
    }
    // Without a GPU render node the web process would rasterise through a
    // software GL, whose GPU raster path has crashed it: it paints on the CPU
    // instead (compositing stays on). Set before any web process starts; a
    // value the user chose is kept.
    if (gpu_rendering("/dev/dri") == GpuRendering::Unavailable) {
        log::info("shell", "no GPU render node: the web view paints on the CPU");
        g_setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", FALSE);
    }
    // Built in two steps because Impl needs a reference to the Application it belongs to; the
    // constructor is private, which rules out make_unique.
    std::unique_ptr<Application> app(new Application(nullptr));
    app->m_impl = std::make_unique<Impl>(*app, std::move(options));
    Impl& impl = *app->m_impl;

    // The interface's storage (localStorage, caches) lives with the application's own files.
    const std::string data_dir = (paths::app_data_dir() / "webview").string();
    const std::string cache_dir = (paths::app_data_dir() / "webview-cache").string();
    GObjectPtr<WebKitWebsiteDataManager> data(WEBKIT_WEBSITE_DATA_MANAGER(
        g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", data_dir.c_str(),
                     "base-cache-directory", cache_dir.c_str(), nullptr)));
    impl.web_context.reset(webkit_web_context_new_with_website_data_manager(data.get()));
    register_app_scheme(impl.web_context.get(), *impl.context);
    auto scope_root = paths::data_dir();
    if (!scope_root) {
        return std::unexpected(AppError::internal(std::move(scope_root).error()));
    }
    register_asset_scheme(impl.web_context.get(), *scope_root);
    if (impl.automation_mode == AutomationMode::On) {
        // The callback looks the window up at each call, since none exists until run(). The raw
        // pointer stays valid when the unique_ptr is handed to the caller.
        Application* self = app.get();
        impl.automation.emplace(impl.web_context.get(), impl.context->package.version,
                                [self]() -> WebKitWebView* {
                                    Window* main = self->window("main");
                                    return main != nullptr ? main->web_view() : nullptr;
                                });
    }
    add_facilities(app->state(), *impl.context);
    impl.loop = g_main_loop_new(nullptr, FALSE);
    return app;
}

int Application::run(const RunEventHandler& on_event) {
    Impl& impl = *m_impl;
    const context::MainWindowSettings& settings = impl.context->main_window();
    GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
    auto window = std::make_unique<Window>(
        settings,
        WindowParts{impl.web_context.get(), content.get(),
                    impl.automation_mode == AutomationMode::On, &impl.context->default_window_icon},
        [this, label = settings.label] {
            // Dropped after the destroy signal has finished; the last window ends the run.
            m_impl->dispatcher->post([this, label] {
                m_impl->windows.erase(label);
                if (m_impl->windows.empty()) request_exit(0);
            });
        });
    // Kept because `window` is moved into the map below; the Window object itself stays at the
    // same address.
    Window* created = window.get();
    window->set_channel(CommandChannel::attach(
        content.get(), window->web_view(), settings.label, impl.context->access_table,
        impl.dispatcher, impl.commands,
        [this, created](CommandChannel& channel, std::string_view command,
                        const nlohmann::json& args, ReplyCallback reply) {
            return run_facility_command(*this, *created, channel, command, args, std::move(reply));
        }));
    impl.windows.emplace(settings.label, std::move(window));
    created->show_and_load(std::string(APP_ORIGIN) + "/" + settings.url);

    on_event(*this, RunEvent::Ready);
    // Quitting a loop that is not yet running has no lasting effect, so an exit requested earlier,
    // for instance by the Ready handler, is caught by the flag.
    if (!impl.exit_requested.load()) g_main_loop_run(impl.loop);
    // Handlers of this event still find windows that are open; by Exit the dispatcher is closed
    // and the windows are gone.
    on_event(*this, RunEvent::ExitRequested);
    impl.dispatcher->close();
    impl.windows.clear();
    on_event(*this, RunEvent::Exit);
    return impl.exit_code.load();
}

void Application::request_exit(int code) {
    // The first request wins: request_exit(3) followed by request_exit(0) ends the run with 3.
    if (m_impl->exit_requested.exchange(true)) return;
    m_impl->exit_code.store(code);
    GMainLoop* loop = m_impl->loop;
    // g_main_loop_quit is safe from any thread and wakes the loop.
    g_main_loop_quit(loop);
}

void Application::request_restart() {
    // Set even if an exit is already under way: after request_exit(3) the run still returns 3, but
    // restart_requested() is true.
    m_impl->restart.store(true);
    request_exit(0);
}

bool Application::restart_requested() const {
    return m_impl->restart.load();
}

Window* Application::window(std::string_view label) {
    auto found = m_impl->windows.find(label);
    return found != m_impl->windows.end() ? found->second.get() : nullptr;
}

void Application::present_main_window() {
    if (Window* main = window("main")) gtk_window_present(main->gtk_window());
}

Result<void> Application::fullscreen_window(std::string_view label) {
    Window* found = window(label);
    if (found == nullptr) {
        return std::unexpected(AppError::not_found("window " + std::string(label)));
    }
    // Success means that the window manager was asked; the change itself comes later, or not at
    // all.
    gtk_window_fullscreen(found->gtk_window());
    return {};
}

ManagedState& Application::state() {
    return m_impl->state;
}
MainThreadDispatcher& Application::dispatcher() {
    return *m_impl->dispatcher;
}
EventSink& Application::events() {
    return m_impl->events;
}
const context::AppContext& Application::context() const {
    return *m_impl->context;
}
CommandHandler* Application::commands() const {
    return m_impl->commands;
}
void Application::set_commands(CommandHandler* commands) {
    m_impl->commands = commands;
}

}  // namespace tolvane::shell
