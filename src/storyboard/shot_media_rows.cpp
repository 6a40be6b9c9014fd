/*
 * Runs the lookups and the deletion shared by the media tables, building SQL text from a
 * ShotMediaTable's names and binding the ids as values. The two full-row selects hand a statement
 * back for the caller to read on its own connection. The path lookup and the deletion open a
 * connection themselves and get the shot id and file names through select_media_files. A deletion
 * needs those names before the row goes, because afterwards nothing says which files belonged to
 * it.
 */
#include "storyboard/shot_media_rows.hpp"

#include <system_error>

#include "storyboard/media_files.hpp"
#include "storyboard/row_reader.hpp"
#include "storyboard/shot_files.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::storyboard {
namespace {

using sqlite::Step;

// The shot and file names of the project's row; none when no row matches.
Result<std::optional<ShotMediaFiles>> select_media_files(StoryboardDb& db,
                                                         const ShotMediaTable& table,
                                                         std::string_view project_id,
                                                         std::string_view id,
                                                         std::string_view extra_clause = {}) {
    // Identifiers cannot be bound, so they are spliced in, and extra_clause goes in raw after the
    // WHERE: it has to bring its own leading " AND".
    auto select = TRY(db.prepare("SELECT " + column_list(table.file_columns) + " FROM " +
                                 std::string(table.name) + " WHERE id = ?1 AND project_id = ?2" +
                                 std::string(extra_clause)));
    TRY(select.bind_all(id, project_id));
    if (TRY(select.step()) == Step::Done) return std::nullopt;
    RowReader read(select, table.file_columns);
    ShotMediaFiles files;
    files.shot_id = TRY(read.text());
    // Starts at 1 because column 0, the shot id, is already read; names[i - 1] therefore belongs
    // to file_columns[i], with nullopt for a NULL.
    for (std::size_t i = 1; i < table.file_columns.size(); ++i) {
        files.names.push_back(TRY(read.optional_text()));
    }
    return files;
}

void remove_media_files(std::string_view project_id, const ShotMediaFiles& files,
                        Thumbnails thumbnails) {
    for (const auto& name : files.names) {
        if (!name) continue;
        const auto file = shot_media_path(project_id, files.shot_id, *name);
        // A name the path helper refuses is skipped, and the row's other files are still removed.
        if (!file) continue;
        std::error_code ignored;
        if (thumbnails == Thumbnails::Beside) {
            std::filesystem::remove(thumbnail_path(*file), ignored);
        }
        std::filesystem::remove(*file, ignored);
    }
}

}  // namespace

Result<sqlite::Statement> select_media_row(StoryboardDb& db, const ShotMediaTable& table,
                                           std::string_view project_id, std::string_view id) {
    auto select = TRY(db.prepare("SELECT " + std::string(table.columns) + " FROM " +
                                 std::string(table.name) + " WHERE id = ?1 AND project_id = ?2"));
    TRY(select.bind_all(id, project_id));
    // Leaves the statement on the row, so the caller reads columns at once; another step first
    // would move off it.
    TRY(first_row(select));
    return select;
}

Result<sqlite::Statement> select_shot_media_rows(StoryboardDb& db, const ShotMediaTable& table,
                                                 std::string_view project_id,
                                                 std::string_view shot_id) {
    // Rows with an equal created_at come lower rowid first, which keeps their order stable between
    // calls.
    auto select = TRY(
        db.prepare("SELECT " + std::string(table.columns) + " FROM " + std::string(table.name) +
                   " WHERE shot_id = ?1 AND project_id = ?2 ORDER BY created_at DESC, rowid ASC"));
    TRY(select.bind_all(shot_id, project_id));
    return select;
}

Result<std::filesystem::path> media_row_file(const ShotMediaTable& table,
                                             std::string_view project_id, std::string_view id) {
    StoryboardDb db = TRY(open_storyboard_db(project_id));
    // Entry 1 is the media file column. Filtering out NULL here is what lets the return below
    // dereference names.front() without a check.
    const std::string stored = " AND " + std::string(table.file_columns[1]) + " IS NOT NULL";
    const auto files = TRY(select_media_files(db, table, project_id, id, stored));
    if (!files) return std::unexpected(no_rows_error());
    return shot_media_path(project_id, files->shot_id, *files->names.front());
}

Result<void> delete_media_row(
    const ShotMediaTable& table, std::string_view project_id, std::string_view id,
    const std::function<sqlite::SqlResult<void>(StoryboardDb&)>& clear_choice) {
    StoryboardDb db = TRY(open_storyboard_db(project_id));
    const auto files = TRY(select_media_files(db, table, project_id, id));
    if (!files) return {};
    // An error here returns before the DELETE, so the row and its files stay.
    TRY(clear_choice(db));
    TRY(db.execute("DELETE FROM " + std::string(table.name) + " WHERE id = ?1 AND project_id = ?2",
                   id, project_id));
    // Comes after the DELETE so that a failed statement never leaves a row whose files are already
    // gone.
    remove_media_files(project_id, *files, table.thumbnails);
    return {};
}

}  // namespace tolvane::storyboard
