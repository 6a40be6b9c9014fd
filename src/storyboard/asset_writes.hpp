#pragma once
// The asset store's writes on the caller's connection, inside the caller's
// transaction: the single operations of asset_store and asset_versions and
// the one-transaction upsert are made of these. Same errors as the
// operations they serve. Internal to the storyboard module.

#include <optional>
#include <string>
#include <string_view>

#include "infra/clock.hpp"
#include "infra/result.hpp"
#include "infra/sqlite.hpp"
#include "storyboard/asset_inputs.hpp"
#include "storyboard/asset_versions.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::storyboard {

// The new asset's id; its version 1 is current.
Result<std::string> insert_asset(StoryboardDb& db, const CreateAssetInput& input,
                                 const Clock& clock);
// "Query returned no rows" or "asset does not belong to this project".
Result<void> check_asset_of_project(StoryboardDb& db, std::string_view project_id,
                                    std::string_view asset_id);
// The asset checked; with a version given, that version (one of its own) made current.
Result<void> write_asset_current_version(StoryboardDb& db, const UpdateAssetInput& input,
                                         const Clock& clock);
// The id of the current version edited, or none (nothing written) without one.
Result<std::optional<std::string>> write_current_version_edit(StoryboardDb& db,
                                                              const CurrentVersionEdit& edit,
                                                              const Clock& clock);
Result<void> write_version_label(StoryboardDb& db, const UpdateAssetVersionLabelInput& input);
// The id of the new current version.
Result<std::string> write_snapshot(StoryboardDb& db, const SnapshotAssetVersionInput& input,
                                   const Clock& clock);

}  // namespace tolvane::storyboard
