/*
 * Copies one project's runs of one kind out of the registry and words a target's entry as running,
 * failed with its code and message, or done.
 */
#include "mcp_socket/run_snapshot.hpp"

namespace tolvane::mcp_socket {

// m_prefix is declared before m_entries, so it is ready for the query. Its closing "/" keeps
// project "p1" from matching "p10/s1".
RunSnapshot::RunSnapshot(const RunRegistry& runs, RunKind kind, std::string_view project_id)
    : m_prefix(run_key(project_id, "")), m_entries(runs.entries_with_prefix(kind, m_prefix)) {}

std::optional<wire::PendingJob> RunSnapshot::pending_job(std::string_view target_id) const {
    const auto found = m_entries.find(m_prefix + std::string(target_id));
    if (found == m_entries.end()) return std::nullopt;
    const RunEntry& entry = found->second;
    if (entry.is_running()) return wire::PendingJob{.status = "running"};
    if (const auto* failed = std::get_if<RunFailed>(&entry.outcome)) {
        return wire::PendingJob{
            .status = "failed", .error_code = failed->error_code, .message = failed->message};
    }
    return wire::PendingJob{.status = "done"};
}

}  // namespace tolvane::mcp_socket
