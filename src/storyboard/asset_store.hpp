#pragma once
// The asset store: assets and their versions in the project database, and the
// row helpers that the version operations share. Each operation opens its own
// connection with open_storyboard_db and drops it; the helpers work on a
// connection their caller holds. Any thread; no state is kept between calls.
//
// Errors (AppError):
// - NotFound "Project database not found for '{id}'" from open_storyboard_db;
// - DatabaseError "Query returned no rows" when the asset (or a version a
//   helper reads) does not exist, "asset does not belong to this project",
//   "version does not belong to this asset", "unknown asset type '{text}'"
//   for a stored kind that is not one of the three, a message naming the
//   column for a stored value that does not fit, and SQLite's own message
//   for any other failure.

#include <string>
#include <string_view>
#include <vector>

#include "infra/clock.hpp"
#include "infra/result.hpp"
#include "infra/sqlite.hpp"
#include "storyboard/asset_inputs.hpp"
#include "storyboard/asset_records.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::storyboard {

// The asset with every version, newest first; query_asset on the caller's connection.
Result<Asset> get_asset(std::string_view project_id, std::string_view asset_id);
Result<Asset> query_asset(StoryboardDb& db, std::string_view project_id, std::string_view asset_id);

// The project's assets ordered by the name of their current version (byte
// order; an asset without one sorts as the empty name), newest first among
// equal names, each with every version. One query; any bad row fails it all.
// query_assets on the caller's connection.
Result<std::vector<Asset>> list_assets(std::string_view project_id);
Result<std::vector<Asset>> query_assets(StoryboardDb& db, std::string_view project_id);

// The asset and its version 1 in one transaction; returns the asset read back.
Result<Asset> create_asset(const CreateAssetInput& input, const Clock& clock = system_clock());

// Without currentVersionId returns the asset untouched; otherwise points it at
// that version, which must be one of its own, and moves updated_at.
Result<Asset> update_asset(const UpdateAssetInput& input, const Clock& clock = system_clock());

// Succeeds when the asset is gone afterwards: deleted here, or never there.
// Its versions and their reference-image rows go by cascade, and the image
// files are removed after the commit. In the same transaction every shot slot
// bound to one of its versions is un-bound with its pin (the subject's
// placement and pose too, as un-binding does), so no shot's subject,
// location or style names a version that is gone. Shot items stay.
Result<void> delete_asset(std::string_view project_id, std::string_view asset_id);

// Row helpers on the caller's connection.
Result<Asset> load_asset(StoryboardDb& db, std::string_view asset_id);
// Any version by id; ownership and currency are the caller's to check.
Result<AssetVersion> load_asset_version(StoryboardDb& db, std::string_view version_id);
Result<std::vector<AssetVersion>> load_asset_versions(StoryboardDb& db, std::string_view asset_id);
Result<AssetType> parse_asset_type(std::string_view text);
// A JSON array of strings (surrounding JSON white space allowed); anything else is [].
std::vector<std::string> tags_from_json(std::string_view text);
// Compact JSON array text: ["a","b"], [] when empty.
Result<std::string> tags_to_json(const std::vector<std::string>& tags);

}  // namespace tolvane::storyboard
