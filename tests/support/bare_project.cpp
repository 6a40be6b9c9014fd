/*
 * Writes the project's record as a literal JSON text. The id goes in as it stands, so it must hold
 * nothing that JSON would need escaped.
 */
#include "support/bare_project.hpp"

#include <fmt/format.h>

#include "infra/paths.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::testing {

void make_bare_project(std::string_view project_id) {
    write_file(paths::project_json_path(project_id),
               fmt::format(R"({{"id":"{}","user_id":"user-1","name":"Bare",)"
                           R"("created_at":"2025-01-01T00:00:00+00:00",)"
                           R"("updated_at":"2025-01-01T00:00:00+00:00"}})",
                           project_id));
}

}  // namespace tolvane::testing
