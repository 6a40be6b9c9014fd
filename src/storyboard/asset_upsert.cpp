/*
 * Applies the parts of one upsert in a fixed order on the caller's connection and ends by reading
 * the stored asset. The first step settles the asset id, from the insert or from a check of the
 * given one, and the later parts have their own ids overwritten with it. No transaction is opened
 * here.
 */
#include "storyboard/asset_upsert.hpp"

#include "storyboard/asset_store.hpp"
#include "storyboard/asset_writes.hpp"

namespace tolvane::storyboard {

Result<std::variant<Asset, NoCurrentVersion>> upsert_asset(StoryboardDb& db, AssetUpsert upsert,
                                                           const Clock& clock) {
    std::string asset_id;
    if (upsert.create) {
        upsert.create->project_id = upsert.project_id;
        asset_id = TRY(insert_asset(db, *upsert.create, clock));
    } else {
        asset_id = upsert.asset_id.value_or("");
        TRY(check_asset_of_project(db, upsert.project_id, asset_id));
    }
    if (upsert.edit) {
        upsert.edit->project_id = upsert.project_id;
        upsert.edit->asset_id = asset_id;
        // This is a success value, so the caller must look for it before committing.
        if (!TRY(write_current_version_edit(db, *upsert.edit, clock))) return NoCurrentVersion{};
    }
    // Runs after the edit, so the copy carries the edited content too.
    if (upsert.snapshot) {
        upsert.snapshot->project_id = upsert.project_id;
        upsert.snapshot->asset_id = asset_id;
        TRY(write_snapshot(db, *upsert.snapshot, clock));
    }
    if (upsert.label) {
        upsert.label->project_id = upsert.project_id;
        TRY(write_version_label(db, *upsert.label));
    }
    // Comes last so that an explicit choice wins over the version a snapshot has just made
    // current.
    if (upsert.current_version_id) {
        TRY(write_asset_current_version(db,
                                        {.project_id = upsert.project_id,
                                         .asset_id = asset_id,
                                         .current_version_id = upsert.current_version_id},
                                        clock));
    }
    return TRY(load_asset(db, asset_id));
}

}  // namespace tolvane::storyboard
