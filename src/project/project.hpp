#pragma once
// The project record, as project.json holds it and the interface shows it.

#include <string>

#include <boost/describe/class.hpp>

namespace tolvane::project {

struct Project {
    std::string id;  // UUID v4, also the name of the project folder
    std::string user_id;
    std::string name;
    std::string created_at;  // RFC 3339 UTC, "+00:00"
    std::string updated_at;
};
BOOST_DESCRIBE_STRUCT(Project, (), (id, user_id, name, created_at, updated_at))

}  // namespace tolvane::project
