// The seven general checks of a field's text. All of them work on the
// lower-cased text: phrases are plain substrings (no word boundaries, so
// "intricately" holds "intricate"), words are whole words.

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "infra/unicode_case.hpp"
#include "promptkit_compiler/lint.hpp"
#include "promptkit_compiler/words.hpp"

namespace tolvane::promptkit {
namespace {

using namespace std::string_view_literals;

// Any one of these is a finding by itself, with no number needed.
constexpr std::array FRAME_SHARE_PHRASES = {"of frame height"sv, "of the frame height"sv,
                                            "of frame width"sv};
// A verb counts only when a frame phrase and a fraction word or digit follow close behind it.
constexpr std::array FRAME_VERBS = {"occupies"sv, "fills"sv, "takes up"sv, "spans"sv};
// Matched as whole words, so the plurals need entries of their own: "third" does not find
// "thirds".
constexpr std::array FRACTION_WORDS = {"half"sv,  "third"sv,    "quarter"sv,
                                       "fifth"sv, "quarters"sv, "thirds"sv};
// The order matters: the first entry found in the text is the one examined and reported, wherever
// it stands. None of the entries contains a value word, so a region cannot set off the rule by
// itself.
constexpr std::array REGION_PHRASES = {
    "of the frame"sv,      "of frame"sv,          "of the picture"sv, "across the middle"sv,
    "across the centre"sv, "across the center"sv, "upper half"sv,     "lower half"sv,
    "top half"sv,          "bottom half"sv};
// Whole words again, which is why "shadow" and "shadowed" are both listed.
constexpr std::array VALUE_WORDS = {"dark"sv,     "bright"sv, "black"sv, "white"sv, "shadow"sv,
                                    "shadowed"sv, "light"sv,  "lit"sv,   "unlit"sv, "dim"sv};
constexpr std::array SCALE_WORDS = {"vast"sv, "immense"sv,  "towering"sv, "massive"sv,
                                    "epic"sv, "gigantic"sv, "enormous"sv};
constexpr std::array QUALITY_PHRASES = {"highly detailed"sv,
                                        "intricate"sv,
                                        "richly textured"sv,
                                        "masterpiece"sv,
                                        "award-winning"sv,
                                        "trending"sv,
                                        "photorealistic"sv,
                                        "4k"sv,
                                        "8k"sv,
                                        "ultra detailed"sv,
                                        "beautifully rendered"sv};
constexpr std::array FILM_PHRASES = {
    "35mm"sv,           "film stock"sv, "film still"sv,   "colour negative"sv,
    "color negative"sv, "polaroid"sv,   "contact sheet"sv};
constexpr std::array COUNT_PHRASES = {"no third figure"sv,    "nobody else"sv,
                                      "exactly two people"sv, "only these two"sv,
                                      "no other people"sv,    "no additional figures"sv};
constexpr std::array CROP_PHRASES = {"no rim"sv, "no boundary visible"sv, "no edge of"sv};

constexpr std::string_view FRAME_FRACTION_SUGGESTION =
    "State where the camera stands and where the ground leaves the picture, e.g. \"the camera is "
    "set down on the stone with the lens a hand's width above it, so the surface runs out of the "
    "bottom edge\".";
constexpr std::string_view REGION_SUGGESTION =
    "Bind the value to the object that has it, e.g. \"the coat and the railings take no light and "
    "read as solid black\".";
constexpr std::string_view SCALE_SUGGESTION =
    "Use a physical fact instead \u2014 a counted diminishing series, or a ratio to a named "
    "object.";
constexpr std::string_view QUALITY_SUGGESTION =
    "Name the objects you want in the frame; detail comes from nouns, not adjectives.";
constexpr std::string_view FILM_SUGGESTION =
    "Name optics and mark-making instead: \"fine grain, halation blooming around the brightest "
    "edges, low contrast\".";
constexpr std::string_view COUNT_SUGGESTION =
    "Remove it. State who is present and re-roll the seed if the count comes out wrong.";
constexpr std::string_view CROP_SUGGESTION =
    "Name the location as terrain rather than as an object; the edge then never exists to be "
    "hidden.";

// The byte windows are cut at character boundaries: never inside a UTF-8
// sequence, which only ASCII phrases and words are searched for anyway.
bool is_continuation(char c) {
    // Continuation bytes of UTF-8 have the top bits 10. The dash U+2014 is E2 80 94: masked with
    // C0, E2 gives C0 and is a start, while 80 and 94 both give 80.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// For the end of a window: moving back leaves out a character that would be cut. An `at` equal to
// the size is returned unchanged, as no byte stands there to test.
std::size_t boundary_at_or_before(std::string_view text, std::size_t at) {
    while (at > 0 && at < text.size() && is_continuation(text[at])) --at;
    return at;
}

// For the start of a window: moving forward drops the rest of a character that was cut.
std::size_t boundary_at_or_after(std::string_view text, std::size_t at) {
    while (at < text.size() && is_continuation(text[at])) ++at;
    return at;
}

bool contains(std::string_view text, std::string_view phrase) {
    return text.find(phrase) != std::string_view::npos;
}

// The order of the list decides, not the order in the text: "lower half of the frame" gives "of
// the frame", which is listed earlier. The view returned points into the list and not into `text`.
template <std::size_t N>
std::optional<std::string_view> first_contained(std::string_view text,
                                                const std::array<std::string_view, N>& phrases) {
    for (std::string_view phrase : phrases) {
        if (contains(text, phrase)) return phrase;
    }
    return std::nullopt;
}

// The text must already be lower-cased, as the listed words are.
std::optional<std::string_view> listed_word(std::string_view lowered,
                                            std::span<const std::string_view> list) {
    return first_listed(words_of_lowered(lowered), list);
}

// A "/" with a digit immediately on each side.
bool has_numeric_fraction(std::string_view text) {
    // Starting at 1 and stopping one short of the end keeps both neighbours inside the text.
    // Writing i + 1 < size instead of subtracting from the size avoids unsigned wrap-around on
    // empty text. "2/3" matches; "and/or" and "2 / 3" do not.
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        if (text[i] == '/' && has_digit(text.substr(i - 1, 1)) && has_digit(text.substr(i + 1, 1)))
            return true;
    }
    return false;
}

// Three tests from the most specific to the loosest; the first that succeeds supplies the matched
// text.
std::optional<std::string> frame_fraction(std::string_view lowered) {
    if (auto phrase = first_contained(lowered, FRAME_SHARE_PHRASES)) return std::string(*phrase);
    for (std::string_view verb : FRAME_VERBS) {
        std::size_t at = lowered.find(verb);
        if (at == std::string_view::npos) continue;
        // The window is at most 80 bytes long, counted from the start of the verb and clamped to
        // the end of the text.
        std::size_t end = boundary_at_or_before(lowered, std::min(lowered.size(), at + 80));
        std::string_view window = lowered.substr(at, end - at);
        bool of_frame = contains(window, "of the frame") || contains(window, "of the picture");
        if (of_frame && (listed_word(window, FRACTION_WORDS) || has_digit(window))) {
            // Also written when the text said "of the picture".
            return std::string(verb) + " \u2026 of the frame";
        }
    }
    // No distance applies here: "frame" and the fraction may stand anywhere in the text.
    if (contains(lowered, "frame") && has_numeric_fraction(lowered)) {
        return "a numeric fraction of the frame";
    }
    return std::nullopt;
}

std::optional<std::string> value_bound_to_region(std::string_view lowered) {
    std::optional<std::string_view> region = first_contained(lowered, REGION_PHRASES);
    if (!region) return std::nullopt;
    std::size_t at = lowered.find(*region);
    // The comparison guards the unsigned subtraction, which would wrap for a region near the start
    // of the text. A region at 75 gives a start of 15.
    std::size_t start = boundary_at_or_after(lowered, at < 60 ? 0 : at - 60);
    // The window ends with the region phrase, so a value word after it does not count.
    std::string_view window = lowered.substr(start, at + region->size() - start);
    std::optional<std::string_view> value = listed_word(window, VALUE_WORDS);
    // A region given to an object ("taken by the dark column") is no slab.
    if (!value || contains(window, "taken by") || contains(window, "occupied by")) {
        return std::nullopt;
    }
    return std::string(*value) + " \u2026 " + std::string(*region);
}

// Empty text is blank too, since the search then finds nothing.
bool is_blank(std::string_view text) {
    return text.find_first_not_of(" \t\n\r\f\v") == std::string_view::npos;
}

}  // namespace

// The text is lower-cased once and shared by all the checks. Each check yields at most one match,
// which keeps the result to one finding per rule.
std::vector<Diagnostic> lint_field(std::string_view field, std::string_view text) {
    std::vector<Diagnostic> findings;
    if (is_blank(text)) return findings;
    std::string lowered = lower_case(text);
    // An empty optional means that the rule found nothing, and no finding is added.
    auto add = [&](Rule rule, const std::optional<std::string>& matched,
                   std::string_view suggestion) {
        if (matched) findings.push_back(make_diagnostic(rule, field, *matched, suggestion));
    };
    // The list searches return views while `add` takes an optional string; this bridges the two
    // and keeps "nothing found" as it is.
    auto as_text = [](std::optional<std::string_view> found) {
        return found ? std::optional<std::string>(*found) : std::nullopt;
    };
    // The order of these calls is the order of the findings, which the header promises to callers.
    add(Rule::FrameFraction, frame_fraction(lowered), FRAME_FRACTION_SUGGESTION);
    add(Rule::ValueBoundToRegion, value_bound_to_region(lowered), REGION_SUGGESTION);
    add(Rule::ScaleAdjective, as_text(listed_word(lowered, SCALE_WORDS)), SCALE_SUGGESTION);
    add(Rule::QualityAdjective, as_text(first_contained(lowered, QUALITY_PHRASES)),
        QUALITY_SUGGESTION);
    add(Rule::FilmObjectNoun, as_text(first_contained(lowered, FILM_PHRASES)), FILM_SUGGESTION);
    add(Rule::CountLanguage, as_text(first_contained(lowered, COUNT_PHRASES)), COUNT_SUGGESTION);
    add(Rule::CropDescription, as_text(first_contained(lowered, CROP_PHRASES)), CROP_SUGGESTION);
    return findings;
}

}  // namespace tolvane::promptkit
