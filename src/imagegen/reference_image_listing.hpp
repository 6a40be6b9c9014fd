#pragma once
// The galleries of asset versions: the images of one version, or of several
// at once for the storyboard Library, newest first. Only rows of the given
// project are returned, whatever version ids they share.
//
// Errors: the database's opening failure as it is; any other database failure
// or a stored value of the wrong type as DatabaseError.
// Threads: any; each call opens its own connection.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "infra/result.hpp"
#include "storyboard/reference_image_records.hpp"

namespace tolvane::imagegen {

Result<std::vector<storyboard::AssetReferenceImage>> list_asset_reference_images(
    std::string_view project_id, std::string_view asset_version_id);

// An empty id list is answered without opening the database, so it succeeds
// even for a project without one.
Result<std::vector<storyboard::AssetReferenceImage>> list_reference_images_for_versions(
    std::string_view project_id, std::span<const std::string> version_ids);

}  // namespace tolvane::imagegen
