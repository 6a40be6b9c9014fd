#pragma once
// One top-level window holding one webview. Only the shell's own sources
// include this header (it brings in GTK and WebKit).
//
// Threads: main thread only. The GTK window owns the webview; destroying the
// window (close button, `destroy` from the interface, the automation
// session) calls `on_destroyed` once, after which the shell drops this object.
// The user's close request is held and passed to the page while the page
// listens for it (close_request.hpp); the page then calls `destroy`. When the
// page's web process ends unasked (a crash, the memory limit), the window
// logs it and loads its page again.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "context/main_window_settings.hpp"
#include "context/window_icon.hpp"
#include "shell/close_request.hpp"
#include "shell/signal_connection.hpp"

namespace tolvane::shell {

class CommandChannel;

struct WindowParts {
    WebKitWebContext* context = nullptr;
    WebKitUserContentManager* content_manager = nullptr;  // the window takes a reference
    bool controlled_by_automation = false;
    const context::RgbaImage* icon = nullptr;  // none: the desktop's default icon
};

class Window {
public:
    Window(const context::MainWindowSettings& settings, const WindowParts& parts,
           std::function<void()> on_destroyed);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    const std::string& label() const { return m_label; }
    GtkWindow* gtk_window() const { return m_window; }
    WebKitWebView* web_view() const { return m_view; }

    void show_and_load(const std::string& url);
    void destroy();

    void set_channel(std::shared_ptr<CommandChannel> channel) { m_channel = std::move(channel); }
    CommandChannel* channel() const { return m_channel.get(); }

private:
    static void handle_destroy(GtkWidget* widget, gpointer self);
    static gboolean handle_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                         WebKitPolicyDecisionType type, gpointer self);
    static void handle_close(WebKitWebView* view, gpointer self);
    static gboolean handle_delete(GtkWidget* widget, GdkEvent* event, gpointer self);
    static gboolean handle_context_menu(WebKitWebView* view, WebKitContextMenu* menu,
                                        GdkEvent* event, WebKitHitTestResult* hit, gpointer self);
    static void handle_web_process_terminated(WebKitWebView* view,
                                              WebKitWebProcessTerminationReason reason,
                                              gpointer self);

    std::string m_label;
    GtkWindow* m_window = nullptr;  // owned by GTK as a top-level; destroyed through destroy()
    WebKitWebView* m_view = nullptr;
    std::shared_ptr<CommandChannel> m_channel;
    std::function<void()> m_on_destroyed;
    CloseRequestGuard m_close_guard;
    std::vector<SignalConnection> m_connections;
};

}  // namespace tolvane::shell
