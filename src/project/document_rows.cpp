#include "project/document_rows.hpp"

#include <array>
#include <string>

#include "infra/sqlite.hpp"
#include "project/chapters.hpp"
#include "project/project_db.hpp"

namespace tolvane::project {

namespace {

// `column` names the path itself or a path below it. substr compares the
// prefix exactly, with none of LIKE's wildcards or case folding; ?2 is the
// path and ?3 the path followed by "/".
#define UNDER(column) "(" column " = ?2 OR substr(" column ", 1, length(?3)) = ?3)"

// Puts ?4 in place of the old path ?2 at the front of each path at or below it.
// clang-format off
#define REKEY(table, column)                                                      \
    "UPDATE " table " SET " column " = ?4 || substr(" column ", length(?2) + 1) " \
    "WHERE project_id = ?1 AND " UNDER(column)
// clang-format on

constexpr std::array REKEY_STATEMENTS = {
    REKEY("file_metadata", "file_path"),
    REKEY("metadata_fields", "file_path"),
    REKEY("file_references", "source_file"),
    REKEY("file_references", "target_file"),
};

#undef REKEY

// The rows that belong to the documents at or below ?2.
sqlite::SqlResult<void> delete_owned_rows(sqlite::Connection& db, std::string_view project_id,
                                          std::string_view path) {
    const std::string below = std::string(path) + "/";
    // The cascade takes the fields and the handle with the file_metadata rows.
    if (auto deleted =
            db.execute("DELETE FROM file_metadata WHERE project_id = ?1 AND " UNDER("file_path"),
                       project_id, path, below);
        !deleted) {
        return deleted;
    }
    return db.execute("DELETE FROM file_references WHERE project_id = ?1 AND " UNDER("source_file"),
                      project_id, path, below);
}

}  // namespace

Result<void> move_document_rows(std::string_view project_id, std::string_view old_path,
                                std::string_view new_path) {
    sqlite::Connection db = TRY(open_project_db(project_id));
    auto transaction = TRY(sqlite::Transaction::begin_immediate(db));
    // The tree refuses to rename onto an existing entry, so rows at the new
    // path belong to a document that no longer exists.
    TRY(delete_owned_rows(db, project_id, new_path));

    // metadata_fields points at file_metadata without ON UPDATE CASCADE:
    // checking the key only at commit lets both tables move in place, ids
    // and created_at included. The pragma ends with the transaction.
    TRY(db.exec("PRAGMA defer_foreign_keys = ON"));
    const std::string below = std::string(old_path) + "/";
    for (const char* statement : REKEY_STATEMENTS) {
        TRY(db.execute(statement, project_id, old_path, below, new_path));
    }
    // A chapter name still derived from the old file name follows the new
    // one; a name the writer edited stays. Folders have no row of their own.
    TRY(db.execute(
        "UPDATE file_metadata SET chapter_name = ?3 WHERE project_id = ?1 AND file_path = ?2 AND "
        "chapter_name = ?4",
        project_id, new_path, default_chapter_name(new_path), default_chapter_name(old_path)));
    TRY(transaction.commit());
    return {};
}

Result<void> start_document_rows(std::string_view project_id, std::string_view path,
                                 std::string_view chapter_name, std::string_view now) {
    sqlite::Connection db = TRY(open_project_db(project_id));
    auto transaction = TRY(sqlite::Transaction::begin_immediate(db));
    // The tree makes a document only where no entry stands, so rows at its
    // path belong to one that no longer exists.
    TRY(delete_owned_rows(db, project_id, path));
    TRY(db.execute(
        "INSERT INTO file_metadata (project_id, file_path, chapter_name, created_at, updated_at) "
        "VALUES (?1, ?2, ?3, ?4, ?4)",
        project_id, path, chapter_name, now));
    TRY(transaction.commit());
    return {};
}

Result<void> delete_document_rows(std::string_view project_id, std::string_view path) {
    sqlite::Connection db = TRY(open_project_db(project_id));
    auto transaction = TRY(sqlite::Transaction::begin_immediate(db));
    TRY(delete_owned_rows(db, project_id, path));
    const std::string below = std::string(path) + "/";
    TRY(db.execute("DELETE FROM file_references WHERE project_id = ?1 AND " UNDER("target_file"),
                   project_id, path, below));
    TRY(transaction.commit());
    return {};
}

#undef UNDER

}  // namespace tolvane::project
