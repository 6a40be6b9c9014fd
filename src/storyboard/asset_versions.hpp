#pragma once
// The version operations of an asset's linear history. Version 1 is the
// permanent origin; a new version (create, snapshot) becomes current and
// supersedes the one that was; only the current version is edited in place;
// any version may be relabelled. Each operation opens its own connection and
// runs its deciding reads and its writes in one BEGIN IMMEDIATE transaction
// (the label excepted, which is a single write), so a refused or failed call
// changes nothing and an edit sees the version current that it writes.
//
// Errors (AppError), the first in the operation's order deciding:
// - NotFound from open_storyboard_db;
// - InvalidInput "template_fields is not valid JSON: {reader's text}" and
//   "v1 cannot be deleted — it's the asset's permanent origin";
// - DatabaseError "Query returned no rows" (asset or version not found),
//   "asset does not belong to this project" (create, snapshot),
//   "version does not belong to this project" (label, delete, template state),
//   "version does not belong to this project/asset" (update),
//   "only the current version can be updated; past versions are immutable",
//   "asset has no current version to snapshot",
//   "asset has no other version to make current" (deleting the current
//   version of an asset that has no other), and SQLite's own messages.

#include <optional>
#include <string>
#include <vector>

#include "infra/clock.hpp"
#include "infra/result.hpp"
#include "storyboard/asset_inputs.hpp"
#include "storyboard/asset_records.hpp"

namespace tolvane::storyboard {

// Numbered one above the asset's highest version; supersedes the current one.
Result<AssetVersion> create_asset_version(const CreateAssetVersionInput& input,
                                          const Clock& clock = system_clock());

// Writes every content field of the current version (a field left out stores
// its default) and moves the asset's updated_at.
Result<AssetVersion> update_asset_version(const UpdateAssetVersionInput& input,
                                          const Clock& clock = system_clock());

// The fields of a change to the current version; a field left none keeps
// what is stored.
struct CurrentVersionEdit {
    std::string project_id;
    std::string asset_id;
    std::optional<std::string> name;
    std::optional<std::string> description;
    std::optional<std::string> visual_reference_prompt;
    std::optional<std::string> shot_prompt;
    std::optional<std::vector<std::string>> tags;
    std::optional<std::string> change_note;
};

// Changes the given fields of the asset's current version and moves the
// asset's updated_at. The current version is found and read in the
// transaction that writes it, so edits of different fields at once all stay.
// None, and nothing written, when the asset has no current version.
Result<std::optional<AssetVersion>> edit_current_asset_version(const CurrentVersionEdit& edit,
                                                               const Clock& clock = system_clock());

// Any version, past or current; the asset's updated_at stays.
Result<AssetVersion> update_asset_version_label(const UpdateAssetVersionLabelInput& input);

// Labels the outgoing current version and makes a copy of it (content,
// template state and prompt-kit payload; empty change note and label) the new
// current version. Returns the new version.
Result<AssetVersion> snapshot_asset_version(const SnapshotAssetVersionInput& input,
                                            const Clock& clock = system_clock());

// A version id that names nothing is success. Deleting the current version
// makes the highest-numbered remaining version current. The version's
// reference-image rows go by cascade and their files are removed after the
// commit (failures to remove a file are ignored).
Result<void> delete_asset_version(const DeleteAssetVersionInput& input,
                                  const Clock& clock = system_clock());

// Sets template mode; the fields are kept only while it is on.
Result<AssetVersion> update_asset_version_template_state(
    const UpdateAssetVersionTemplateStateInput& input);

}  // namespace tolvane::storyboard
