#pragma once
// An asset version as a reference render reads it: its visual reference
// prompt and LoRA binding, after checking that it belongs to the project, so
// that a version of another project is refused before anything is written.
//
// Errors: DatabaseError "asset_version does not belong to this project" for a
// version of another project; "Query returned no rows" for an unknown one;
// other database failures with SQLite's text. Threads: the connection's.

#include <optional>
#include <string>
#include <string_view>

#include "infra/result.hpp"
#include "infra/sqlite.hpp"

namespace tolvane::imagegen {

struct VersionReferencePrompt {
    std::string visual_reference_prompt;
    std::optional<std::string> lora_binding;
};

Result<VersionReferencePrompt> load_version_reference_prompt(sqlite::Connection& db,
                                                             std::string_view project_id,
                                                             std::string_view asset_version_id);

}  // namespace tolvane::imagegen
