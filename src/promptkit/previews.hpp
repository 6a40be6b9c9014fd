#pragma once
// The compiled panel's previews: what a compile produces, the reference
// chain it will attach, the predicted figure size and, when it cannot
// compile yet, the one problem that says what to fix. A compile that cannot
// produce a prompt is a successful preview; only database and file failures
// and unreadable input fail.
//
// Threads: the caller's: the storyboard's rows on the caller's connection, the style
// bible on its store's own.

#include <expected>
#include <optional>
#include <string_view>
#include <vector>

#include "infra/result.hpp"
#include "infra/sqlite.hpp"
#include "promptkit/library.hpp"
#include "promptkit/preview_records.hpp"
#include "storyboard/comfy_quality.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::promptkit {

// A shot the interface passes in, possibly unsaved, against the saved
// library and style bible, at the quality given (draft when absent). Fails
// with parse_shot's, load_library's or load_style_bible's error.
Result<PkPreview> compile_shot_preview(storyboard::StoryboardDb& db, std::string_view project_id,
                                       std::string_view shot_json,
                                       std::optional<storyboard::ComfyQuality> quality);

// An asset version's own reference image; refs are empty and the height 0.
// Fails with load_structured_asset's, load_library's, load_style_bible's or
// compile_asset_reference's error.
Result<PkPreview> compile_asset_preview(storyboard::StoryboardDb& db, std::string_view project_id,
                                        std::string_view version_id);

// The classification both previews share.
PkPreview build_preview(std::expected<Compiled, Error> compiled, const PromptkitLibrary& library,
                        std::vector<PkRefPreview> refs, float predicted_height_pct);

}  // namespace tolvane::promptkit
