#pragma once
// The in-memory record of the bridge's background runs: at most one running
// run per (kind, key), each finished outcome kept for the retention time.
// Keys are run_key(project id, target id).
//
// Threads: any; one mutex, held only for each operation's own short work.
// Never fails. A RunGuard dropped without finish() records a failure, so a
// run that ends early is never reported as still running.

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "infra/clock.hpp"

namespace tolvane::mcp_socket {

enum class RunKind : std::uint8_t { Narration, ShotImage, AssetReference };

struct RunRunning {};
struct RunSucceeded {};
struct RunFailed {
    std::string error_code;
    std::string message;
};
using RunOutcome = std::variant<RunRunning, RunFailed, RunSucceeded>;

struct RunEntry {
    RunOutcome outcome;
    Clock::Instant started_at;
    std::optional<Clock::Instant> finished_at;
    RunKind kind = RunKind::Narration;

    bool is_running() const { return std::holds_alternative<RunRunning>(outcome); }
};

class RunGuard;

class RunRegistry {
public:
    static constexpr std::chrono::seconds DEFAULT_RETENTION{600};

    explicit RunRegistry(std::chrono::nanoseconds retention = DEFAULT_RETENTION,
                         const Clock& clock = system_clock());

    // A guard for a new running entry, or the time the running one has run.
    std::variant<RunGuard, std::chrono::nanoseconds> try_start(RunKind kind,
                                                               std::string_view key) const;
    void finish(RunKind kind, std::string_view key, RunOutcome outcome) const;
    std::optional<RunEntry> status(RunKind kind, std::string_view key) const;
    // Byte-wise prefix; callers end a folder's prefix with "/".
    bool any_running_with_prefix(RunKind kind, std::string_view prefix) const;
    // Every entry of the kind whose key has the byte-wise prefix, by key.
    std::map<std::string, RunEntry, std::less<>> entries_with_prefix(RunKind kind,
                                                                     std::string_view prefix) const;

private:
    struct Shared;
    void sweep_expired(Shared& shared) const;

    std::shared_ptr<Shared> m_shared;
    friend class RunGuard;
};

class RunGuard {
public:
    RunGuard(RunGuard&& other) noexcept;
    RunGuard& operator=(RunGuard&&) = delete;
    RunGuard(const RunGuard&) = delete;
    ~RunGuard();

    void finish(RunOutcome outcome) &&;

private:
    friend class RunRegistry;
    RunGuard(RunRegistry registry, RunKind kind, std::string key);

    std::optional<RunRegistry> m_registry;
    RunKind m_kind;
    std::string m_key;
};

// project id, "/", target id.
std::string run_key(std::string_view project_id, std::string_view target_id);

}  // namespace tolvane::mcp_socket
