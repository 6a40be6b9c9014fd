#pragma once
// What a shot binds for its render: the subject and location versions with
// their pinned images, and its items in binding order.
//
// load_shot_bindings reads the shot by id without a project filter: callers
// compare `project_id` with the request's project and refuse another's
// shot themselves. An unknown shot is DatabaseError "Query returned no rows".
//
// starred_reference_image_id: the starred image of a version, when it has one.
//
// chosen_still_id: the still the shot has chosen, when it has one; an
// unknown shot is "Query returned no rows".
//
// Threads: the connection's.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "infra/result.hpp"
#include "infra/sqlite.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::storyboard {

struct ItemBinding {
    std::string asset_version_id;
    std::optional<std::string> reference_image_id;
};

struct ShotBindings {
    std::string project_id;
    std::optional<std::string> subject_asset_version_id;
    std::optional<std::string> subject_reference_image_id;
    std::optional<std::string> location_asset_version_id;
    std::optional<std::string> location_reference_image_id;
    std::vector<ItemBinding> items;  // by sort_order, then created_at
};

Result<ShotBindings> load_shot_bindings(StoryboardDb& db, std::string_view shot_id);

Result<std::optional<std::string>> starred_reference_image_id(StoryboardDb& db,
                                                              std::string_view asset_version_id);

Result<std::optional<std::string>> chosen_still_id(StoryboardDb& db, std::string_view shot_id);

}  // namespace tolvane::storyboard
