#pragma once
// The two compile entry points that previews and renders share: a shot's
// text read at the quality the caller renders at, and an asset version's own
// reference image. Neither touches storage; any thread.

#include <expected>
#include <optional>
#include <string_view>

#include "infra/result.hpp"
#include "promptkit_compiler/compiled.hpp"
#include "promptkit_compiler/error.hpp"
#include "promptkit_compiler/shot.hpp"
#include "promptkit_compiler/style_bible.hpp"
#include "storyboard/comfy_quality.hpp"

namespace tolvane::promptkit {

// The shot with its stored quality replaced: final when asked for, draft
// otherwise. InvalidInput "this shot's structured data could not be read:
// {e}" for a text that does not read.
Result<Shot> parse_shot(std::string_view shot_json,
                        std::optional<storyboard::ComfyQuality> quality);

// The sheet of a "character", the plate of a "location" or the prop sheet of
// an "item", from the payload as stored, a blank payload name standing for
// `version_name`. The compiler's own failure comes back inside the result;
// InvalidInput "this asset's structured data could not be read: {e}" or
// "there is no reference-image compiler for a '{type}' asset" fail it.
Result<std::expected<Compiled, Error>> compile_asset_reference(std::string_view asset_type,
                                                               std::string_view payload,
                                                               std::string_view version_name,
                                                               const StyleBible& style);

}  // namespace tolvane::promptkit
