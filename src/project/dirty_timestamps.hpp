#pragma once
// Activity bumps of a project's updated_at, throttled: the editor saves often,
// and rewriting project.json on every save is wasteful. The first save of a
// project bumps it at once; later saves within 30 s of that bump do nothing;
// flush_all brings every project bumped since the last flush up to now.
//
// Threads: any thread. One lock is held for the whole of each call, file work
// included, so bumps are serialised and a flush holds off every bump.
// Errors: a failed bump never reaches the caller (the save that caused it has
// already succeeded); it prints "[dirty_timestamps] Failed to flush {id}: {error}"
// to standard error and leaves the project out of the map, so the next save
// tries again.

#include <chrono>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "infra/clock.hpp"
#include "infra/result.hpp"

namespace tolvane::project {

class DirtyTimestamps {
public:
    // Saves within this time of a project's last bump leave it alone.
    static constexpr std::chrono::seconds BUMP_INTERVAL{30};

    explicit DirtyTimestamps(const Clock& clock = system_clock()) : m_clock(clock) {}

    void mark_dirty(std::string_view project_id);
    // Bumps every project in the map to now and empties the map, whatever the outcome.
    void flush_all();

private:
    const Clock& m_clock;
    std::mutex m_mutex;
    // Project id -> monotonic instant of its last successful bump since the last flush.
    std::unordered_map<std::string, Clock::Instant> m_bumped;
};

// Sets the project's updated_at to the clock's current time and rewrites
// project.json, under the project's lock (change_project_metadata).
// Errors: those of read_project_metadata and save_project_metadata.
Result<void> touch_project(std::string_view project_id, const Clock& clock = system_clock());

}  // namespace tolvane::project
