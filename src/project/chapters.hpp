#pragma once
// Chapters of the narrated audiobook export: every document is one chapter,
// named and placed by the chapter_name and chapter_order columns of its
// file_metadata row.
//
// Commands on the text road: a database that cannot be opened gives the
// AppError's display text ("Not found: Project database not found for
// '{id}'") and kind; a failing statement gives SQLite's own message,
// unprefixed and with no kind. Both
// keep the row's template, created_at and fields, and set updated_at.
// The reads work on the caller's connection and give the row reader's
// refusals by column index, or SQLite's text, as DatabaseErrors.
// Threads: any; each command opens its own connection.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "infra/clock.hpp"
#include "infra/rejection.hpp"
#include "infra/result.hpp"
#include "infra/sqlite.hpp"

namespace tolvane::project {

// The chapter name a document starts with, and keeps until the writer edits
// it: its file name (the last component of `file_path`) without the last
// extension, or the whole name where that leaves nothing.
std::string default_chapter_name(std::string_view file_path);

// Gives each path its 0-based position in the list as chapter_order, creating
// missing rows; all in one transaction, so a failure changes nothing. A path
// listed twice keeps its last position; documents not listed keep theirs.
KindedResult<void> reorder_chapters(std::string_view project_id,
                                    const std::vector<std::string>& file_paths,
                                    const Clock& clock = system_clock());

// Stores the name exactly as given (an empty text stays empty), creating the
// row when missing. Statements commit on their own: a failed update leaves a
// row created for it.
KindedResult<void> update_chapter_name(std::string_view project_id, std::string_view file_path,
                                       std::string_view chapter_name,
                                       const Clock& clock = system_clock());

// What a document's row says of its chapter; both absent without a row.
struct ChapterPlacing {
    std::optional<std::string> name;
    std::optional<std::int32_t> order;
};

Result<ChapterPlacing> chapter_placing(sqlite::Connection& db, std::string_view project_id,
                                       std::string_view file_path);

// The stored chapter name alone; none without a row or a name, or when it
// cannot be read.
std::optional<std::string> stored_chapter_name(sqlite::Connection& db, std::string_view project_id,
                                               std::string_view file_path);

}  // namespace tolvane::project
