/*
 * Builds the breadcrumb or failure event of a tool call and hands it to a client, which decides
 * what to keep. One client stores both kinds without a bound, the other only a limited run of
 * breadcrumbs. Both test their constant active flag before locking, and the mutex guards just the
 * stored entries. Readers get copies, so a later call cannot change what they hold.
 */
#include "mcp_socket/tool_telemetry.hpp"

#include <utility>

namespace tolvane::mcp_socket {

void RecordingCrashReportClient::add_breadcrumb(Breadcrumb breadcrumb) {
    if (!m_active) return;
    std::lock_guard lock(m_mutex);
    m_breadcrumbs.push_back(std::move(breadcrumb));
}

void RecordingCrashReportClient::capture(FailureEvent event) {
    if (!m_active) return;
    std::lock_guard lock(m_mutex);
    m_events.push_back(std::move(event));
}

std::vector<Breadcrumb> RecordingCrashReportClient::breadcrumbs() const {
    std::lock_guard lock(m_mutex);
    return m_breadcrumbs;
}

std::vector<FailureEvent> RecordingCrashReportClient::events() const {
    std::lock_guard lock(m_mutex);
    return m_events;
}

void RecentBreadcrumbsClient::add_breadcrumb(Breadcrumb breadcrumb) {
    // The zero test also protects the eviction below: with capacity 0 an empty deque would count
    // as full, and pop_front on it is undefined.
    if (!m_active || m_capacity == 0) return;
    std::lock_guard lock(m_mutex);
    // Makes room before adding, so the size never passes the capacity: at 100 entries, the 101st
    // pushes out the oldest.
    if (m_breadcrumbs.size() == m_capacity) m_breadcrumbs.pop_front();
    m_breadcrumbs.push_back(std::move(breadcrumb));
}

std::vector<Breadcrumb> RecentBreadcrumbsClient::breadcrumbs() const {
    std::lock_guard lock(m_mutex);
    return {m_breadcrumbs.begin(), m_breadcrumbs.end()};
}

// Without consent the client is still created, only inactive, so callers need no null check.
std::shared_ptr<CrashReportClient> make_crash_report_client(bool consent) {
    return std::make_shared<RecentBreadcrumbsClient>(consent);
}

void record_tool_call(CrashReportClient& client, const CallContext& context,
                      const ToolCallMetrics& metrics) {
    Breadcrumb crumb{"default", "mcp.tool_call", "info", std::chrono::system_clock::now(), {}};
    crumb.data["tool_name"] = std::string(tool_name(context.tool));
    crumb.data["mcp_session_id"] = context.session_id;
    // The cast truncates: 1,999,999 ns is recorded as 1 ms, and anything under a millisecond as 0.
    crumb.data["duration_ms"] =
        std::chrono::duration_cast<std::chrono::milliseconds>(metrics.duration).count();
    // Unknown values leave their key out instead of storing a null.
    if (context.client_name) crumb.data["client_name"] = *context.client_name;
    if (metrics.char_count) crumb.data["char_count"] = *metrics.char_count;
    if (metrics.voice) crumb.data["voice"] = *metrics.voice;
    if (metrics.output_mode) crumb.data["output_mode"] = *metrics.output_mode;
    client.add_breadcrumb(std::move(crumb));
}

void report_tool_failure(CrashReportClient& client, const CallContext& context,
                         std::string_view error_code, std::string_view user_message,
                         std::string_view event_text) {
    FailureEvent event;
    event.level = "error";
    event.message = std::string(event_text);
    // An inactive client drops the bare message; only an active one gets the scope.
    if (client.is_active()) {
        // Tags are a list, not a map, so the order of these calls is the order in the event.
        event.tags.emplace_back("mcp.tool_name", std::string(tool_name(context.tool)));
        event.tags.emplace_back("mcp.error_code", std::string(error_code));
        if (context.client_name) event.tags.emplace_back("mcp.client_name", *context.client_name);
        if (context.client_version) {
            event.tags.emplace_back("mcp.client_version", *context.client_version);
        }
        event.extras["mcp.session_id"] = context.session_id;
        event.extras["mcp.user_message"] = std::string(user_message);
    }
    // Called for an inactive client too; dropping the event is left to its capture.
    client.capture(std::move(event));
}

}  // namespace tolvane::mcp_socket
