#pragma once
// The least that counts as a project: a folder under the data directory's
// projects folder holding only .studio/project.json with a valid record (no
// database, no documents). For suites that build a project by hand.

#include <string_view>

namespace tolvane::testing {

void make_bare_project(std::string_view project_id);

}  // namespace tolvane::testing
