#pragma once
// The database rows keyed by a document's path (its file_metadata row, its
// fields and handle, the references it makes and receives) kept in step with
// the document tree: they follow a rename or move and go with a deletion.
// A folder path covers every document below it. Paragraph audio and writing
// sessions are not touched: narration and the statistics keep their own rules
// (the tree removes a deleted document's narration itself).
//
// Errors: those of open_project_db; DatabaseError with SQLite's message, in
// which case nothing was changed (one transaction per call).
// Threads: any; each call opens its own connection.

#include <string_view>

#include "infra/result.hpp"

namespace tolvane::project {

// Re-keys the rows of old_path (and of every path below it) to new_path. A
// document's chapter name that is still the old file name's default becomes
// the new one's (its updated_at, like the rest of the row, unchanged).
// Rows a vanished document left at the new path give way first; references
// that other documents make to the new path are kept.
Result<void> move_document_rows(std::string_view project_id, std::string_view old_path,
                                std::string_view new_path);

// The file_metadata row of a document just made at path, with its chapter
// name and both times `now`. Rows a vanished document left at the path (its
// row, fields, handle and the references it made) go first; references that
// other documents make to the path are kept.
Result<void> start_document_rows(std::string_view project_id, std::string_view path,
                                 std::string_view chapter_name, std::string_view now);

// Deletes the rows of path and of every path below it, references in both
// directions included.
Result<void> delete_document_rows(std::string_view project_id, std::string_view path);

}  // namespace tolvane::project
