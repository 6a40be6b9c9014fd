#pragma once
// Automation mode (only with --automation): lets WebKitWebDriver drive the
// real main window. The context allows automation, names the application to
// each session, and hands the session the main webview when it asks for one.
// Shell-internal. Threads: main thread.

#include <webkit2/webkit2.h>

#include <functional>
#include <vector>

#include "context/semantic_version.hpp"
#include "shell/signal_connection.hpp"

namespace tolvane::shell {

class Automation {
public:
    // `version` is the one sessions are told; `main_view` gives the main
    // window's webview, or nullptr once it is gone.
    Automation(WebKitWebContext* context, context::SemanticVersion version,
               std::function<WebKitWebView*()> main_view);
    Automation(const Automation&) = delete;
    Automation& operator=(const Automation&) = delete;

private:
    static void handle_started(WebKitWebContext* context, WebKitAutomationSession* session,
                               gpointer self);
    static WebKitWebView* handle_create_web_view(WebKitAutomationSession* session, gpointer self);

    context::SemanticVersion m_version;
    std::function<WebKitWebView*()> m_main_view;
    std::vector<SignalConnection> m_connections;
};

}  // namespace tolvane::shell
