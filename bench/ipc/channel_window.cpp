/*
 * Shows two web views side by side in one GTK window, runs scripts in either, and measures how
 * long the main loop was kept from a repeating timer. The constructor returns once neither page is
 * loading and the timer is installed. A script call starts asynchronously, and its completion
 * callback fills a record on the caller's stack while the main loop is iterated in place. That
 * same iteration fires the timer, so lateness is recorded only while the loop runs. Separate
 * helpers read the process's memory figures from /proc/self.
 */
#include "channel_window.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <string_view>

#include "context/access_table.hpp"
#include "shell/command_channel.hpp"
#include "shell/echo_handler.hpp"
#include "shell/glib_main_thread_dispatcher.hpp"

namespace tolvane::bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view PAGE = "<!doctype html><meta charset=utf-8><title>bench</title>";
// Used both as the timer's period and as the time subtracted from each gap between ticks, so the
// two stay in step.
constexpr guint PROBE_INTERVAL_MS = 10;

void serve_page(WebKitURISchemeRequest* request, gpointer) {
    // The stream reads PAGE in place; no free function is passed because the text has static
    // storage.
    GInputStream* stream = g_memory_input_stream_new_from_data(PAGE.data(), PAGE.size(), nullptr);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(PAGE.size()));
    webkit_uri_scheme_response_set_content_type(response, "text/html");
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
}

// Spins the main loop until `done`.
template <class Done>
void run_loop_until(Done done) {
    while (!done()) g_main_context_iteration(nullptr, TRUE);
}

struct Probe {
    Clock::time_point last = Clock::now();
    Clock::duration worst{};

    static gboolean tick(gpointer data) {
        auto* probe = static_cast<Probe*>(data);
        const Clock::time_point now = Clock::now();
        // Lateness is the gap since the previous tick minus the interval: ticks 35 ms apart count
        // as 25 ms. An early tick gives a negative value, which cannot lower a maximum that starts
        // at zero.
        probe->worst = std::max(probe->worst,
                                now - probe->last - std::chrono::milliseconds(PROBE_INTERVAL_MS));
        // The next gap starts at the actual firing, not the due time, so one long hold is not
        // counted again on later ticks.
        probe->last = now;
        return G_SOURCE_CONTINUE;
    }
};

struct PageRun {
    bool done = false;
    TextResult<std::string> outcome = std::unexpected(std::string("not run"));

    static void finished(GObject* view, GAsyncResult* result, gpointer data) {
        auto* run = static_cast<PageRun*>(data);
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
            WEBKIT_WEB_VIEW(view), result, &error);
        // A null value means the script threw or could not run; the error's text becomes the
        // outcome and the error is freed here.
        if (value == nullptr) {
            run->outcome = std::unexpected(std::string(error != nullptr ? error->message : "?"));
            if (error != nullptr) g_error_free(error);
        } else {
            gchar* json = jsc_value_to_json(value, 0);
            // A value with no JSON form, such as undefined, yields null, so a fixed word stands in
            // for it.
            run->outcome = std::string(json != nullptr ? json : "undefined");
            g_free(json);
            g_object_unref(value);
        }
        run->done = true;
    }
};

}  // namespace

// Lives on the heap for the window's whole life, because the timer keeps a raw pointer to the
// probe inside it.
struct ChannelWindow::Parts {
    context::AccessTable access = context::AccessTable::main_window();
    std::shared_ptr<shell::GlibMainThreadDispatcher> dispatcher =
        std::make_shared<shell::GlibMainThreadDispatcher>();
    WebKitWebContext* context = webkit_web_context_new();
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    WebKitWebView* channel_view = nullptr;
    WebKitWebView* bare_view = nullptr;
    std::shared_ptr<shell::CommandChannel> channel;
    Probe probe;
    guint probe_source = 0;
};

