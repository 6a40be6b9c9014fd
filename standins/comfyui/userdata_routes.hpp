#pragma once
// The user-data area, each file named by its path as ONE percent-encoded
// segment ("workflows%2Ftolvane%2Fa.json"); a path sent with plain slashes
// is not a file route and is answered 404:
//
//   GET  /userdata?dir=…&recurse=true  → the paths under dir, relative to it, as a JSON
//                                      array; 400 without dir, 404 for a dir that is not there
//   GET  /userdata/<file>              → the file's text; 404 when there is none
//   POST /userdata/<file>[?overwrite=false]  the body becomes the file (replacing one
//                                      already there unless overwrite is false: then 409)
//                                      → 200 with the path as a JSON string
//   A path that climbs ("..") or is empty → 400.

#include <memory>
#include <string>

#include "comfyui/user_data_store.hpp"
#include "shared/route_table.hpp"

namespace tolvane::standins::comfyui {

void add_userdata_routes(RouteTable& routes, const std::string& prefix,
                         std::shared_ptr<UserDataStore> store);

}  // namespace tolvane::standins::comfyui
