#pragma once
// What a render reads of an asset version and its reference images before it
// runs.
//
// load_version_reference_prompt: the version's visual reference prompt and
// LoRA binding, after checking that it belongs to the project, so that a
// version of another project is refused before anything is written.
// DatabaseError "asset_version does not belong to this project" for a
// version of another project; "Query returned no rows" for an unknown one.
//
// starred_reference_row: the version's starred image as an image-to-image
// source reads it; none without one. The rows are not filtered by project:
// the caller has checked the version with load_version_reference_prompt.
//
// render_reference_row: one image as a shot render sends it, by id alone;
// an unknown id is "Query returned no rows".
//
// Errors: otherwise DatabaseError with SQLite's text, or naming the column of
// a stored value of the wrong type. Threads: the connection's.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "infra/result.hpp"
#include "infra/sqlite.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::storyboard {

struct VersionReferencePrompt {
    std::string visual_reference_prompt;
    std::optional<std::string> lora_binding;
};

Result<VersionReferencePrompt> load_version_reference_prompt(StoryboardDb& db,
                                                             std::string_view project_id,
                                                             std::string_view asset_version_id);

struct StarredReferenceRow {
    std::string id;
    std::string image_path;
    std::optional<std::int32_t> width;
    std::optional<std::int32_t> height;
    std::string status;
    std::optional<std::int64_t> seed_used;
};

Result<std::optional<StarredReferenceRow>> starred_reference_row(StoryboardDb& db,
                                                                 std::string_view asset_version_id);

struct RenderReferenceRow {
    std::string image_path;
    std::optional<std::int32_t> width;
    std::optional<std::int32_t> height;
    std::string status;
    std::string asset_version_id;
    bool starred = false;
};

Result<RenderReferenceRow> render_reference_row(StoryboardDb& db, std::string_view image_id);

}  // namespace tolvane::storyboard
