/*
 * Parses a shot's text, compiles it and packs the outcome with facts taken from the parsed shot.
 * The stages run in a fixed order and the first failure ends them, so a malformed shot is reported
 * before the library or style bible is read. The height band is a plain table lookup, but it needs
 * the location's indoor flag, which comes from the same library the shot was compiled against.
 */
#include "imagegen/shot_render_compile.hpp"

#include <array>
#include <cstddef>
#include <nlohmann/json.hpp>

#include "infra/json/codec.hpp"
#include "promptkit/compile_inputs.hpp"
#include "promptkit/library.hpp"
#include "promptkit/style_bible_store.hpp"
#include "promptkit_compiler/error.hpp"
#include "promptkit_compiler/shot_compiler.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::imagegen {
namespace {

using Band = std::pair<float, float>;

// By scale, speck to dominant. Indoors the walls and floor hold the figures
// in a narrower, slightly taller band than open ground does.
constexpr std::array<Band, 5> WIDE_EXTERIOR = {{{4, 10}, {14, 28}, {28, 62}, {40, 65}, {40, 65}}};
constexpr std::array<Band, 5> WIDE_INTERIOR = {{{5, 13}, {14, 26}, {40, 65}, {48, 70}, {48, 70}}};

// Goes through the JSON codec so that labels match the serialized spelling. The type must
// serialize to a string, or the get throws.
template <class E>
std::string label_of(E value) {
    return json::to_value(value).template get<std::string>();
}

}  // namespace

std::pair<float, float> expected_height_band(promptkit::Framing framing, promptkit::Scale scale,
                                             bool interior) {
    using promptkit::Framing;
    switch (framing) {
        case Framing::WideEstablishing:
            // The scale's numeric value is the index and is not checked: the enum must keep the
            // tables' order and have no value beyond the five bands. Index 1 gives 14 to 26
            // indoors and 14 to 28 outdoors.
            return (interior ? WIDE_INTERIOR : WIDE_EXTERIOR)[static_cast<std::size_t>(scale)];
        case Framing::ThirdPerson:
        case Framing::OverShoulder:
            return {70, 95};
        case Framing::Pov:
            return {30, 55};
        case Framing::CloseTwoShot:
        case Framing::CloseSingle:
            return {80, 100};
    }
    // Reached only by a value outside the cases above; the full range then rules out no height.
    return {0, 100};
}

Result<CompiledShotRender> compile_shot_for_render(
    storyboard::StoryboardDb& db, std::string_view project_id, std::string_view shot_json,
    std::optional<storyboard::ComfyQuality> quality) {
    const promptkit::Shot shot = TRY(promptkit::parse_shot(shot_json, quality));
    const promptkit::PromptkitLibrary library = TRY(promptkit::load_library(db, project_id));
    const auto style = TRY(promptkit::load_style_bible(project_id));
    // TRY has already returned a failed load; an empty value is a successful load that found none.
    if (!style)
        return std::unexpected(AppError::invalid_input(
            "this project has no style bible yet — set one in Storyboard → Style bible before "
            "rendering a compiled shot"));
    auto compiled = promptkit::compile_shot(shot, library, *style);
    // The compiler has its own error type, so it is turned into text here instead of passing
    // through TRY.
    if (!compiled)
        return std::unexpected(AppError::invalid_input(promptkit::display(compiled.error())));

    // A location the library does not hold counts as indoors.
    const auto location = library.locations.find(shot.location_id);
    const bool interior = location == library.locations.end() || location->second.interior;
    return CompiledShotRender{
        .compiled = std::move(*compiled),
        .framing = label_of(shot.framing),
        .scale = label_of(shot.subject_scale),
        .cast_size = shot.cast.size(),
        .height_band = expected_height_band(shot.framing, shot.subject_scale, interior),
    };
}

}  // namespace tolvane::imagegen
