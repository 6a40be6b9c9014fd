// The checks of the three asset fields that have rules of their own, and
// the routing of the form's lint-as-you-type to the right check.

#include <array>
#include <iterator>
#include <span>
#include <string>
#include <string_view>

#include "infra/unicode_case.hpp"
#include "promptkit_compiler/lint.hpp"
#include "promptkit_compiler/words.hpp"

namespace tolvane::promptkit {
namespace {

using namespace std::string_view_literals;

// Names of a period or a manner of dress; none of them says which garment is worn.
constexpr std::array PERIOD_ENTRIES = {
    "regency"sv,         "victorian"sv,         "medieval"sv,
    "streetwear"sv,      "athletic gear"sv,     "casually dressed"sv,
    "period clothing"sv, "traditional dress"sv, "in nightclothes"sv};
// Nouns for ground that has an edge, which a terrain noun must not suggest.
constexpr std::array BOUNDED_NOUNS = {"plateau"sv,  "platform"sv,  "island"sv,
                                      "mesa"sv,     "courtyard"sv, "clearing"sv,
                                      "pedestal"sv, "dais"sv,      "disc"sv};
// Substrings, so "thirty" also finds "thirtyish"; "thirties" holds none of them.
constexpr std::array NUMBER_WORDS = {"thirteen"sv,  "fourteen"sv, "fifteen"sv,  "sixteen"sv,
                                     "seventeen"sv, "eighteen"sv, "nineteen"sv, "twenty"sv,
                                     "thirty"sv,    "forty"sv,    "fifty"sv,    "sixty"sv,
                                     "seventy"sv,   "eighty"sv,   "ninety"sv};

constexpr std::string_view PERIOD_SUGGESTION =
    "Name the garments: \"a high-waisted white muslin gown with long sleeves\", \"buff breeches "
    "and top boots\".";
constexpr std::string_view BOUNDED_SUGGESTION =
    "Write terrain, not an object: \"immense open jade-green stone ground, the floor of the "
    "world\".";
constexpr std::string_view AGE_SUGGESTION =
    "Use physical markers: \"grown, lines beginning at the mouth, hair pulled back\".";

// Takes `more` by value so that a returned list can be passed straight in and its findings moved
// out. Their order is kept.
void append(std::vector<Diagnostic>& to, std::vector<Diagnostic> more) {
    to.insert(to.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

// One digit anywhere is enough, so "in her 30s" counts. The text is lower-cased first because the
// number words are stored in lower case: "Fiftyish" is found through "fifty".
bool states_a_number(std::string_view text) {
    std::string lowered = lower_case(text);
    if (has_digit(lowered)) return true;
    for (std::string_view word : NUMBER_WORDS) {
        if (lowered.find(word) != std::string::npos) return true;
    }
    return false;
}

}  // namespace

// Findings are not merged across garments: two garments that break the same rule give two
// findings. An empty list gives none.
std::vector<Diagnostic> lint_garments(std::span<const std::string> garments) {
    std::vector<Diagnostic> findings;
    for (const std::string& garment : garments) {
        if (auto period = first_listed_word(garment, PERIOD_ENTRIES)) {
            findings.push_back(
                make_diagnostic(Rule::PeriodNotGarment, "garments", *period, PERIOD_SUGGESTION));
        }
        append(findings, lint_field("garments", garment));
    }
    return findings;
}

// The general findings come first here, whereas garments and age markers put their own check
// first.
std::vector<Diagnostic> lint_terrain_noun(std::string_view text) {
    std::vector<Diagnostic> findings = lint_field("terrain_noun", text);
    if (auto noun = first_listed_word(text, BOUNDED_NOUNS)) {
        findings.push_back(
            make_diagnostic(Rule::BoundedLocationNoun, "terrain_noun", *noun, BOUNDED_SUGGESTION));
    }
    return findings;
}

std::vector<Diagnostic> lint_age_markers(std::string_view text) {
    std::vector<Diagnostic> findings;
    if (states_a_number(text)) {
        // states_a_number answers only yes or no, so the finding carries the whole text and not
        // the number: "about 40, grey at the temples" is reported in full.
        findings.push_back(make_diagnostic(Rule::NumericAge, "age_markers", text, AGE_SUGGESTION));
    }
    append(findings, lint_field("age_markers", text));
    return findings;
}

std::vector<Diagnostic> lint_form_field(std::string_view section_id, std::string_view field_key,
                                        std::string_view text) {
    // Both names must match. The same field key in another section falls through to the general
    // checks.
    if (section_id == "Character" && field_key == "age_markers") return lint_age_markers(text);
    // The form lints the garment list one row at a time.
    if (section_id == "Character" && field_key == "garments") {
        // lint_garments takes a span of strings, so the row is copied into a local that serves as
        // a list of one. The span is used only during the call, while the local is alive.
        std::string garment(text);
        return lint_garments(std::span(&garment, 1));
    }
    if (section_id == "Location" && field_key == "terrain_noun") return lint_terrain_noun(text);
    // Unknown sections and keys also end up here, and their findings carry the key as given.
    return lint_field(field_key, text);
}

}  // namespace tolvane::promptkit
