#pragma once
// One entry of a project's document tree. Ids are made up anew for every
// answer and identify nothing; documents are addressed by their relative path.

#include <cstdint>
#include <optional>
#include <string>

#include <boost/describe/class.hpp>

namespace tolvane::project {

struct TreeNode {
    std::string id;
    std::string project_id;
    // The id of the holding folder's node in the same answer; null at the top
    // and in the nodes that create and rename return.
    std::optional<std::string> parent_id;
    std::string node_type;  // "file" or "folder"
    std::string name;
    std::int32_t sort_order = 0;
    std::string created_at;
    std::string updated_at;
};
BOOST_DESCRIBE_STRUCT(TreeNode, (),
                      (id, project_id, parent_id, node_type, name, sort_order, created_at,
                       updated_at))

}  // namespace tolvane::project
