/*
 * Stores and reads the chapter name and chapter order kept in a document's file_metadata row. The
 * two commands open their own connection, take one timestamp from the clock, make sure the row
 * exists and then update it. Reordering does this for a whole list inside one transaction, while
 * renaming lets each statement commit by itself. The two reads borrow the caller's connection and
 * differ in failure: one hands the error on, the other answers with no name.
 */
#include "project/chapters.hpp"

#include <cstdint>
#include <filesystem>

#include "infra/sqlite.hpp"
#include "infra/sqlite_row_reader.hpp"
#include "infra/time_format.hpp"
#include "project/file_metadata.hpp"
#include "project/project_db.hpp"

namespace tolvane::project {

namespace {

KindedResult<sqlite::Connection> open_for_text(std::string_view project_id) {
    auto db = open_project_db(project_id);
    if (!db) return std::unexpected(display_rejection(db.error()));
    return std::move(*db);
}

// SQLite's message alone: these commands report a statement's failure unprefixed.
KindedResult<void> unprefixed(const sqlite::SqlResult<void>& result) {
    if (!result) return std::unexpected(Rejection::sqlite_words(result.error()));
    return {};
}

// Opens no transaction and undoes nothing: it stops at the first failure with the earlier paths
// already updated, so it relies on the caller's transaction to take those back.
sqlite::SqlResult<void> apply_order(sqlite::Connection& db, std::string_view project_id,
                                    const std::vector<std::string>& file_paths,
                                    const std::string& now) {
    std::int32_t position = 0;
    for (const std::string& path : file_paths) {
        // An UPDATE that matches no row still succeeds in SQLite, so without this step the
        // position of a document with no row would be lost silently.
        if (auto created = ensure_file_metadata_row(db, project_id, path, now); !created) {
            return created;
        }
        // With the list a.md, b.md, a.md the positions written are 0, 1 and 2, which leaves b.md
        // at 1 and a.md at 2, and no document at 0.
        if (auto updated =
                db.execute("UPDATE file_metadata SET chapter_order = ?1, updated_at = ?2 WHERE "
                           "project_id = ?3 AND file_path = ?4",
                           position, now, project_id, path);
            !updated) {
            return updated;
        }
        ++position;
    }
    return {};
}

}  // namespace

std::string default_chapter_name(std::string_view file_path) {
    // "part/one.draft.md" gives "one.draft". A path ending in a slash has an empty stem and comes
    // back whole.
    std::string stem = std::filesystem::path(file_path).stem().string();
    return stem.empty() ? std::string(file_path) : stem;
}

KindedResult<void> reorder_chapters(std::string_view project_id,
                                    const std::vector<std::string>& file_paths,
                                    const Clock& clock) {
    sqlite::Connection db = TRY(open_for_text(project_id));
    const std::string now = rfc3339_utc(clock.now());
    // An immediate transaction takes SQLite's write lock at once, so a competing writer is met
    // here, before any row has changed.
    auto transaction = sqlite::Transaction::begin_immediate(db);
    if (!transaction) return std::unexpected(Rejection::sqlite_words(transaction.error()));
    // Leaving without a commit rolls the whole list back.
    TRY(unprefixed(apply_order(db, project_id, file_paths, now)));
    return unprefixed(transaction->commit());
}

KindedResult<void> update_chapter_name(std::string_view project_id, std::string_view file_path,
                                       std::string_view chapter_name, const Clock& clock) {
    sqlite::Connection db = TRY(open_for_text(project_id));
    const std::string now = rfc3339_utc(clock.now());
    TRY(unprefixed(ensure_file_metadata_row(db, project_id, file_path, now)));
    return unprefixed(db.execute(
        "UPDATE file_metadata SET chapter_name = ?1, updated_at = ?2 WHERE project_id = ?3 AND "
        "file_path = ?4",
        chapter_name, now, project_id, file_path));
}

Result<ChapterPlacing> chapter_placing(sqlite::Connection& db, std::string_view project_id,
                                       std::string_view file_path) {
    // The path keeps the two columns at the indexes their refusals have always named.
    auto statement = TRY(db.prepare(
        "SELECT file_path, chapter_name, chapter_order FROM file_metadata WHERE project_id = ?1 "
        "AND file_path = ?2"));
    TRY(statement.bind_all(project_id, file_path));
    ChapterPlacing placing;
    // No row gives the same answer as a row whose two columns are NULL.
    if (TRY(statement.step()) != sqlite::Step::Row) return placing;
    sqlite::RowReader read(statement, sqlite::RefusalWording::ByIndex, {}, 1);
    placing.name = TRY(read.optional_text());
    placing.order = TRY(read.optional_int32());
    return placing;
}

std::optional<std::string> stored_chapter_name(sqlite::Connection& db, std::string_view project_id,
                                               std::string_view file_path) {
    auto statement = db.prepare(
        "SELECT chapter_name FROM file_metadata WHERE project_id = ?1 AND file_path = ?2");
    if (!statement || !statement->bind_all(project_id, file_path)) return std::nullopt;
    const auto step = statement->step();
    if (!step || *step != sqlite::Step::Row) return std::nullopt;
    sqlite::RowReader read(*statement, sqlite::RefusalWording::ByIndex);
    auto name = read.optional_text();
    // The read can fail, or succeed with a NULL column; both end as no name.
    return name ? std::move(*name) : std::nullopt;
}

}  // namespace tolvane::project
