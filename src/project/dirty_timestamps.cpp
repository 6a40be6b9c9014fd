/*
 * Writes a project's updated_at and limits how often that happens. mark_dirty and flush_all both
 * go through touch_project, and share the map of last bumps under one mutex.
 */
#include "project/dirty_timestamps.hpp"

#include <cstdio>

#include <fmt/format.h>

#include "infra/time_format.hpp"
#include "project/projects.hpp"

namespace tolvane::project {

namespace {

void report_failure(std::string_view project_id, const AppError& error) {
    std::fputs(
        fmt::format("[dirty_timestamps] Failed to flush {}: {}\n", project_id, error.display())
            .c_str(),
        stderr);
}

}  // namespace

Result<void> touch_project(std::string_view project_id, const Clock& clock) {
    TRY(change_project_metadata(
        project_id, [&](Project& project) { project.updated_at = rfc3339_utc(clock.now()); }));
    return {};
}

void DirtyTimestamps::mark_dirty(std::string_view project_id) {
    const std::lock_guard lock(m_mutex);
    const std::string id(project_id);
    if (auto found = m_bumped.find(id); found != m_bumped.end()) {
        // The cast drops fractions: 29.9 s counts as 29 and is skipped, 30.0 s bumps. Monotonic
        // time keeps changes to the wall clock out of this.
        const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(
            m_clock.monotonic_now() - found->second);
        if (elapsed < BUMP_INTERVAL) return;
    }
    if (auto touched = touch_project(project_id, m_clock); !touched) {
        report_failure(project_id, touched.error());
        return;
    }
    // Recorded only after a successful write, so after a failure the next call tries again.
    m_bumped.insert_or_assign(id, m_clock.monotonic_now());
}

void DirtyTimestamps::flush_all() {
    const std::lock_guard lock(m_mutex);
    for (const auto& [id, bumped_at] : m_bumped) {
        // A failure is reported and the loop goes on to the remaining projects.
        if (auto touched = touch_project(id, m_clock); !touched)
            report_failure(id, touched.error());
    }
    m_bumped.clear();
}

}  // namespace tolvane::project
