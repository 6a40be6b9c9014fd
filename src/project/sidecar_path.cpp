/*
 * Computes where a document's sidecar lies, joining the project's content folder with a name
 * hashed from the path.
 */
#include "project/sidecar_path.hpp"

#include <cstdint>

#include <fmt/format.h>

#include "infra/paths.hpp"
#include "infra/siphash13.hpp"

namespace tolvane::project::files {

std::string sidecar_file_name(std::string_view file_path) {
    // Any change to the bytes hashed here renames every sidecar, so stored ones would no longer be
    // found.
    SipHash13 hasher;
    hasher.write(file_path);
    hasher.write_byte(0xFF);
    return fmt::format("{:x}.json", hasher.finish());
}

std::filesystem::path sidecar_json_path(std::string_view project_id, std::string_view file_path) {
    return paths::project_content_dir(project_id) / sidecar_file_name(file_path);
}

}  // namespace tolvane::project::files
