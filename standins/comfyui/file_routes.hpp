#pragma once
// The image folders:
//
//   GET  /view?filename=…&subfolder=…&type=…  → the file's bytes (image/png); type defaults
//                       to "output" and subfolder to none; 404 for a file the folder lacks,
//                       400 without a filename, for an unknown type or a name that climbs
//   POST /upload/image  multipart: "image" (a file part), "type" (default "input"),
//                       "subfolder", "overwrite" ("true" or "1" replaces a file of that
//                       name; otherwise the new file is stored as "<stem> (n)<ext>")
//                       → 200 {"name", "subfolder", "type"}; 400 without an image part

#include <memory>
#include <string>

#include "comfyui/file_store.hpp"
#include "shared/route_table.hpp"

namespace tolvane::standins::comfyui {

void add_file_routes(RouteTable& routes, const std::string& prefix,
                     std::shared_ptr<FileStore> files);

}  // namespace tolvane::standins::comfyui
