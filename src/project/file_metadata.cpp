/*
 * Stores and reads document metadata as rows of one project's SQLite database, keyed by project id
 * and the exact path text. The public calls open that database themselves, except
 * ensure_file_metadata_row, which works on the caller's connection. TRY leaves a call at its first
 * error, so later statements do not run while earlier ones stay committed. Reading goes from the
 * document row to its fields; writing a field goes through the document row first. No state is
 * kept in memory between calls.
 */
#include "project/file_metadata.hpp"

#include "infra/time_format.hpp"
#include "infra/uuid.hpp"
#include "project/project_db.hpp"

namespace tolvane::project {

namespace {

// Columns are read by position, so the SELECT list and the indexes 0 to 9 below must change
// together. A document without fields gives an empty vector, not an error.
Result<std::vector<MetadataField>> read_fields(sqlite::Connection& db, std::string_view project_id,
                                               std::string_view file_path) {
    sqlite::Statement select = TRY(db.prepare(
        "SELECT id, project_id, file_path, field_name, field_type, value_text, value_number, "
        "value_json, created_at, updated_at FROM metadata_fields WHERE project_id = ?1 AND "
        "file_path = ?2 ORDER BY field_name ASC"));
    TRY(select.bind_all(project_id, file_path));
    std::vector<MetadataField> fields;
    // TRY separates a failing step from the end of the rows: an error discards what was collected
    // instead of returning a shortened list as if it were complete.
    while (TRY(select.step()) == sqlite::Step::Row) {
        // Fallible parts come first: leaving an aggregate half-built would leak it.
        const FieldType field_type = TRY(field_type_from_column(select.column_text(4), 4));
        fields.push_back(MetadataField{.id = select.column_text(0),
                                       .project_id = select.column_text(1),
                                       .file_path = select.column_text(2),
                                       .field_name = select.column_text(3),
                                       .field_type = field_type,
                                       .value_text = select.column_optional_text(5),
                                       .value_number = select.column_optional_double(6),
                                       .value_json = select.column_optional_text(7),
                                       .created_at = select.column_text(8),
                                       .updated_at = select.column_text(9)});
    }
    return fields;
}

}  // namespace

// OR IGNORE makes this repeatable: with a row already there, neither its template nor its times
// change, and the call still succeeds. Using the caller's connection keeps it inside whatever
// transaction that connection has open. ?3 is bound once and fills both time columns.
sqlite::SqlResult<void> ensure_file_metadata_row(sqlite::Connection& db,
                                                 std::string_view project_id,
                                                 std::string_view file_path,
                                                 std::string_view timestamp) {
    return db.execute(
        "INSERT OR IGNORE INTO file_metadata (project_id, file_path, template_id, created_at, "
        "updated_at) VALUES (?1, ?2, NULL, ?3, ?3)",
        project_id, file_path, timestamp);
}

Result<std::optional<FileMetadataWithFields>> get_file_metadata(std::string_view project_id,
                                                                std::string_view file_path) {
    // Declared before the statement so that it is destroyed after it; a statement must not outlive
    // its connection.
    sqlite::Connection db = TRY(open_project_db(project_id));
    sqlite::Statement select = TRY(db.prepare(
        "SELECT file_path, project_id, template_id, created_at, updated_at FROM file_metadata "
        "WHERE project_id = ?1 AND file_path = ?2"));
    TRY(select.bind_all(project_id, file_path));
    // Done on the first step means there is no row, and this has to be settled before any column
    // is read. The nullopt travels inside a successful Result, so callers can tell a missing row
    // from a failed read.
    if (TRY(select.step()) == sqlite::Step::Done) return std::nullopt;
    FileMetadata metadata{.file_path = select.column_text(0),
                          .project_id = select.column_text(1),
                          .template_id = select.column_optional_text(2),
                          .created_at = select.column_text(3),
                          .updated_at = select.column_text(4)};
    // The outer statement still stands on its row here, which keeps SQLite's read transaction open
    // on this connection. The fields therefore come from the same state of the database as the row
    // above.
    std::vector<MetadataField> fields = TRY(read_fields(db, project_id, file_path));
    return FileMetadataWithFields{.metadata = std::move(metadata), .fields = std::move(fields)};
}

// An absent template_id is bound as NULL, so saving without one clears the template of an existing
// row rather than keeping it.
Result<FileMetadata> save_file_metadata(std::string_view project_id, std::string_view file_path,
                                        std::optional<std::string> template_id,
                                        const Clock& clock) {
    sqlite::Connection db = TRY(open_project_db(project_id));
    // The clock is read once, so the stored row and the answer carry the same text.
    const std::string now = rfc3339_utc(clock.now());
    // An upsert, never a replace: replacing would delete the row first, and
    // the cascade would take the document's fields and handle with it.
    TRY(db.execute(
        "INSERT INTO file_metadata (project_id, file_path, template_id, created_at, updated_at) "
        "VALUES (?1, ?2, ?3, ?4, ?4) ON CONFLICT (project_id, file_path) DO UPDATE SET "
        "template_id = excluded.template_id, updated_at = excluded.updated_at",
        project_id, file_path, template_id, now));
    // Built from the arguments, with no second read. template_id may be moved only here, after the
    // statement above has used it.
    return FileMetadata{.file_path = std::string(file_path),
                        .project_id = std::string(project_id),
                        .template_id = std::move(template_id),
                        .created_at = now,
                        .updated_at = now};
}

Result<MetadataField> save_metadata_field(std::string_view project_id, std::string_view file_path,
                                          std::string_view field_name, FieldType field_type,
                                          std::optional<std::string> value_text,
                                          std::optional<double> value_number,
                                          std::optional<std::string> value_json,
                                          const Clock& clock) {
    sqlite::Connection db = TRY(open_project_db(project_id));
    const std::string now = rfc3339_utc(clock.now());
    // Must come before the field is inserted, since fields hang on the document row by a cascading
    // key. It commits on its own: if a later statement fails, the document row remains.
    TRY(ensure_file_metadata_row(db, project_id, file_path, now));

    // Looks the field up by name because the name is what callers know, while the update goes by
    // id.
    sqlite::Statement find = TRY(
        db.prepare("SELECT id FROM metadata_fields WHERE project_id = ?1 AND file_path = ?2 AND "
                   "field_name = ?3"));
    TRY(find.bind_all(project_id, file_path, field_name));
    std::string id;
    if (TRY(find.step()) == sqlite::Step::Row) {
        id = find.column_text(0);
        // All three value columns are overwritten together. A field holding value_text "draft"
        // that is saved again with only value_number 3 ends with 3 in value_number and NULL in the
        // other two. created_at is missing from the SET list, which is what preserves it.
        TRY(db.execute(
            "UPDATE metadata_fields SET field_type = ?1, value_text = ?2, value_number = ?3, "
            "value_json = ?4, updated_at = ?5 WHERE id = ?6",
            field_type_word(field_type), value_text, value_number, value_json, now, id));
    } else {
        // The id is made here rather than by the database, so the answer can carry it without
        // another query.
        id = uuid_v4();
        // Nine values fill ten columns, because ?9 serves both times. The type is stored as its
        // word, which read_fields turns back through field_type_from_column.
        TRY(db.execute(
            "INSERT INTO metadata_fields (id, project_id, file_path, field_name, field_type, "
            "value_text, value_number, value_json, created_at, updated_at) VALUES (?1, ?2, ?3, "
            "?4, ?5, ?6, ?7, ?8, ?9, ?9)",
            id, project_id, file_path, field_name, field_type_word(field_type), value_text,
            value_number, value_json, now));
    }
    return MetadataField{.id = std::move(id),
                         .project_id = std::string(project_id),
                         .file_path = std::string(file_path),
                         .field_name = std::string(field_name),
                         .field_type = field_type,
                         .value_text = std::move(value_text),
                         .value_number = value_number,
                         .value_json = std::move(value_json),
                         .created_at = now,
                         .updated_at = now};
}

// Matches one exact path and nothing below it: deleting "notes" leaves the row of "notes/a.md"
// alone.
Result<void> delete_file_metadata(std::string_view project_id, std::string_view file_path) {
    sqlite::Connection db = TRY(open_project_db(project_id));
    // The field rows are not named here; they go by the foreign key's cascade, which SQLite
    // carries out only on a connection that enforces foreign keys.
    TRY(db.execute("DELETE FROM file_metadata WHERE project_id = ?1 AND file_path = ?2", project_id,
                   file_path));
    return {};
}

// Touches metadata_fields alone, so the document row keeps its updated_at.
Result<void> delete_metadata_field(std::string_view project_id, std::string_view file_path,
                                   std::string_view field_name) {
    sqlite::Connection db = TRY(open_project_db(project_id));
    TRY(
        db.execute("DELETE FROM metadata_fields WHERE project_id = ?1 AND file_path = ?2 AND "
                   "field_name = ?3",
                   project_id, file_path, field_name));
    return {};
}

}  // namespace tolvane::project
