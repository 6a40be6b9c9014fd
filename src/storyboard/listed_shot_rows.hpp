#pragma once
// The rows of every shot a listing names, read in one query per table rather
// than one per shot: the shots of a project, or of one of its files, as
// list_shots selects them. Each shot's rows come in the order the per-shot
// reads give them (list_shot_items, query_shot_generations), so an answer
// built from either is the same.
//
// Errors: AppError, DatabaseError as in shot_store.hpp and
// shot_generations.hpp; the first row that does not read fails the whole read.
// Threads: the caller's connection.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "infra/result.hpp"
#include "storyboard/generation_records.hpp"
#include "storyboard/shot_records.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::storyboard {

// Rows by the id of their shot; a listed shot without rows has no key, and a
// key may name a shot the listing does not hold.
template <class Row>
using RowsByShot = std::unordered_map<std::string, std::vector<Row>>;

Result<RowsByShot<StoryboardShotItem>> list_listed_shot_items(
    StoryboardDb& db, std::string_view project_id, const std::optional<std::string>& file_path);

// Each still holds only what a listing's entry shows of it: its id, shot,
// status, image_path, seed_used, error_message, created_at and backend; the
// other fields, and the file paths a full read attaches, stay empty.
Result<RowsByShot<StoryboardShotGeneration>> query_listed_shot_generations(
    StoryboardDb& db, std::string_view project_id, const std::optional<std::string>& file_path);

}  // namespace tolvane::storyboard
