/*
 * Lets driver sessions take over a web view that already exists. The constructor connects the
 * context's signal; each session it reports is told the name and version, then gets its own
 * handler, which answers with whatever `m_main_view` returns at that moment. Both handlers reach
 * the object through the raw `self` pointer, so it must stay at one address while connected.
 */
#include "shell/automation.hpp"

#include "infra/log.hpp"

namespace tolvane::shell {

Automation::Automation(WebKitWebContext* context, context::SemanticVersion version,
                       std::function<WebKitWebView*()> main_view)
    : m_version(std::move(version)), m_main_view(std::move(main_view)) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    m_connections.emplace_back(context, "automation-started", G_CALLBACK(handle_started), this);
}

void Automation::handle_started(WebKitWebContext*, WebKitAutomationSession* session,
                                gpointer self) {
    auto* automation = static_cast<Automation*>(self);
    const context::SemanticVersion& version = automation->m_version;
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, "tolvane-studio");
    webkit_application_info_set_version(info, static_cast<guint64>(version.major),
                                        static_cast<guint64>(version.minor),
                                        static_cast<guint64>(version.patch));
    // The session takes its own reference, so the one made here is released right after.
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    // Connected per session, since the session object is first seen in this signal.
    automation->m_connections.emplace_back(session, "create-web-view",
                                           G_CALLBACK(handle_create_web_view), self);
    log::info("shell", "automation session {} started", webkit_automation_session_get_id(session));
}

WebKitWebView* Automation::handle_create_web_view(WebKitAutomationSession*, gpointer self) {
    return static_cast<Automation*>(self)->m_main_view();
}

}  // namespace tolvane::shell
