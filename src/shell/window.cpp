/*
 * Builds the GTK window with its webview from the settings and turns their signals into decisions
 * about closing, navigation, menus and reloading. The constructor connects the static handlers
 * with the Window as their user data, so the connections must go before the object does. Whichever
 * way the window is destroyed while they are connected, handle_destroy runs: it clears the
 * pointers and then tells the owner. After that m_window and m_view are null, which makes a
 * further destroy() harmless.
 */
#include "shell/window.hpp"

#include <cmath>

#include "context/window_events.hpp"
#include "infra/log.hpp"
#include "shell/app_origin.hpp"
#include "shell/command_channel.hpp"
#include "shell/glib_handles.hpp"
#include "shell/page_context_menu.hpp"
#include "shell/system_opener.hpp"
#include "shell/window_state_tracker.hpp"

namespace tolvane::shell {
namespace {

// Rounds to the nearest whole pixel, where the cast alone would cut 799.6 down to 799.
int pixels(double logical) {
    return static_cast<int>(std::lround(logical));
}

// The buffer must hold width * height * 4 bytes, as the pixbuf is told of 8-bit RGBA rows without
// padding: 32 pixels make a row of 128 bytes. g_bytes_new copies the data, so the icon need not
// outlive this call, and the pixbuf and the window each take their own reference.
void set_icon(GtkWindow* window, const context::RgbaImage& icon) {
    GBytesPtr bytes(g_bytes_new(icon.rgba.data(), icon.rgba.size()));
    const auto width = static_cast<int>(icon.width);
    GObjectPtr<GdkPixbuf> pixbuf(gdk_pixbuf_new_from_bytes(
        bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8, width, static_cast<int>(icon.height), width * 4));
    gtk_window_set_icon(window, pixbuf.get());
}

// The texts complete the log sentence "ended because ...". Having no default case, the switch lets
// a reason it does not list fall through to the last return.
const char* termination_cause(WebKitWebProcessTerminationReason reason) {
    switch (reason) {
        case WEBKIT_WEB_PROCESS_CRASHED:
            return "it crashed";
        case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
            return "it exceeded its memory limit";
        case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
            return "the shell ended it";
    }
    return "of an unknown cause";
}

}  // namespace

// Maximisable, minimisable, shadow and transparency have no GTK 3 switch: the
// ordinary GTK window is maximisable, minimisable, shadowed and opaque, as
// configured.
Window::Window(const context::MainWindowSettings& settings, const WindowParts& parts,
               std::function<void()> on_destroyed)
    : m_label(settings.label), m_on_destroyed(std::move(on_destroyed)) {
    m_window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(m_window, settings.title.c_str());
    gtk_window_set_default_size(m_window, pixels(settings.width), pixels(settings.height));
    // The hint mask names the minimum size alone, so the zeroed remaining fields of the geometry
    // are ignored.
    GdkGeometry minimum{};
    minimum.min_width = pixels(settings.min_width);
    minimum.min_height = pixels(settings.min_height);
    gtk_window_set_geometry_hints(m_window, nullptr, &minimum, GDK_HINT_MIN_SIZE);
    if (settings.center) gtk_window_set_position(m_window, GTK_WIN_POS_CENTER);
    gtk_window_set_resizable(m_window, settings.resizable ? TRUE : FALSE);
    gtk_window_set_decorated(m_window, settings.decorations ? TRUE : FALSE);
    gtk_window_set_deletable(m_window, settings.closable ? TRUE : FALSE);
    gtk_window_set_focus_on_map(m_window, settings.focus ? TRUE : FALSE);
    gtk_window_set_skip_taskbar_hint(m_window, settings.skip_taskbar ? TRUE : FALSE);
    gtk_window_set_keep_above(m_window, settings.always_on_top ? TRUE : FALSE);
    gtk_window_set_keep_below(m_window, settings.always_on_bottom ? TRUE : FALSE);
    // The window is not shown yet, so this and the fullscreen request take effect when it appears.
    if (settings.maximized) gtk_window_maximize(m_window);
    if (settings.fullscreen) gtk_window_fullscreen(m_window);
    if (parts.icon != nullptr) set_icon(m_window, *parts.icon);
    // The saved state goes on before the window is first shown.
    WindowStateTracker::attach(m_window, m_label,
                               WindowSize{pixels(settings.min_width), pixels(settings.min_height)},
                               window_state_path());

    // These properties can be set only while the view is being constructed, hence g_object_new
    // with all of them at once.
    m_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", parts.context,
                                          "user-content-manager", parts.content_manager,
                                          "is-controlled-by-automation",
                                          parts.controlled_by_automation ? TRUE : FALSE, nullptr));
    WebKitSettings* view_settings = webkit_web_view_get_settings(m_view);
    // The inspector is a developer's tool: a release build keeps it out of the
    // page's context menu whatever the window settings ask.
    webkit_settings_set_enable_developer_extras(
        view_settings, settings.devtools && TOLVANE_DEVELOPMENT_BUILD ? TRUE : FALSE);
    // The new view has a floating reference, which the container takes over. From here the window
    // owns the view, and m_view is a plain pointer that ends with it.
    gtk_container_add(GTK_CONTAINER(m_window), GTK_WIDGET(m_view));

    m_connections.emplace_back(m_window, "destroy", G_CALLBACK(handle_destroy), this);
    m_connections.emplace_back(m_window, "delete-event", G_CALLBACK(handle_delete), this);
    m_connections.emplace_back(m_view, "decide-policy", G_CALLBACK(handle_decide_policy), this);
    m_connections.emplace_back(m_view, "close", G_CALLBACK(handle_close), this);
    m_connections.emplace_back(m_view, "context-menu", G_CALLBACK(handle_context_menu), this);
    m_connections.emplace_back(m_view, "web-process-terminated",
                               G_CALLBACK(handle_web_process_terminated), this);
}

