#pragma once
// Automation mode (only with --automation): lets WebKitWebDriver drive the
// real main window. The context allows automation, names the application to
// each session, and hands the session the main webview when it asks for one.
// Shell-internal. Threads: main thread.

#include <webkit2/webkit2.h>

#include <functional>
#include <vector>

#include "shell/signal_connection.hpp"

namespace tolvane::shell {

class Automation {
public:
    // `main_view` gives the main window's webview, or nullptr once it is gone.
    Automation(WebKitWebContext* context, std::function<WebKitWebView*()> main_view);
    Automation(const Automation&) = delete;
    Automation& operator=(const Automation&) = delete;

private:
    static void handle_started(WebKitWebContext* context, WebKitAutomationSession* session,
                               gpointer self);
    static WebKitWebView* handle_create_web_view(WebKitAutomationSession* session, gpointer self);

    std::function<WebKitWebView*()> m_main_view;
    std::vector<SignalConnection> m_connections;
};

}  // namespace tolvane::shell
