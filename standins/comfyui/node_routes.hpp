#pragma once
// What the instance offers:
//
//   GET /object_info/<class>  (the class as one percent-encoded segment)
//                             → {class: schema} for a known class, {} for any other
//   GET /models/<folder>      → the folder's file names as a JSON array; 404 for a folder
//                             the instance does not have

#include <memory>
#include <string>

#include "comfyui/node_catalogue.hpp"
#include "shared/route_table.hpp"

namespace tolvane::standins::comfyui {

void add_node_routes(RouteTable& routes, const std::string& prefix,
                     std::shared_ptr<const NodeCatalogue> catalogue, ModelFolders folders);

}  // namespace tolvane::standins::comfyui
