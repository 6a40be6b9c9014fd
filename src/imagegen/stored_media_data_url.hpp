#pragma once
// A project's stored media as the interface shows it: the file of a still, a
// clip or a reference image as a data URL, "data:{type};base64," followed by
// the whole file in padded standard Base64.
//
// Errors: the row's lookup fails as the storyboard's does (a row that is not
// the project's, or has no stored file name, is DatabaseError "Query returned
// no rows"; a stored name the path guard refuses is InvalidInput with the
// guard's text); a file that cannot be read (a row still generating has none
// yet) is IoError.
// Threads: any; each call opens its own connection; blocking file read.

#include <string>
#include <string_view>

#include "infra/result.hpp"

namespace tolvane::imagegen {

// The still as "data:image/png;base64,…".
Result<std::string> read_shot_generation(std::string_view project_id,
                                         std::string_view generation_id);

// The clip as "data:video/mp4;base64,…".
Result<std::string> read_shot_video_generation(std::string_view project_id,
                                               std::string_view clip_id);

// The reference image as "data:image/png;base64,…".
Result<std::string> read_asset_reference_image(std::string_view project_id,
                                               std::string_view image_id);

}  // namespace tolvane::imagegen
