#pragma once
// Library sections (asset categories) of a project. Every operation first
// makes sure the project's built-in sections exist (Cover Art, Characters,
// Locations, Items), then does its own work on a connection of its own.
// Each section read carries its asset count, computed in the same query.
//
// Errors (AppError):
// - NotFound from open_storyboard_db;
// - DatabaseError "section label cannot be empty" (a label blank after
//   trimming; create refuses it before opening the database), "Query returned
//   no rows" (no such section in the project),
//   "cannot delete section '{label}' — it still has {n} asset(s). Move or
//   delete them first.", "cannot delete section '{label}' — it is the
//   built-in section of {kind} assets", and SQLite's own messages.

#include <string_view>
#include <vector>

#include "infra/clock.hpp"
#include "infra/result.hpp"
#include "infra/sqlite.hpp"
#include "storyboard/category_records.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::storyboard {

// Adds the built-ins the project lacks: all four to a project without
// sections, and Cover Art again (placed first) to one without a "style"
// section. Atomic; writes nothing when nothing is missing.
Result<void> seed_builtin_categories(StoryboardDb& db, std::string_view project_id,
                                     const Clock& clock = system_clock());

// The section of the project, or "Query returned no rows".
Result<AssetCategory> load_category(StoryboardDb& db, std::string_view project_id,
                                    std::string_view category_id);

// By sort order, then creation time, the missing built-ins seeded first; on
// its own connection, or on the caller's.
Result<std::vector<AssetCategory>> list_categories(std::string_view project_id,
                                                   const Clock& clock = system_clock());
Result<std::vector<AssetCategory>> list_categories(StoryboardDb& db, std::string_view project_id,
                                                   const Clock& clock = system_clock());

// A user section after every existing one.
Result<AssetCategory> create_asset_category(const CreateAssetCategoryInput& input,
                                            const Clock& clock = system_clock());

// New label and icon where given (a blank icon keeps the current one); the
// base kind, the built-in flag and the position never change.
Result<AssetCategory> update_asset_category(const UpdateAssetCategoryInput& input,
                                            const Clock& clock = system_clock());

// Deletes an empty section. Built-ins whose base kind is an asset kind are
// kept: seeding never brings them back while the project has sections, and
// the project's unfiled assets of that kind would then show nowhere.
Result<void> delete_asset_category(std::string_view project_id, std::string_view category_id,
                                   const Clock& clock = system_clock());

// Each listed section of the project takes its position as sort order; ids of
// no section of the project change nothing. Atomic.
Result<void> reorder_asset_categories(const ReorderAssetCategoriesInput& input,
                                      const Clock& clock = system_clock());

}  // namespace tolvane::storyboard
