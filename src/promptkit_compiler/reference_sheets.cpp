/*
 * Turns a character, a location or an item into the request for its reference image. Each compile
 * keeps the same order: refuse a blank required field, lint the asset's texts, stop on a blocking
 * finding, then put the parts behind the style's opening words and hand them to sheet(). Advisory
 * findings pass through as the request's warnings. The functions share only constants, so they can
 * be called in any order.
 */
#include "promptkit_compiler/reference_sheets.hpp"

#include <algorithm>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "infra/unicode_space.hpp"
#include "promptkit_compiler/character_phrases.hpp"
#include "promptkit_compiler/lint.hpp"
#include "promptkit_compiler/prompt_parts.hpp"
#include "promptkit_compiler/prop_budget.hpp"
#include "promptkit_compiler/render_size.hpp"

namespace tolvane::promptkit {
namespace {

constexpr std::string_view TURNAROUND_TEXT =
    "turnaround character reference sheet, the same character repeated in a row against a flat "
    "neutral pale grey background, even flat lighting with no cast shadows and no directional "
    "key, full figure visible head to foot in each pose, consistent height and proportions "
    "across every pose, no scenery and no background objects";
constexpr std::string_view PROP_SHEET_TEXT =
    "prop reference sheet, the same single object repeated in a row against a flat neutral pale "
    "grey background, even flat lighting with no cast shadows and no directional key, no "
    "scenery and no background objects, no hands and no people";
constexpr std::string_view EMPTY_PLACE_TEXT =
    "an empty place with no people in it, no figures, deserted";

// Used for every prop sheet and for a character that lists no angles. The order here is the
// left-to-right order the prompt asks for.
constexpr SheetAngle DEFAULT_ANGLES[] = {SheetAngle::ThreeQuarter, SheetAngle::Front,
                                         SheetAngle::Side, SheetAngle::Back};

constexpr RenderSize SHEET_SIZE{1536, 1024};
constexpr std::uint32_t SHEET_STEPS = 20;

std::string_view angle_phrase(SheetAngle angle) {
    switch (angle) {
        case SheetAngle::Front:
            return "front view";
        case SheetAngle::ThreeQuarter:
            return "three-quarter front view";
        case SheetAngle::Side:
            return "side profile view";
        case SheetAngle::Back:
            return "back view";
        case SheetAngle::FaceCloseUp:
            return "a close-up of the face";
    }
    return {};
}

// "{n} {noun} left to right: a, then b, ...".
std::string views_text(std::span<const SheetAngle> angles, std::string_view noun) {
    // Front and Back with the noun "poses" give "shown in 2 poses left to right: front view, then
    // back view".
    std::string text =
        "shown in " + std::to_string(angles.size()) + " " + std::string(noun) + " left to right: ";
    for (std::size_t i = 0; i < angles.size(); ++i) {
        if (i > 0) text += ", then ";
        text += angle_phrase(angles[i]);
    }
    return text;
}

// Adds at the end, so findings stay in the order the checks ran and split_findings() keeps that
// order in both of its lists.
void append(std::vector<Diagnostic>& to, std::vector<Diagnostic> findings) {
    to.insert(to.end(), std::make_move_iterator(findings.begin()),
              std::make_move_iterator(findings.end()));
}

// The values match Compiled's fields by position: the empty braces are the references, false is
// turbo and nullopt is the seed. A reordered struct needs the same change here and in the shot
// compiler.
Compiled sheet(std::vector<std::string> parts, RenderSize size, std::vector<Diagnostic> warnings) {
    return Compiled{join_parts(parts), {},    size.width,   size.height,        SHEET_STEPS,
                    GUIDANCE,          false, std::nullopt, std::move(warnings)};
}

}  // namespace

std::expected<Compiled, Error> compile_character_sheet(const Character& character,
                                                       const StyleBible& style) {
    if (is_blank(character.name)) return std::unexpected(MissingField{"Character", "name"});
    if (character.garments.empty()) return std::unexpected(MissingField{"Character", "garments"});
    // Findings are gathered from all the texts before any is judged, so one refusal reports every
    // blocking finding and not just the first.
    std::vector<Diagnostic> findings = lint_age_markers(character.age_markers);
    append(findings, lint_garments(character.garments));
    append(findings, lint_field("hair", character.hair));
    if (character.held_prop) append(findings, lint_field("held_prop", *character.held_prop));
    SplitFindings split = split_findings(std::move(findings));
    // The error carries the blocking findings alone; the advisory ones are dropped with the
    // compile.
    if (!split.blocking.empty()) return std::unexpected(Lint{std::move(split.blocking)});

    std::span<const SheetAngle> angles = character.sheet_angles;
    // The span only borrows. The defaults are static and the character belongs to the caller, so
    // both outlive it.
    if (angles.empty()) angles = DEFAULT_ANGLES;
    std::vector<std::string> parts = style_head(style);
    parts.emplace_back(TURNAROUND_TEXT);
    parts.push_back(views_text(angles, "poses"));
    parts.push_back(identity_phrase(character));
    return sheet(std::move(parts), SHEET_SIZE, std::move(split.advisory));
}

std::expected<Compiled, Error> compile_location_plate(const Location& location,
                                                      const StyleBible& style) {
    if (is_blank(location.terrain_noun)) {
        return std::unexpected(MissingField{"Location", "terrain_noun"});
    }
    std::vector<Diagnostic> findings = lint_terrain_noun(location.terrain_noun);
    append(findings, lint_field("light", location.light));
    append(findings, lint_field("palette", location.palette));
    for (const std::string& entry : location.architecture) {
        append(findings, lint_field("architecture", entry));
    }
    // Props are linted before the cap is applied, so a blocking finding refuses the plate even
    // when its prop would have been dropped.
    for (const std::string& entry : location.props) append(findings, lint_field("props", entry));
    if (location.recession) append(findings, lint_field("recession", *location.recession));
    if (location.repoussoir) append(findings, lint_field("repoussoir", *location.repoussoir));
    SplitFindings split = split_findings(std::move(findings));
    if (!split.blocking.empty()) return std::unexpected(Lint{std::move(split.blocking)});

    const std::size_t cap = prop_cap(location.lit_fraction);
    // With 7 props under a cap of 5, the first 5 are kept and the last 2 go into the warning; with
    // 4 props all 4 are kept and no warning is made. List order therefore decides which props
    // survive.
    const std::size_t kept = std::min(cap, location.props.size());
    if (location.props.size() > cap) {
        std::string dropped;
        for (std::size_t i = cap; i < location.props.size(); ++i) {
            // The loop starts at the cap, so the first dropped prop is the one at that index and
            // takes no separator.
            if (i > cap) dropped += ", ";
            dropped += location.props[i];
        }
        // The form lists this rule for the props field, so the warning lands there.
        split.advisory.push_back(Diagnostic{
            Rule::QualityAdjective, "props", std::move(dropped),
            std::to_string(location.props.size() - cap) +
                " prop(s) dropped: this lighting allows at most " + std::to_string(cap) + ". " +
                std::string(lighting_text(location.lit_fraction)),
            "Raise the lit fraction, or drop props until they all sit inside the lit zone.",
            Severity::Warn});
    }

    std::vector<std::string> parts = style_head(style);
    parts.push_back(location.terrain_noun);
    parts.insert(parts.end(), location.architecture.begin(), location.architecture.end());
    // The minimum taken above keeps this end iterator inside the list when there are fewer props
    // than the cap.
    parts.insert(parts.end(), location.props.begin(), location.props.begin() + kept);
    // Only an empty text stands aside, as in the shot prompt.
    parts.push_back(location.light.empty() ? style.light_logic : location.light);
    // A palette of spaces counts as given, so the style's palette is not used, and join_parts()
    // then drops the spaces: the plate ends up with no palette text.
    parts.push_back(location.palette.empty() ? style.palette : location.palette);
    if (location.recession) parts.push_back(*location.recession);
    if (location.repoussoir) parts.push_back(*location.repoussoir);
    parts.emplace_back(DEEP_FOCUS_TEXT);
    parts.emplace_back(EMPTY_PLACE_TEXT);
    // The size is looked up at final quality to go with the final step count that sheet() sets: a
    // landscape style gives 1920 x 1280.
    return sheet(std::move(parts), aspect_size(style.aspect, Quality::Final),
                 std::move(split.advisory));
}

std::expected<Compiled, Error> compile_prop_sheet(const Item& item, const StyleBible& style) {
    if (is_blank(item.description)) return std::unexpected(MissingField{"Item", "description"});
    SplitFindings split = split_findings(lint_field("description", item.description));
    if (!split.blocking.empty()) return std::unexpected(Lint{std::move(split.blocking)});
    std::vector<std::string> parts = style_head(style);
    parts.emplace_back(PROP_SHEET_TEXT);
    // An item has no angle list of its own, so the text always asks for 4 views, starting with the
    // three-quarter front.
    parts.push_back(views_text(DEFAULT_ANGLES, "views"));
    parts.push_back(item.description);
    return sheet(std::move(parts), SHEET_SIZE, std::move(split.advisory));
}

}  // namespace tolvane::promptkit
