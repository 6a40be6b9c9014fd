/*
 * Fetches one asset version by id, joined to its asset, and hands over its prompt and LoRA binding
 * only when the asset carries the caller's project id.
 */
#include "imagegen/version_reference_prompt.hpp"

#include <array>

#include "storyboard/row_reader.hpp"

namespace tolvane::imagegen {

namespace {

// Same order as the SELECT list, because the reads below take the values one after another in this
// sequence.
constexpr std::array<std::string_view, 3> COLUMNS = {"project_id", "visual_reference_prompt",
                                                     "lora_binding"};

}  // namespace

Result<VersionReferencePrompt> load_version_reference_prompt(sqlite::Connection& db,
                                                             std::string_view project_id,
                                                             std::string_view asset_version_id) {
    auto select = TRY(db.prepare(
        "SELECT a.project_id, av.visual_reference_prompt, av.lora_binding FROM asset_versions av "
        "JOIN assets a ON a.id = av.asset_id WHERE av.id = ?1"));
    TRY(select.bind_all(asset_version_id));
    TRY(storyboard::first_row(select));
    storyboard::RowReader read(select, COLUMNS);
    const std::string owner = TRY(read.text());
    // Compared here and not in the WHERE clause, so a version of another project gets its own
    // error instead of looking like an unknown id.
    if (owner != project_id)
        return std::unexpected(AppError::database("asset_version does not belong to this project"));
    VersionReferencePrompt version;
    version.visual_reference_prompt = TRY(read.text());
    version.lora_binding = TRY(read.optional_text());
    return version;
}

}  // namespace tolvane::imagegen
