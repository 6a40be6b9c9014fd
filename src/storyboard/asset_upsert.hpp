#pragma once
// An asset created or changed as one whole: the new asset (or the asset to
// change), the edit of its current version, a snapshot, a version's label and
// the version made current, in that order. It runs on the caller's connection
// inside the caller's in_storyboard_transaction, where the caller also checks
// the request against the library and reads its answer back, so a failure
// anywhere leaves the project as it was.
//
// Errors: those of the single operations (asset_store.hpp,
// asset_versions.hpp), of the first write that fails.
// Threads: any.

#include <optional>
#include <string>
#include <variant>

#include "infra/clock.hpp"
#include "infra/result.hpp"
#include "storyboard/asset_inputs.hpp"
#include "storyboard/asset_records.hpp"
#include "storyboard/asset_versions.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::storyboard {

// The project and asset ids inside the parts are ignored: the upsert's own
// (the created asset's, on a create) are used.
struct AssetUpsert {
    std::string project_id;
    // Exactly one of the asset to change and the asset to create.
    std::optional<std::string> asset_id;
    std::optional<CreateAssetInput> create;
    std::optional<CurrentVersionEdit> edit;
    std::optional<SnapshotAssetVersionInput> snapshot;
    std::optional<UpdateAssetVersionLabelInput> label;
    std::optional<std::string> current_version_id;
};

// An edit asked of an asset that has no current version; the caller's
// transaction must not commit what came before it.
struct NoCurrentVersion {};

// The asset as stored afterwards, or why the edit could not be made.
Result<std::variant<Asset, NoCurrentVersion>> upsert_asset(StoryboardDb& db, AssetUpsert upsert,
                                                           const Clock& clock = system_clock());

}  // namespace tolvane::storyboard
