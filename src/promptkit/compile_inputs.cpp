/*
 * Turns payload text into typed compiler input. parse_shot stops at a Shot ready to compile, while
 * compile_asset_reference also picks and runs the compiler for the asset's type. Its outer error
 * means the input was unusable; the inner one is the compiler's own refusal.
 */
#include "promptkit/compile_inputs.hpp"

#include <string>

#include "promptkit/structured_record.hpp"
#include "promptkit_compiler/reference_sheets.hpp"

namespace tolvane::promptkit {

Result<Shot> parse_shot(std::string_view shot_json,
                        std::optional<storyboard::ComfyQuality> quality) {
    auto shot = read_shot(shot_json);
    if (!shot) {
        return std::unexpected(AppError::invalid_input(
            "this shot's structured data could not be read: " + shot.error().display()));
    }
    // An empty optional compares unequal to Final, so a missing quality gives Draft without a
    // has_value test.
    shot->quality = quality == storyboard::ComfyQuality::Final ? Quality::Final : Quality::Draft;
    return std::move(*shot);
}

Result<std::expected<Compiled, Error>> compile_asset_reference(std::string_view asset_type,
                                                               std::string_view payload,
                                                               std::string_view version_name,
                                                               const StyleBible& style) {
    // Comes before the read, so an unsupported type gets this message and not one about malformed
    // data.
    if (asset_type != "character" && asset_type != "location" && asset_type != "item") {
        return std::unexpected(AppError::invalid_input(
            "there is no reference-image compiler for a '" + std::string(asset_type) + "' asset"));
    }
    auto record = read_structured(asset_type, payload);
    if (!record) {
        return std::unexpected(AppError::invalid_input(
            "this asset's structured data could not be read: " + record.error().display()));
    }
    // Has to happen before the visit, which hands the record on as const.
    apply_version_name(*record, version_name);
    return std::visit(
        [&](const auto& r) -> std::expected<Compiled, Error> {
            using R = std::decay_t<decltype(r)>;
            // R has lost its const and reference; without that, these comparisons would never
            // match.
            if constexpr (std::is_same_v<R, Character>) {
                return compile_character_sheet(r, style);
            } else if constexpr (std::is_same_v<R, Location>) {
                return compile_location_plate(r, style);
            } else {
                return compile_prop_sheet(r, style);
            }
        },
        *record);
}

}  // namespace tolvane::promptkit
