/*
 * Keeps the links between documents as rows of file_references and answers questions about them in
 * both directions. Rows are written one at a time by save_file_reference, either for a direct
 * caller or for scan_file_references, which first clears the source's rows and then saves one per
 * distinct mention. Both directions of get_file_references share one row reader. Paths are
 * compared as exact text, and the table is the only state that lasts between calls.
 */
#include "project/file_references.hpp"

#include <set>

#include "infra/sqlite.hpp"
#include "infra/time_format.hpp"
#include "infra/uuid.hpp"
#include "project/project_db.hpp"

namespace tolvane::project {

namespace {

// Used for scanned rows only; direct callers of save_file_reference pass their own type, which is
// not checked.
constexpr std::string_view SCANNED_REFERENCE_TYPE = "link";

// Any sql given here must take the project as ?1 and the path as ?2, and select the same eight
// columns in this order, since they are read by index.
Result<std::vector<FileReference>> select_references(sqlite::Connection& db, std::string_view sql,
                                                     std::string_view project_id,
                                                     std::string_view file_path) {
    sqlite::Statement select = TRY(db.prepare(sql));
    TRY(select.bind_all(project_id, file_path));
    std::vector<FileReference> references;
    while (TRY(select.step()) == sqlite::Step::Row) {
        references.push_back(FileReference{.id = select.column_text(0),
                                           .project_id = select.column_text(1),
                                           .source_file = select.column_text(2),
                                           .target_file = select.column_text(3),
                                           .reference_type = select.column_text(4),
                                           .context = select.column_optional_text(5),
                                           .created_at = select.column_text(6),
                                           .updated_at = select.column_text(7)});
    }
    return references;
}

}  // namespace

// The type is not part of what identifies a row. Saving a.md to b.md as "link" and then as "quote"
// leaves one row, with the first id and the type "quote".
Result<FileReference> save_file_reference(std::string_view project_id, std::string_view source_file,
                                          std::string_view target_file,
                                          std::string_view reference_type,
                                          std::optional<std::string> context, const Clock& clock) {
    sqlite::Connection db = TRY(open_project_db(project_id));
    const std::string now = rfc3339_utc(clock.now());

    // The table has no unique key on the triple; updating the first match
    // keeps one row per source and target.
    sqlite::Statement find = TRY(
        db.prepare("SELECT id FROM file_references WHERE project_id = ?1 AND source_file = ?2 AND "
                   "target_file = ?3 LIMIT 1"));
    TRY(find.bind_all(project_id, source_file, target_file));
    std::string id;
    if (TRY(find.step()) == sqlite::Step::Row) {
        id = find.column_text(0);
        // An absent context is written as NULL, so it erases the earlier one.
        TRY(db.execute(
            "UPDATE file_references SET reference_type = ?1, context = ?2, updated_at = ?3 "
            "WHERE id = ?4",
            reference_type, context, now, id));
    } else {
        id = uuid_v4();
        // ?7 fills both times of a new row, so seven values cover eight columns.
        TRY(db.execute(
            "INSERT INTO file_references (id, project_id, source_file, target_file, "
            "reference_type, context, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, "
            "?7, ?7)",
            id, project_id, source_file, target_file, reference_type, context, now));
    }
    return FileReference{.id = std::move(id),
                         .project_id = std::string(project_id),
                         .source_file = std::string(source_file),
                         .target_file = std::string(target_file),
                         .reference_type = std::string(reference_type),
                         .context = std::move(context),
                         .created_at = now,
                         .updated_at = now};
}

// A path without references gives two empty lists, not an error. A document that refers to itself
// appears in both lists.
Result<FileBidirectionalReferences> get_file_references(std::string_view project_id,
                                                        std::string_view file_path) {
    sqlite::Connection db = TRY(open_project_db(project_id));
    FileBidirectionalReferences answer{.file_path = std::string(file_path)};
    answer.outgoing = TRY(select_references(
        db,
        "SELECT id, project_id, source_file, target_file, reference_type, context, created_at, "
        "updated_at FROM file_references WHERE project_id = ?1 AND source_file = ?2 ORDER BY "
        "target_file ASC",
        project_id, file_path));
    answer.incoming = TRY(select_references(
        db,
        "SELECT id, project_id, source_file, target_file, reference_type, context, created_at, "
        "updated_at FROM file_references WHERE project_id = ?1 AND target_file = ?2 ORDER BY "
        "source_file ASC",
        project_id, file_path));
    return answer;
}

// ?2 stands for the path on both sides of the OR, so one statement clears both directions.
Result<void> delete_file_references(std::string_view project_id, std::string_view file_path) {
    sqlite::Connection db = TRY(open_project_db(project_id));
    TRY(
        db.execute("DELETE FROM file_references WHERE project_id = ?1 AND (source_file = ?2 OR "
                   "target_file = ?2)",
                   project_id, file_path));
    return {};
}

// Only the exact target text counts. A document mentioned solely by its handle has rows targeting
// the handle, so asking with its path gives false.
Result<bool> has_incoming_references(std::string_view project_id, std::string_view file_path) {
    sqlite::Connection db = TRY(open_project_db(project_id));
    sqlite::Statement count = TRY(db.prepare(
        "SELECT COUNT(*) FROM file_references WHERE project_id = ?1 AND target_file = ?2"));
    TRY(count.bind_all(project_id, file_path));
    // COUNT(*) yields exactly one row even when nothing matches, so the step is checked for errors
    // but not for Done.
    TRY(count.step());
    return count.column_int64(0) > 0;
}

Result<std::vector<ParsedReference>> scan_file_references(std::string_view project_id,
                                                          std::string_view file_path,
                                                          std::string_view content,
                                                          const Clock& clock) {
    // Parsing comes before the database is opened, and the result is kept whole because it is also
    // the answer.
    std::vector<ParsedReference> mentions = find_mentions(content);
    {
        // The inner block closes this connection before the loop, where save_file_reference opens
        // its own for each row.
        sqlite::Connection db = TRY(open_project_db(project_id));
        // Removes outgoing rows of every type, also those saved directly with another type.
        // Targets that are still mentioned come back as new rows with new ids and created_at, and
        // a text without mentions leaves the file with no outgoing rows.
        TRY(db.execute("DELETE FROM file_references WHERE project_id = ?1 AND source_file = ?2",
                       project_id, file_path));
    }
    // Holds views, not copies, so mentions must not be changed or moved until the loop is done.
    std::set<std::string_view> written;
    for (const ParsedReference& mention : mentions) {
        // insert reports false for a target already seen. Mentions of a.md, b.md and a.md again
        // write two rows but return three entries. Without the skip, the second a.md would update
        // the first one's row and replace its context.
        if (!written.insert(mention.target_path).second) continue;
        // The context is copied, not moved, because mentions is returned afterwards. The clock is
        // read anew in each save, so rows of one scan can differ in time.
        TRY(save_file_reference(project_id, file_path, mention.target_path, SCANNED_REFERENCE_TYPE,
                                mention.context, clock));
    }
    return mentions;
}

}  // namespace tolvane::project
