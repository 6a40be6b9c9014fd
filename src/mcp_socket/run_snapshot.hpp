#pragma once
// A listing's view of one project's runs of one kind, taken before the
// listing reads any row. A run makes its rows final (and a shot's first
// choice of still) before it leaves the registry, so an answer whose
// pending_job no longer says "running" never shows that run's work
// unfinished.
//
// Threads: any; a copy, so later runs do not change it.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "mcp_socket/run_registry.hpp"
#include "mcp_wire/records/shot_records.hpp"

namespace tolvane::mcp_socket {

class RunSnapshot {
public:
    RunSnapshot(const RunRegistry& runs, RunKind kind, std::string_view project_id);

    // The target's registry entry as its pending_job; none without an entry.
    std::optional<wire::PendingJob> pending_job(std::string_view target_id) const;

private:
    std::string m_prefix;
    std::map<std::string, RunEntry, std::less<>> m_entries;
};

}  // namespace tolvane::mcp_socket
