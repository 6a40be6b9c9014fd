#pragma once
// The images folder of a project, "assets/images" in the project folder, and
// copying a picked image file into it. Documents refer to a copied image by
// its path relative to the project folder, "assets/images/{name}".
//
// Both are bodies of synchronous commands and answer with plain message texts
// (not AppError), exactly as the interface shows them. A project id that names
// no existing project (no project.json) is refused with "Not found: Project
// '{id}' not found" and its kind, and nothing is created. Paths go through the
// path guard, so an "assets" link that leads out of the project is refused
// with the guard's text.
// Threads: the caller's thread.

#include <string>
#include <string_view>

#include "infra/rejection.hpp"

namespace tolvane::project {

// The images folder, relative to the project folder.
inline constexpr std::string_view IMAGES_FOLDER = "assets/images";

// Creates the images folder with its missing parents and returns its path as
// text (invalid bytes replaced). Failure: "Failed to create assets folder: {}".
KindedResult<std::string> ensure_assets_folder(std::string_view project_id);

// Copies a PNG, JPG, JPEG, GIF, WEBP, SVG, HEIC or HEIF file (extension in any
// case, links followed) into the images folder and returns
// "assets/images/{name}". The name is the source's file name, or, when that
// is taken, "{stem}-1.{ext}" up to "{stem}-999.{ext}" with the extension as
// the source spells it. The copy is written atomically and never replaces an
// existing entry: a name taken meanwhile by another writer moves on to the
// next candidate. Failures, in the order the steps run:
//   "Source image file does not exist at path: {sourcePath}"
//   "Source path is not a file"
//   "Invalid filename"
//   "Unsupported image format. Supported: PNG, JPG, JPEG, GIF, WEBP, SVG, HEIC"
//   "Failed to create assets/images folder: {}"
//   "Too many filename conflicts"
//   "Failed to copy image: {}"
KindedResult<std::string> copy_image_to_project(std::string_view project_id,
                                                std::string_view source_path);

}  // namespace tolvane::project