Window::~Window() {
    // The connections go first so that the destroy below does not call handle_destroy on an object
    // already being torn down; on_destroyed is therefore not called from here. If GTK destroyed
    // the window earlier, m_window is null and nothing is left to do.
    m_connections.clear();
    if (m_window != nullptr) gtk_widget_destroy(GTK_WIDGET(m_window));
}

// Must be called before the window is destroyed, as m_view is null afterwards. Loading only starts
// here and goes on while the window is shown.
void Window::show_and_load(const std::string& url) {
    webkit_web_view_load_uri(m_view, url.c_str());
    gtk_widget_show_all(GTK_WIDGET(m_window));
    gtk_window_present(m_window);
}

// Runs handle_destroy before it returns, and through it on_destroyed, where the owner may delete
// this Window. Callers must not touch the object afterwards.
void Window::destroy() {
    if (m_window != nullptr) gtk_widget_destroy(GTK_WIDGET(m_window));
}

void Window::handle_destroy(GtkWidget*, gpointer self) {
    auto* window = static_cast<Window*>(self);
    window->m_connections.clear();
    window->m_channel.reset();  // before the webview goes
    window->m_window = nullptr;
    window->m_view = nullptr;
    // The exchange empties the member before the call, so the callback runs once, and from a
    // temporary that survives if the callback deletes this Window. For the same reason it has to
    // stay the last statement.
    if (window->m_on_destroyed) std::exchange(window->m_on_destroyed, nullptr)();
}

// Comes from the page's own script closing its window, so it skips the close guard that
// handle_delete consults.
void Window::handle_close(WebKitWebView*, gpointer self) {
    static_cast<Window*>(self)->destroy();
}

// A development build keeps the webview's whole menu, the inspector with it; any
// other build shows only its editing items, or no menu when there are none.
gboolean Window::handle_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*,
                                     WebKitHitTestResult* hit, gpointer) {
    // FALSE lets WebKit show the menu as it stands at that point, while TRUE suppresses it.
    if (TOLVANE_DEVELOPMENT_BUILD) return FALSE;
    const char* link = webkit_hit_test_result_context_is_link(hit) != FALSE
                           ? webkit_hit_test_result_get_link_uri(hit)
                           : nullptr;
    return keep_editing_items(menu, link == nullptr ? "" : link) ? TRUE : FALSE;
}

// The native side (signed-in user, jobs, engines) lives on in this process;
// only the page went. Loading the same address again gives the interface back
// in this window, on the screen it showed.
void Window::handle_web_process_terminated(WebKitWebView* view,
                                           WebKitWebProcessTerminationReason reason,
                                           gpointer self) {
    auto* window = static_cast<Window*>(self);
    // An end the shell asked for is logged and left alone; reloading would start the page again
    // straight after it was stopped.
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) {
        log::info("shell", "the web process of window {} ended because {}", window->m_label,
                  termination_cause(reason));
        return;
    }
    // The address can be null when nothing was loaded, and it serves the log line only; the reload
    // does not use it.
    const char* uri = webkit_web_view_get_uri(view);
    log::error("shell", "the web process of window {} ended because {}; loading {} again",
               window->m_label, termination_cause(reason), uri != nullptr ? uri : "the page");
    webkit_web_view_reload(view);
}

// The return value decides: FALSE lets the window be destroyed, TRUE keeps it open while the page
// handles the request. Without a channel, or with a page that does not listen, the guard is told
// that nobody listens.
gboolean Window::handle_delete(GtkWidget*, GdkEvent*, gpointer self) {
    auto* window = static_cast<Window*>(self);
    CommandChannel* channel = window->m_channel.get();
    const bool listens =
        channel != nullptr && channel->has_listener(context::CLOSE_REQUESTED_EVENT);
    // The steady clock does not jump when the system time is changed, so the times given to the
    // guard can be compared from one request to the next.
    if (window->m_close_guard.decide(std::chrono::steady_clock::now(), listens) ==
        CloseDecision::CloseNow) {
        log::info("shell", "window {} closes without asking the page", window->m_label);
        return FALSE;  // GTK goes on to destroy the window
    }
    log::info("shell", "close of window {} passed to the page", window->m_label);
    // The channel can be null only when listens is false, so this call depends on the guard
    // answering CloseNow in that case.
    channel->deliver_event(context::CLOSE_REQUESTED_EVENT, "null");
    return TRUE;
}

gboolean Window::handle_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                      WebKitPolicyDecisionType type, gpointer) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        return FALSE;  // responses: the default handling
    }
    // The cast is valid only for the two navigation types let through above; a response decision
    // is an object of another class.
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const std::string url = uri != nullptr ? uri : "";
    const NavigationKind kind =
        webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED
            ? NavigationKind::LinkClicked
            : NavigationKind::Other;
    switch (decide_navigation(url, kind)) {
        case NavigationVerdict::Allow:
            // Even an address that may load in this window is dropped when the page asks for a new
            // one, as with a link that targets a blank window.
            if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) break;  // no second window
            webkit_policy_decision_use(decision);
            return TRUE;
        case NavigationVerdict::OpenExternally:
            open_with_system(url);
            break;
        case NavigationVerdict::Refuse:
            log::warn("shell", "navigation to {} refused", url);
            break;
    }
    // Refused addresses, those handed to the system and new-window requests all end here, leaving
    // the current page in place. TRUE tells WebKit that the decision has been made, so its default
    // handling does not run as well.
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

}  // namespace tolvane::shell
