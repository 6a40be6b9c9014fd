#include "project/writing_stats.hpp"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <map>
#include <system_error>

#include <fmt/format.h>

#include "infra/paths.hpp"
#include "infra/sqlite.hpp"
#include "infra/utf8.hpp"
#include "project/dirty_timestamps.hpp"
#include "project/project_db.hpp"
#include "project/projects.hpp"

namespace tolvane::project {

namespace fs = std::filesystem;

namespace {

constexpr int DAYS_SHOWN = 7;

// The local dates that bound the two windows. They come from the injected
// clock rather than SQLite's 'now', and use calendar arithmetic on the local
// date as SQLite's date('now', 'localtime', ...) modifiers do.
struct Windows {
    std::string today;
    std::string week_start;   // six days before today
    std::string month_start;  // the first of the current month
};

std::string date_text(std::chrono::year_month_day date) {
    return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(date.year()),
                       static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
}

std::chrono::year_month_day local_day(Clock::WallTime when) {
    using namespace std::chrono;
    const std::time_t seconds = system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&seconds, &local);
    return year{local.tm_year + 1900} / month{static_cast<unsigned>(local.tm_mon + 1)} /
           day{static_cast<unsigned>(local.tm_mday)};
}

std::string days_before(std::chrono::year_month_day date, int count) {
    return date_text(
        std::chrono::year_month_day{std::chrono::sys_days{date} - std::chrono::days{count}});
}

Windows windows_at(Clock::WallTime now) {
    const std::chrono::year_month_day today = local_day(now);
    return {date_text(today), days_before(today, DAYS_SHOWN - 1),
            date_text(today.year() / today.month() / 1)};
}

struct ProjectCounts {
    std::int64_t week = 0;
    std::int64_t month = 0;
    std::int64_t files_today = 0;
};

// A single-value count; a failure counts as 0.
std::int64_t count(sqlite::Connection& db, std::string_view sql, std::string_view date) {
    auto statement = db.prepare(sql);
    if (!statement || !statement->bind(1, date)) return 0;
    auto step = statement->step();
    if (!step || *step != sqlite::Step::Row) return 0;
    return statement->column_int64(0);
}

// Opens the database file itself (no schema pass) and makes sure of the one
// table this needs. nullopt when any of that fails.
std::optional<sqlite::Connection> open_sessions_db(const fs::path& db_path) {
    auto db = sqlite::Connection::open(db_path);
    if (!db) return std::nullopt;
    // The wait comes first: even the journal pragma reads the file, which a
    // writer or a connection folding its log back in may hold.
    if (!db->exec("PRAGMA busy_timeout = 5000; PRAGMA journal_mode = WAL;")) return std::nullopt;
    if (!ensure_writing_sessions_table(*db)) return std::nullopt;
    return std::move(*db);
}

void add_project(const fs::path& db_path, const Windows& windows, ProjectCounts& totals,
                 std::map<std::string, std::int64_t>& by_date) {
    auto db = open_sessions_db(db_path);
    if (!db) return;
    // Rows stay while either window needs them.
    (void)db->execute("DELETE FROM writing_sessions WHERE date < ?1 AND date < ?2",
                      windows.month_start, windows.week_start);
    totals.week += count(*db,
                         "SELECT COALESCE(SUM(words_added), 0) FROM writing_sessions "
                         "WHERE date >= ?1",
                         windows.week_start);
    totals.month += count(*db,
                          "SELECT COALESCE(SUM(words_added), 0) FROM writing_sessions "
                          "WHERE date >= ?1",
                          windows.month_start);
    totals.files_today +=
        count(*db, "SELECT COUNT(DISTINCT file_path) FROM writing_sessions WHERE date = ?1",
              windows.today);

    auto daily = db->prepare(
        "SELECT date, SUM(words_added) FROM writing_sessions WHERE date >= ?1 "
        "GROUP BY date ORDER BY date");
    if (!daily || !daily->bind(1, windows.week_start)) return;
    while (true) {
        auto step = daily->step();
        if (!step || *step == sqlite::Step::Done) break;
        if (daily->column_type(0) != sqlite::ColumnType::Text) continue;
        by_date[daily->column_text(0)] += daily->column_int64(1);
    }
}

// Calendar days back from today (read afresh), so that a day whose length is
// not 24 hours (a daylight-saving change) is neither skipped nor repeated.
std::vector<DailyWordCount> seven_days(const Clock& clock,
                                       const std::map<std::string, std::int64_t>& by_date) {
    const std::chrono::year_month_day today = local_day(clock.now());
    std::vector<DailyWordCount> days;
    for (int back = DAYS_SHOWN - 1; back >= 0; --back) {
        std::string date = days_before(today, back);
        const auto found = by_date.find(date);
        days.push_back({std::move(date), found == by_date.end() ? 0 : found->second});
    }
    return days;
}

}  // namespace

WritingStats get_writing_stats(DirtyTimestamps& dirty, const Clock& clock) {
    dirty.flush_all();
    return read_writing_stats(clock);
}

WritingStats read_writing_stats(const Clock& clock) {
    std::error_code error;
    fs::directory_iterator entry(paths::projects_dir(), error);
    if (error) return {.daily_word_counts = seven_days(clock, {})};

    const Windows windows = windows_at(clock.now());
    ProjectCounts totals;
    std::optional<std::string> last_edited_at;
    std::map<std::string, std::int64_t> by_date;
    // A listing that fails part-way ends the walk; what was counted stays.
    for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
        std::error_code entry_error;
        if (!entry->is_directory(entry_error)) continue;
        const std::string project_id = entry->path().filename().native();
        if (!utf8::is_valid(project_id)) continue;

        if (auto project = read_project_metadata(project_id)) {
            // Byte-wise; on equal texts the earlier project stays.
            if (!last_edited_at || project->updated_at > *last_edited_at) {
                last_edited_at = std::move(project->updated_at);
            }
        }
        const fs::path db_path = paths::project_db_path(project_id);
        if (!fs::exists(db_path, entry_error)) continue;
        add_project(db_path, windows, totals, by_date);
    }

    return {
        .words_this_week = totals.week,
        .words_this_month = totals.month,
        .files_edited_today = totals.files_today,
        .last_edited_at = std::move(last_edited_at),
        .daily_word_counts = seven_days(clock, by_date),
    };
}

}  // namespace tolvane::project
