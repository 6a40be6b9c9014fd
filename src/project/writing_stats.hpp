#pragma once
// The home screen's writing dashboard across all projects: words of the last
// seven local days and of the current local month, files edited today, the
// most recent project edit and a seven-day series. Computed on demand from
// each project's writing_sessions table, which this prunes of rows that
// neither window needs.
//
// Errors: none reach the caller. A missing projects folder gives zeros; a
// project whose database is missing or cannot be opened adds nothing; a
// failing count counts as 0. Threads: any thread; each project's database is
// opened on its own connection for that project's step only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <boost/describe/class.hpp>

#include "infra/clock.hpp"

namespace tolvane::project {

class DirtyTimestamps;

//  Per-day word count for the sparkline (7-day window).
struct DailyWordCount {
    std::string date;  // local "YYYY-MM-DD"
    std::int64_t words = 0;

    bool operator==(const DailyWordCount&) const = default;
};
BOOST_DESCRIBE_STRUCT(DailyWordCount, (), (date, words))

//  Aggregated writing activity stats across all projects, used by the HomeScreen dashboard.
struct WritingStats {
    std::int64_t words_this_week = 0;
    std::int64_t words_this_month = 0;
    std::int64_t files_edited_today = 0;
    //  RFC3339 timestamp of the most recently edited project (from project.updated_at).
    std::optional<std::string> last_edited_at;
    //  Exactly 7 entries ordered oldest → newest. Days with no activity have words = 0.
    std::vector<DailyWordCount> daily_word_counts;
};
BOOST_DESCRIBE_STRUCT(WritingStats, (),
                      (words_this_week, words_this_month, files_edited_today, last_edited_at,
                       daily_word_counts))

// Flushes `dirty` first so that throttled activity bumps count for
// last_edited_at. Dates are local to the process's time zone, read from `clock`.
WritingStats get_writing_stats(DirtyTimestamps& dirty, const Clock& clock = system_clock());
// The same without the flush: it opens every project's database, so it is
// what the command runs off the window's thread.
WritingStats read_writing_stats(const Clock& clock = system_clock());

}  // namespace tolvane::project
