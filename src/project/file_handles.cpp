/*
 * Keeps each document's handle as one row of the project's metadata_fields table, found by project
 * id, file path and the reserved field name. Every public call opens the project's database first
 * and passes a failed step straight back through TRY. Saving goes through the character, length
 * and uniqueness checks before its first write, then updates the row or inserts it. The uniqueness
 * count is shared with the stand-alone check, so both give the same verdict on a name, and the two
 * reading calls share one test that the stored value really is text.
 */
#include "project/file_handles.hpp"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>

#include <fmt/format.h>

#include "infra/sqlite.hpp"
#include "infra/sqlite_row_reader.hpp"
#include "infra/time_format.hpp"
#include "infra/uuid.hpp"
#include "project/file_metadata.hpp"
#include "project/project_db.hpp"

namespace tolvane::project {

namespace {

// The ranges are spelled out so that the answer does not depend on the C locale. Every byte of a
// non-ASCII UTF-8 character falls outside them, so "é" is refused.
bool is_handle_character(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
}

// The full Unicode lower-case mapping; the stored side is lowered by SQLite's
// LOWER, which agrees with it on everything a valid handle can hold.
std::string unicode_lower(std::string_view text) {
    std::string lower;
    // The root locale keeps the result independent of the user's language: "HI" becomes "hi",
    // where Turkish rules would give a dotless "ı" that no longer matches the stored side.
    icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
        .toLower(icu::Locale::getRoot())
        .toUTF8String(lower);
    return lower;
}

// Handle rows of other documents that equal the handle in any letter case.
Result<std::int64_t> count_holders(sqlite::Connection& db, std::string_view project_id,
                                   std::string_view handle, std::string_view file_path) {
    // The document's own row is left out, so it can save its handle again or change just the case,
    // "Intro" to "intro". A row whose value_text is NULL never equals anything and is not counted.
    sqlite::Statement count = TRY(db.prepare(
        "SELECT COUNT(*) FROM metadata_fields WHERE project_id = ?1 AND field_name = ?2 AND "
        "LOWER(value_text) = ?3 AND file_path != ?4"));
    TRY(count.bind_all(project_id, SYSTEM_HANDLE_FIELD, unicode_lower(handle), file_path));
    // COUNT yields one row even when nothing matches, so the step's result needs no test.
    TRY(count.step());
    return count.column_int64(0);
}

// A handle row written through the plain field commands may hold no text.
Result<std::string> handle_text(const sqlite::Statement& row, int column) {
    const sqlite::ColumnType type = row.column_type(column);
    if (type != sqlite::ColumnType::Text) {
        // value_text has text affinity: only NULL and blobs are stored as other types.
        return std::unexpected(sqlite::invalid_column_type(type, column, "value_text"));
    }
    return row.column_text(column);
}

}  // namespace

Result<std::optional<std::string>> get_file_handle(std::string_view project_id,
                                                   std::string_view file_path) {
    sqlite::Connection db = TRY(open_project_db(project_id));
    sqlite::Statement select = TRY(db.prepare(
        "SELECT value_text FROM metadata_fields WHERE project_id = ?1 AND file_path = ?2 AND "
        "field_name = ?3"));
    TRY(select.bind_all(project_id, file_path, SYSTEM_HANDLE_FIELD));
    // No row means no handle; a row without text is an error from handle_text instead.
    if (TRY(select.step()) == sqlite::Step::Done) return std::nullopt;
    return TRY(handle_text(select, 0));
}

Result<void> save_file_handle(std::string_view project_id, std::string_view file_path,
                              std::string_view handle, const Clock& clock) {
    sqlite::Connection db = TRY(open_project_db(project_id));
    if (handle.empty() || !std::ranges::all_of(handle, is_handle_character)) {
        return std::unexpected(AppError::invalid_input(
            "Handle must contain only letters, numbers, hyphens, and underscores"));
    }
    // Only ASCII has passed the test above, so the byte count equals the character count: 50
    // passes, 51 is refused.
    if (handle.size() > MAX_HANDLE_LENGTH) {
        return std::unexpected(AppError::invalid_input("Handle must be 50 characters or less"));
    }
    if (TRY(count_holders(db, project_id, handle, file_path)) > 0) {
        return std::unexpected(AppError::invalid_input(
            fmt::format("Handle '{}' is already used by another file", handle)));
    }

    // Runs after the checks, so a refused handle leaves no new file_metadata row behind.
    TRY(ensure_file_metadata_row(db, project_id, file_path, rfc3339_utc(clock.now())));
    sqlite::Statement find =
        TRY(db.prepare("SELECT 1 FROM metadata_fields WHERE project_id = ?1 AND file_path = ?2 AND "
                       "field_name = ?3"));
    TRY(find.bind_all(project_id, file_path, SYSTEM_HANDLE_FIELD));
    // Tests for the row, not its text: a row holding NULL is updated rather than joined by a
    // second one.
    const bool exists = TRY(find.step()) == sqlite::Step::Row;

    const std::string now = rfc3339_utc(clock.now());
    if (exists) {
        // The row's id and created_at stay as they were.
        TRY(db.execute(
            "UPDATE metadata_fields SET value_text = ?1, updated_at = ?2 WHERE project_id = ?3 "
            "AND file_path = ?4 AND field_name = ?5",
            handle, now, project_id, file_path, SYSTEM_HANDLE_FIELD));
    } else {
        // ?6 is bound once and fills both created_at and updated_at.
        TRY(db.execute(
            "INSERT INTO metadata_fields (id, project_id, file_path, field_name, field_type, "
            "value_text, value_number, value_json, created_at, updated_at) VALUES (?1, ?2, ?3, "
            "?4, 'string', ?5, NULL, NULL, ?6, ?6)",
            uuid_v4(), project_id, file_path, SYSTEM_HANDLE_FIELD, handle, now));
    }
    return {};
}

Result<void> delete_file_handle(std::string_view project_id, std::string_view file_path) {
    sqlite::Connection db = TRY(open_project_db(project_id));
    // A DELETE that matches no row succeeds in SQLite, so no look-up comes first.
    TRY(
        db.execute("DELETE FROM metadata_fields WHERE project_id = ?1 AND file_path = ?2 AND "
                   "field_name = ?3",
                   project_id, file_path, SYSTEM_HANDLE_FIELD));
    return {};
}

Result<bool> validate_handle_unique(std::string_view project_id, std::string_view handle,
                                    std::string_view current_file_path) {
    sqlite::Connection db = TRY(open_project_db(project_id));
    return TRY(count_holders(db, project_id, handle, current_file_path)) == 0;
}

Result<std::vector<HandleInfo>> get_all_project_handles(std::string_view project_id) {
    sqlite::Connection db = TRY(open_project_db(project_id));
    sqlite::Statement select = TRY(
        db.prepare("SELECT value_text, file_path FROM metadata_fields WHERE project_id = ?1 AND "
                   "field_name = ?2 ORDER BY value_text ASC"));
    TRY(select.bind_all(project_id, SYSTEM_HANDLE_FIELD));
    std::vector<HandleInfo> handles;
    while (TRY(select.step()) == sqlite::Step::Row) {
        // A single row without text fails the whole listing, not just its own entry.
        handles.push_back(
            HandleInfo{.handle = TRY(handle_text(select, 0)), .file_path = select.column_text(1)});
    }
    return handles;
}

}  // namespace tolvane::project
