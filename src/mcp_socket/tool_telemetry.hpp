#pragma once
// The trace every tool call leaves for crash reports: a breadcrumb for a
// success, an error event with tags for a refusal or failure. Both go to a
// CrashReportClient; an inactive client (crash reports not allowed) keeps
// nothing. Telemetry never changes a call's answer.
//
// Threads: any; both clients serialise themselves.

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "mcp_socket/mcp_tool.hpp"

namespace tolvane::mcp_socket {

// The context of one call, made by the request preamble.
struct CallContext {
    std::string session_id;  // UUID v4, 36 lower-case characters
    std::optional<std::string> client_name;
    std::optional<std::string> client_version;
    McpTool tool = McpTool::GetHealth;
};

struct ToolCallMetrics {
    std::chrono::nanoseconds duration{0};
    std::optional<std::uint64_t> char_count;
    std::optional<std::string> voice;
    std::optional<std::string> output_mode;
};

struct Breadcrumb {
    std::string type;      // "default"
    std::string category;  // "mcp.tool_call"
    std::string level;     // "info"
    std::chrono::system_clock::time_point timestamp;
    std::map<std::string, nlohmann::json> data;  // ordered by key
};

struct FailureEvent {
    // In the order set: mcp.tool_name, mcp.error_code, then the client's two when known.
    std::vector<std::pair<std::string, std::string>> tags;
    std::map<std::string, std::string> extras;
    std::string level;  // "error"
    std::string message;
};

// The crash-report facility: there is no service behind it here, so what it
// would send is what a test can read back.
class CrashReportClient {
public:
    virtual ~CrashReportClient() = default;
    virtual bool is_active() const = 0;
    virtual void add_breadcrumb(Breadcrumb breadcrumb) = 0;
    virtual void capture(FailureEvent event) = 0;
};

// Keeps everything an active client would send, for tests; drops everything
// while inactive.
class RecordingCrashReportClient final : public CrashReportClient {
public:
    explicit RecordingCrashReportClient(bool active) : m_active(active) {}
    bool is_active() const override { return m_active; }
    void add_breadcrumb(Breadcrumb breadcrumb) override;
    void capture(FailureEvent event) override;

    std::vector<Breadcrumb> breadcrumbs() const;
    std::vector<FailureEvent> events() const;

private:
    const bool m_active;
    mutable std::mutex m_mutex;
    std::vector<Breadcrumb> m_breadcrumbs;
    std::vector<FailureEvent> m_events;
};

// The client of this build, which has no crash-report service to send to: a
// failure event goes nowhere, and only the last `capacity` breadcrumbs are
// kept, as a crash-report client's breadcrumb buffer keeps them for its next
// report. Memory stays flat however many calls the bridge answers.
class RecentBreadcrumbsClient final : public CrashReportClient {
public:
    static constexpr std::size_t DEFAULT_CAPACITY = 100;

    explicit RecentBreadcrumbsClient(bool active, std::size_t capacity = DEFAULT_CAPACITY)
        : m_active(active), m_capacity(capacity) {}
    bool is_active() const override { return m_active; }
    void add_breadcrumb(Breadcrumb breadcrumb) override;
    void capture(FailureEvent) override {}

    // Oldest first.
    std::vector<Breadcrumb> breadcrumbs() const;

private:
    const bool m_active;
    const std::size_t m_capacity;
    mutable std::mutex m_mutex;
    std::deque<Breadcrumb> m_breadcrumbs;
};

// The client the application runs with, by the user's crash-report consent.
std::shared_ptr<CrashReportClient> make_crash_report_client(bool consent);

// The success breadcrumb: tool_name, mcp_session_id, duration_ms (whole
// milliseconds, rounded down), then client_name, char_count, voice and
// output_mode when known. The client version is not part of it.
void record_tool_call(CrashReportClient& client, const CallContext& context,
                      const ToolCallMetrics& metrics);

// The failure event, its tags and extras on this one event only.
void report_tool_failure(CrashReportClient& client, const CallContext& context,
                         std::string_view error_code, std::string_view user_message,
                         std::string_view event_text);

}  // namespace tolvane::mcp_socket
