#pragma once
// Where a document's TipTap sidecar lives: the project's content folder, under
// a name hashed from the document's project-relative path text exactly as
// given ("./a.md" and "a.md" name different sidecars).

#include <filesystem>
#include <string>
#include <string_view>

namespace tolvane::project::files {

// SipHash-1-3 (zero key) of the path's bytes followed by 0xFF, as lowercase hex
// without leading zeros, plus ".json": "notes.md" -> "916c03b7d6f7081d.json".
std::string sidecar_file_name(std::string_view file_path);

// project_content_dir(project_id) / sidecar_file_name(file_path). Pure: nothing
// is tested or created. The caller has checked the project id.
std::filesystem::path sidecar_json_path(std::string_view project_id, std::string_view file_path);

}  // namespace tolvane::project::files
