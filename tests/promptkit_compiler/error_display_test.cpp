// The display text of a compile failure, as a render-time compile reports it.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "promptkit_compiler/error.hpp"

namespace tolvane::promptkit {
namespace {

struct DisplayCase {
    std::string name;
    Error error;
    std::string text;
};

void PrintTo(const DisplayCase& c, std::ostream* out) {
    *out << c.name;
}

class ErrorDisplay : public testing::TestWithParam<DisplayCase> {};

// The whole string is compared, so indentation and the final newline count.
TEST_P(ErrorDisplay, IsTheSystemsText) {
    EXPECT_EQ(display(GetParam().error), GetParam().text);
}

// Builds a diagnostic whose severity comes from its rule, so a row cannot pair a rule with the
// wrong one. The fixed "m" appears in none of the expected texts.
Diagnostic finding(Rule rule, std::string field, std::string message,
                   std::optional<std::string> suggestion) {
    return {rule,
            std::move(field),
            "m",
            std::move(message),
            std::move(suggestion),
            rule_severity(rule)};
}

// A lint failure prints a heading with the number of findings, then a line per finding indented by
// two spaces, and a "try:" line indented by six if a suggestion is set. An unset suggestion prints
// no such line. Quotes and the dash in a message come through unescaped. Lint text ends in a
// newline, while the other variants are a single line without one.
INSTANTIATE_TEST_SUITE_P(
    EveryVariant, ErrorDisplay,
    testing::Values(
        DisplayCase{"LintWithoutSuggestion",
                    Lint{{finding(Rule::BoundedLocationNoun, "terrain_noun", "\"mesa\" — edge",
                                  std::nullopt)}},
                    "1 blocking lint finding(s):\n  [bounded-location-noun] terrain_noun: "
                    "\"mesa\" — edge\n"},
        // A present but empty suggestion still prints its line.
        DisplayCase{"LintWithSuggestions",
                    Lint{{finding(Rule::ValueBoundToRegion, "beat", "slab", "bind it"),
                          finding(Rule::BoundedLocationNoun, "terrain_noun", "edge", "")}},
                    "2 blocking lint finding(s):\n"
                    "  [value-bound-to-region] beat: slab\n"
                    "      try: bind it\n"
                    "  [bounded-location-noun] terrain_noun: edge\n"
                    "      try: \n"},
        DisplayCase{"MissingField", MissingField{"Item", "description"},
                    "Item is missing required field `description`"},
        DisplayCase{"UnknownId", UnknownId{"location", "l9"},
                    "no location in the library with id `l9`"},
        DisplayCase{"MissingReference", MissingReference{"Mara", "a back view is needed"},
                    "character `Mara` needs a reference image: a back view is needed"}),
    [](const testing::TestParamInfo<DisplayCase>& param) { return param.param.name; });

}  // namespace
}  // namespace tolvane::promptkit
