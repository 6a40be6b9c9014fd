#pragma once
// The bytes of a rendered reference image that a compiled chain names by its
// row id, read from the project's reference-images folder.
//
// Threads: the caller's, with the caller's connection; blocking.

#include <string>
#include <string_view>

#include "infra/result.hpp"
#include "infra/sqlite.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::storyboard {

// DatabaseError "Query returned no rows" for an unknown image (and on any
// database failure); InvalidInput "a reference in this chain is not yet
// rendered — wait for it to finish" before the file system is touched;
// IoError "reference image read failed ({e}) — regenerate it from the
// Library" when the file cannot be read or its stored path leads outside the
// references folder.
Result<std::string> read_rendered_reference_image(StoryboardDb& db, std::string_view project_id,
                                                  std::string_view image_id);

}  // namespace tolvane::storyboard
