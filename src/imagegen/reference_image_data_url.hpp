#pragma once
// One reference image's file as the interface shows it: a data URL
// "data:image/png;base64," followed by the whole file in padded standard
// Base64.
//
// Errors: an image that is not the project's, or whose row has no file name,
// is DatabaseError "Query returned no rows"; a stored name the path guard
// refuses is InvalidInput with the guard's text; a file that cannot be read
// (a 'generating' row's file does not exist yet) is IoError.
// Threads: any; blocking file read.

#include <string>
#include <string_view>

#include "infra/result.hpp"

namespace tolvane::imagegen {

Result<std::string> read_asset_reference_image(std::string_view project_id,
                                               std::string_view image_id);

}  // namespace tolvane::imagegen
