/*
 * Keeps the background runs in one map behind a mutex, shared by all copies of a registry.
 * try_start turns a key into a running entry and returns a guard for it; the guard's finish, or
 * failing that its destructor, writes the outcome back through the registry. No timer removes old
 * entries: try_start and the queries sweep them out first, under the lock they already hold.
 */
#include "mcp_socket/run_registry.hpp"

#include "mcp_socket/bridge_error.hpp"

namespace tolvane::mcp_socket {

// Held through a shared_ptr, so the registry copy inside a guard acts on the same entries and
// stays usable after the original registry is gone. The clock is only pointed to and must outlive
// all of them.
struct RunRegistry::Shared {
    std::mutex mutex;
    std::map<std::pair<RunKind, std::string>, RunEntry, std::less<>> entries;
    std::chrono::nanoseconds retention;
    const Clock* clock;
};

RunRegistry::RunRegistry(std::chrono::nanoseconds retention, const Clock& clock)
    : m_shared(std::make_shared<Shared>()) {
    m_shared->retention = retention;
    m_shared->clock = &clock;
}

// The caller must hold the mutex. A running entry stays however old it is; with a retention of 600
// s, one that finished at 100 s is kept at 699 s and erased at 700 s.
void RunRegistry::sweep_expired(Shared& shared) const {
    const Clock::Instant now = shared.clock->monotonic_now();
    std::erase_if(shared.entries, [&](const auto& item) {
        const RunEntry& entry = item.second;
        if (entry.is_running()) return false;
        return now - entry.finished_at.value_or(entry.started_at) >= shared.retention;
    });
}

std::variant<RunGuard, std::chrono::nanoseconds> RunRegistry::try_start(
    RunKind kind, std::string_view key) const {
    std::string owned(key);
    {
        std::lock_guard lock(m_shared->mutex);
        sweep_expired(*m_shared);
        const Clock::Instant now = m_shared->clock->monotonic_now();
        auto [at, inserted] = m_shared->entries.try_emplace({kind, owned}, RunEntry{});
        // The blank entry of a new key also counts as running, since RunRunning is the variant's
        // first alternative, so `inserted` has to be tested too. A finished entry falls through
        // and is overwritten.
        if (!inserted && at->second.is_running()) return now - at->second.started_at;
        at->second = RunEntry{RunRunning{}, now, std::nullopt, kind};
    }
    return RunGuard(*this, kind, std::move(owned));
}

void RunRegistry::finish(RunKind kind, std::string_view key, RunOutcome outcome) const {
    std::lock_guard lock(m_shared->mutex);
    const Clock::Instant now = m_shared->clock->monotonic_now();
    const bool running = std::holds_alternative<RunRunning>(outcome);
    // A key without an entry gets one that starts now; an existing entry keeps its start time.
    auto [at, inserted] =
        m_shared->entries.try_emplace({kind, std::string(key)}, RunEntry{{}, now, {}, kind});
    at->second.outcome = std::move(outcome);
    at->second.finished_at = running ? std::nullopt : std::optional(now);
}

std::optional<RunEntry> RunRegistry::status(RunKind kind, std::string_view key) const {
    std::lock_guard lock(m_shared->mutex);
    sweep_expired(*m_shared);
    auto at = m_shared->entries.find(std::pair{kind, std::string(key)});
    if (at == m_shared->entries.end()) return std::nullopt;
    return at->second;
}

bool RunRegistry::any_running_with_prefix(RunKind kind, std::string_view prefix) const {
    std::lock_guard lock(m_shared->mutex);
    sweep_expired(*m_shared);
    for (const auto& [id, entry] : m_shared->entries) {
        if (id.first == kind && entry.is_running() && id.second.starts_with(prefix)) return true;
    }
    return false;
}

std::map<std::string, RunEntry, std::less<>> RunRegistry::entries_with_prefix(
    RunKind kind, std::string_view prefix) const {
    std::lock_guard lock(m_shared->mutex);
    sweep_expired(*m_shared);
    std::map<std::string, RunEntry, std::less<>> found;
    for (const auto& [id, entry] : m_shared->entries) {
        if (id.first == kind && id.second.starts_with(prefix)) found.emplace(id.second, entry);
    }
    return found;
}

RunGuard::RunGuard(RunRegistry registry, RunKind kind, std::string key)
    : m_registry(std::move(registry)), m_kind(kind), m_key(std::move(key)) {}

RunGuard::RunGuard(RunGuard&& other) noexcept
    : m_registry(std::move(other.m_registry)), m_kind(other.m_kind), m_key(std::move(other.m_key)) {
    // A moved-from optional still holds a value, so without this reset the old guard's destructor
    // would record a failure for a run the new guard owns.
    other.m_registry.reset();
}

RunGuard::~RunGuard() {
    if (m_registry) {
        m_registry->finish(m_kind, m_key,
                           RunFailed{"studio_error", std::string(GENERIC_FAILURE_MESSAGE)});
    }
}

void RunGuard::finish(RunOutcome outcome) && {
    m_registry->finish(m_kind, m_key, std::move(outcome));
    // Disarms the destructor, which would otherwise overwrite the outcome with a failure.
    m_registry.reset();
}

// "p1" and "s7" give "p1/s7"; an empty target gives "p1/", the prefix of all the project's keys.
std::string run_key(std::string_view project_id, std::string_view target_id) {
    std::string key(project_id);
    key += '/';
    key += target_id;
    return key;
}

}  // namespace tolvane::mcp_socket