ChannelWindow::ChannelWindow(shell::CommandHandler& commands) : m_parts(std::make_unique<Parts>()) {
    Parts& p = *m_parts;
    webkit_web_context_register_uri_scheme(p.context, "tolvane", serve_page, nullptr, nullptr);
    webkit_security_manager_register_uri_scheme_as_secure(
        webkit_web_context_get_security_manager(p.context), "tolvane");

    WebKitUserContentManager* channel_content = webkit_user_content_manager_new();
    WebKitUserContentManager* bare_content = webkit_user_content_manager_new();
    // Connected before the handler is registered, so no message can arrive without a receiver.
    g_signal_connect(bare_content, "script-message-with-reply-received::bench",
                     G_CALLBACK(echo_message), nullptr);
    webkit_user_content_manager_register_script_message_handler_with_reply(bare_content, "bench",
                                                                           nullptr);
    const auto make_view = [&](WebKitUserContentManager* content) {
        return WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", p.context,
                                            "user-content-manager", content, nullptr));
    };
    p.channel_view = make_view(channel_content);
    p.bare_view = make_view(bare_content);
    p.channel = shell::CommandChannel::attach(channel_content, p.channel_view, "main", p.access,
                                              p.dispatcher, &commands, nullptr);
    // Each view holds its own reference to its content manager, so the creation references can go.
    g_object_unref(channel_content);
    g_object_unref(bare_content);

    GtkWidget* views = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_box_pack_start(GTK_BOX(views), GTK_WIDGET(p.channel_view), TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(views), GTK_WIDGET(p.bare_view), TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(p.window), views);
    gtk_window_set_default_size(GTK_WINDOW(p.window), 1280, 800);
    gtk_widget_show_all(p.window);

    for (WebKitWebView* view : {p.channel_view, p.bare_view})
        webkit_web_view_load_uri(view, "tolvane://localhost/index.html");
    run_loop_until([&] {
        return !webkit_web_view_is_loading(p.channel_view) &&
               !webkit_web_view_is_loading(p.bare_view);
    });
    p.probe_source = g_timeout_add(PROBE_INTERVAL_MS, &Probe::tick, &p.probe);
}

ChannelWindow::~ChannelWindow() {
    Parts& p = *m_parts;
    // The timer goes first, since its callback writes into Parts, which is freed after this body.
    g_source_remove(p.probe_source);
    p.channel.reset();
    p.dispatcher->close();
    gtk_widget_destroy(p.window);
    g_object_unref(p.context);
}

TextResult<std::string> ChannelWindow::run(View view, const std::string& body) {
    Parts& p = *m_parts;
    PageRun page_run;
    // The callback gets the address of a local, so this method must not return before the callback
    // has set done. The null world name selects the page's own script world, where the body sees
    // the page's globals.
    webkit_web_view_call_async_javascript_function(
        view == View::Channel ? p.channel_view : p.bare_view, body.c_str(),
        static_cast<gssize>(body.size()), nullptr, nullptr, nullptr, nullptr, &PageRun::finished,
        &page_run);
    run_loop_until([&] { return page_run.done; });
    return page_run.outcome;
}

double ChannelWindow::held_max_ms() const {
    return std::chrono::duration<double, std::milli>(m_parts->probe.worst).count();
}

void ChannelWindow::reset_probe() {
    m_parts->probe.worst = {};
    // Without this, the next tick would count time from before the reset. A tick due 4 ms from now
    // gives 4 - 10 = -6 ms, and the maximum stays zero.
    m_parts->probe.last = Clock::now();
}

namespace {

// A "Vm...:  <n> kB" line of /proc/self/status, in bytes.
std::size_t status_field(std::string_view name) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The number parser skips the padding and stops at the unit: 2048 kB becomes 2097152
        // bytes.
        if (line.starts_with(name)) return std::stoull(line.substr(name.size())) * 1024;
    }
    throw std::runtime_error("no " + std::string(name) + " in /proc/self/status");
}

}  // namespace

void ResidentMemory::reset_peak() {
    // Writing 5 sets the kernel's peak resident size back to the current one. The temporary stream
    // flushes as it is destroyed, at the end of this statement.
    std::ofstream("/proc/self/clear_refs") << "5";
}

std::size_t ResidentMemory::now() {
    return status_field("VmRSS:");
}

std::size_t ResidentMemory::peak() {
    return status_field("VmHWM:");
}

}  // namespace tolvane::bench
