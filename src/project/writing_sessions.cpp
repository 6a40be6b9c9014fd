/*
 * Adds a save's words to the project's database with one upsert. The project is checked before the
 * connection opens, the table is ensured before the insert, and one clock reading supplies both
 * the local day and the UTC creation time.
 */
#include "project/writing_sessions.hpp"

#include <ctime>

#include "infra/paths.hpp"
#include "infra/sqlite.hpp"
#include "infra/time_format.hpp"
#include "project/existing_project.hpp"
#include "project/project_db.hpp"

namespace tolvane::project::files {

namespace {

std::string local_date(Clock::WallTime when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[16];
    // "YYYY-MM-DD" takes ten characters and a terminator, so 16 bytes hold it; the returned length
    // leaves the terminator out.
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return std::string(text, length);
}

}  // namespace

Result<void> record_writing_session(std::string_view project_id, std::string_view file_path,
                                    std::int64_t words, const Clock& clock) {
    // Stays ahead of the open, which would create a missing database file.
    TRY(existing_project_dir(project_id));
    sqlite::Connection db = TRY(sqlite::Connection::open(paths::project_db_path(project_id)));
    // The wait comes first: even the journal pragma reads the file, which a
    // connection closing meanwhile holds while it folds its log back in.
    TRY(db.exec("PRAGMA busy_timeout = 5000; PRAGMA journal_mode = WAL;"));
    if (auto ensured = ensure_writing_sessions_table(db); !ensured) {
        return std::unexpected(AppError::database(ensured.error().display()));
    }
    const Clock::WallTime now = clock.now();
    // A day holding 120 words that gets 50 more ends at 170. The conflict branch sets words_added
    // alone, so created_at keeps the first recording's time.
    TRY(
        db.execute("INSERT INTO writing_sessions (file_path, date, words_added, created_at) "
                   "VALUES (?1, ?2, ?3, ?4) "
                   "ON CONFLICT (file_path, date) DO UPDATE SET words_added = words_added + "
                   "excluded.words_added",
                   file_path, local_date(now), words, rfc3339_utc(now)));
    return {};
}

}  // namespace tolvane::project::files
