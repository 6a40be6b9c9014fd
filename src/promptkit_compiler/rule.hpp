#pragma once
// The ten lint rules and their two severities, with the texts every finding
// of a rule carries. Rule and severity travel as their snake_case wire
// strings; the kebab-case display name is how a rule is printed in text.

#include <string_view>
#include <type_traits>

#include <boost/describe/enum.hpp>

#include "infra/json/options.hpp"

namespace tolvane::promptkit {

enum class Severity : unsigned char {
    // Compilation refuses.
    Block,
    // Rides along on the compiled request's warnings.
    Warn,
};
BOOST_DESCRIBE_ENUM(Severity, Block, Warn)

constexpr auto json_enum(std::type_identity<Severity>) {
    return json::enumeration(json::Rename::Snake);
}

// Declaration order is the order of the interface's list of rules.
enum class Rule : unsigned char {
    FrameFraction,
    ScaleAdjective,
    QualityAdjective,
    CropDescription,
    CountLanguage,
    BoundedLocationNoun,
    ValueBoundToRegion,
    FilmObjectNoun,
    PeriodNotGarment,
    NumericAge,
};
BOOST_DESCRIBE_ENUM(Rule, FrameFraction, ScaleAdjective, QualityAdjective, CropDescription,
                    CountLanguage, BoundedLocationNoun, ValueBoundToRegion, FilmObjectNoun,
                    PeriodNotGarment, NumericAge)

constexpr auto json_enum(std::type_identity<Rule>) {
    return json::enumeration(json::Rename::Snake);
}

// "bounded-location-noun": the name the lint error prints.
std::string_view rule_display_name(Rule rule);

// The sentence every message of the rule ends with.
std::string_view rule_explanation(Rule rule);

// Block for the two constructs behind the worst measured failures (a bounded
// location noun, a value bound to a frame region), warn for the rest.
Severity rule_severity(Rule rule);

}  // namespace tolvane::promptkit
