#pragma once
// What the prompt kit's library is built from: every asset of a project with
// its current version's name and structured payload, and an asset's starred
// rendered reference image.
//
// Errors: DatabaseError on a database failure.
// Threads: the caller's, with the caller's connection.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "infra/result.hpp"
#include "infra/sqlite.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::storyboard {

struct LibraryAssetRow {
    std::string id;
    // The current version's name; empty without a current version.
    std::string name;
    std::string asset_type;
    // The current version's payload as stored; none without one.
    std::optional<std::string> payload;
};

// Every asset of the project, ordered by id.
Result<std::vector<LibraryAssetRow>> library_asset_rows(StoryboardDb& db,
                                                        std::string_view project_id);

// The id of the asset's starred rendered reference image, the current
// version's before the others, then the highest version number; none
// without one.
Result<std::optional<std::string>> starred_reference_image(StoryboardDb& db,
                                                           std::string_view asset_id);

}  // namespace tolvane::storyboard
