#pragma once
// The shot store: the one set of operations on storyboard_shots and
// storyboard_shot_items, shared by the interface's commands and the tool
// bridge. Each operation opens its own connection with open_storyboard_db and
// drops it; nothing is cached, so calls may run on any thread at once (the
// database serialises writers within its busy timeout).
//
// Errors (AppError):
// - NotFound "Project database not found for '{id}'" from open_storyboard_db only;
// - DatabaseError "shot {id} not found" when the shot is not a shot of the
//   project (read, update, un-bind, re-anchor, pair split, delete),
//   "shot {id} not in project" when adding an item, "item {id} not found"
//   when changing or deleting an item, "Query returned no rows" when a
//   read-back by id finds nothing, a message naming the column when a stored
//   value does not fit its field, and SQLite's own message for any other failure.
// Ids are the caller's text, used exactly as given. The store stores every
// vocabulary field unchecked and writes status "anchored" only.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "infra/clock.hpp"
#include "infra/result.hpp"
#include "infra/sqlite.hpp"
#include "storyboard/shot_inputs.hpp"
#include "storyboard/shot_records.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::storyboard {

// The select lists that shot_from_row and shot_item_from_row read by position.
const std::string& shot_columns();
const std::string& shot_item_columns();
Result<StoryboardShot> shot_from_row(const sqlite::Statement& row);
Result<StoryboardShotItem> shot_item_from_row(const sqlite::Statement& row);

// The shot of the project, or "shot {id} not found"; on its own connection,
// or on the caller's.
Result<StoryboardShot> load_shot(std::string_view project_id, std::string_view shot_id);
Result<StoryboardShot> load_shot(StoryboardDb& db, std::string_view project_id,
                                 std::string_view shot_id);

// With a file path: that file's shots by sort order, then creation time.
// Without: every shot of the project by file path, sort order, creation time.
// One query; the first row that does not read fails the whole listing.
// On a connection of its own or on the caller's.
Result<std::vector<StoryboardShot>> list_shots(std::string_view project_id,
                                               const std::optional<std::string>& file_path);
Result<std::vector<StoryboardShot>> list_shots(StoryboardDb& db, std::string_view project_id,
                                               const std::optional<std::string>& file_path);

// On the caller's connection. A shot of another project, or none, has no items.
Result<std::vector<StoryboardShotItem>> list_shot_items(StoryboardDb& db,
                                                        std::string_view project_id,
                                                        std::string_view shot_id);

// Appends the shot to its file's sequence (the next sort order of that file).
Result<StoryboardShot> create_shot(const CreateStoryboardShotInput& input,
                                   const Clock& clock = system_clock());

// Overwrites each given field; updated_at always moves.
Result<StoryboardShot> update_shot(const UpdateStoryboardShotInput& input,
                                   const Clock& clock = system_clock());

// With no flag set nothing is written and the stored shot is returned.
Result<StoryboardShot> clear_shot_bindings(const ClearStoryboardShotBindingsInput& input,
                                           const Clock& clock = system_clock());

// Writes the new range, the position when given, and status "anchored".
Result<StoryboardShot> update_shot_anchor(const UpdateStoryboardShotAnchorInput& input,
                                          const Clock& clock = system_clock());

// Sets (or, without seconds, clears) where a pair turns over. InvalidInput
// "a pair split must be a number of seconds at or above zero" for NaN, an
// infinity or a negative value (-0 passes), before any database access.
Result<StoryboardShot> set_shot_pair_split(std::string_view project_id, std::string_view shot_id,
                                           std::optional<double> split_secs,
                                           const Clock& clock = system_clock());

// Deletes the shot and its items in one transaction (its generation rows go
// by cascade), then removes its generation folder; a folder that cannot be
// removed is only logged. Nothing changes unless the transaction commits.
Result<void> delete_shot(std::string_view project_id, std::string_view shot_id);

// The asset, the version and their project are not checked; a second item of
// one asset on one shot fails on the unique pair.
Result<StoryboardShotItem> add_shot_item(const AddStoryboardShotItemInput& input,
                                         const Clock& clock = system_clock());

// The item is matched by id alone. The version arm and the staging arm run as
// separate statements in one transaction; when the second fails the first is
// undone.
Result<StoryboardShotItem> update_shot_item(const UpdateStoryboardShotItemInput& input);

Result<void> delete_shot_item(std::string_view project_id, std::string_view item_id);

}  // namespace tolvane::storyboard
