#include "imagegen/asset_reference_compile.hpp"

#include <optional>

#include "infra/unicode_space.hpp"
#include "promptkit/compile_inputs.hpp"
#include "promptkit/style_bible_store.hpp"
#include "promptkit_compiler/error.hpp"
#include "storyboard/asset_version_payload.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::imagegen {

Result<promptkit::Compiled> compile_asset_reference_for_render(storyboard::StoryboardDb& db,
                                                               std::string_view project_id,
                                                               std::string_view asset_version_id) {
    const storyboard::StructuredAsset asset =
        TRY(storyboard::load_structured_asset(db, asset_version_id));
    if (is_blank(asset.payload)) {
        return std::unexpected(AppError::invalid_input(
            "this asset version has no structured data yet — fill in the Structured form "
            "before generating its reference image"));
    }
    const std::optional<promptkit::StyleBible> style = TRY(promptkit::load_style_bible(project_id));
    if (!style) {
        return std::unexpected(AppError::invalid_input(
            "this project has no style bible yet — set one in Storyboard → Style bible before "
            "compiling a reference image"));
    }
    auto compiled = TRY(promptkit::compile_asset_reference(asset.asset_type, asset.payload,
                                                           asset.version_name, *style));
    if (!compiled)
        return std::unexpected(AppError::invalid_input(promptkit::display(compiled.error())));
    return std::move(*compiled);
}

}  // namespace tolvane::imagegen
