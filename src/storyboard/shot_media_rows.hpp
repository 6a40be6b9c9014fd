#pragma once
// What the two tables of a shot's rendered media share, the stills
// (storyboard_shot_generations) and the clips
// (storyboard_shot_video_generations): a full row by id, a shot's rows
// newest first, a row's stored media file and the deletion of a row with
// its files. shot_generations and shot_videos keep what differs: the
// columns, the row reader and how the shots' choice of a row is cleared.
//
// Errors: AppError, as in shot_generations.hpp: open_storyboard_db's errors,
// DatabaseError for query failures and for no row ("Query returned no rows").
// Every read by id also matches the project id.
// Threads: any; each call opens its own connection or uses the caller's.

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "infra/result.hpp"
#include "infra/sqlite.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::storyboard {

// Whether each file of a row has a thumbnail beside it to remove with it.
enum class Thumbnails { Beside, None };

// One media table as the shared statements name it.
struct ShotMediaTable {
    std::string_view name;
    // The full-row select list.
    std::string_view columns;
    // "shot_id", then the row's file name columns with the media file first.
    std::span<const std::string_view> file_columns;
    Thumbnails thumbnails;
};

// A row's shot and the file names it stores, in file_columns order.
struct ShotMediaFiles {
    std::string shot_id;
    std::vector<std::optional<std::string>> names;
};

// The project's row with this id, stepped onto its full row for the
// table's row reader; "Query returned no rows" when there is none.
Result<sqlite::Statement> select_media_row(StoryboardDb& db, const ShotMediaTable& table,
                                           std::string_view project_id, std::string_view id);

// The shot's full rows in this project, newest first by created_at, bound and
// not yet stepped.
Result<sqlite::Statement> select_shot_media_rows(StoryboardDb& db, const ShotMediaTable& table,
                                                 std::string_view project_id,
                                                 std::string_view shot_id);

// The row's media file in its shot's folder, through the path guard. A row
// without a stored media file is no row; whether the file is on disk is not
// looked at.
Result<std::filesystem::path> media_row_file(const ShotMediaTable& table,
                                             std::string_view project_id, std::string_view id);

// Runs `clear_choice` on the connection (the shots' pointer to the row),
// removes the row, then its files and their thumbnails (their removal
// failures are ignored). An unknown id succeeds and runs nothing.
Result<void> delete_media_row(
    const ShotMediaTable& table, std::string_view project_id, std::string_view id,
    const std::function<sqlite::SqlResult<void>(StoryboardDb&)>& clear_choice);

}  // namespace tolvane::storyboard
