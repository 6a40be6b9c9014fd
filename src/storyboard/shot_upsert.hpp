#pragma once
// A shot created or changed as one whole: the new shot (or the shot to
// change), its fields, its bindings cleared, its range, and its item list
// replaced by exactly the one given. It runs on the caller's connection inside
// the caller's in_storyboard_transaction, where the caller also checks the
// request against the library and the document and reads its answer back, so
// a failure anywhere leaves the project as it was.
//
// Errors: those of the single operations (shot_store.hpp), of the first
// write that fails.
// Threads: any.

#include <optional>
#include <string>
#include <vector>

#include "infra/clock.hpp"
#include "infra/result.hpp"
#include "storyboard/shot_inputs.hpp"
#include "storyboard/shot_records.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::storyboard {

// An item the shot is to hold: the asset, the version bound, "item" or "subject".
struct WantedShotItem {
    std::string asset_id;
    std::string asset_version_id;
    std::string role;
};

// The project and shot ids inside the parts are ignored: the upsert's own
// (the created shot's, on a create) are used.
struct ShotUpsert {
    std::string project_id;
    // Exactly one of the shot to change and the shot to create.
    std::optional<std::string> shot_id;
    std::optional<CreateStoryboardShotInput> create;
    std::optional<UpdateStoryboardShotInput> fields;
    std::optional<ClearStoryboardShotBindingsInput> clear;
    std::optional<UpdateStoryboardShotAnchorInput> range;
    std::optional<std::vector<WantedShotItem>> items;
};

// The shot as stored afterwards.
Result<StoryboardShot> upsert_shot(StoryboardDb& db, ShotUpsert upsert,
                                   const Clock& clock = system_clock());

}  // namespace tolvane::storyboard
