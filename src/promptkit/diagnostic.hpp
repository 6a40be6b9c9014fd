#pragma once
// One lint finding on a field's text: which rule fired, what it matched and
// how to rewrite it. Keys are the field names; rule and severity travel as
// their snake_case wire strings and an absent suggestion as null.

#include <optional>
#include <string>
#include <type_traits>

#include <boost/describe/class.hpp>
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

struct Diagnostic {
    Rule rule = Rule::FrameFraction;
    // The form field the text came from, as the caller named it ("beat").
    std::string field;
    // The matched text, so that the interface can highlight it.
    std::string matched;
    // "\"{matched}\" — {the rule's explanation}".
    std::string message;
    std::optional<std::string> suggestion;
    Severity severity = Severity::Warn;
};
BOOST_DESCRIBE_STRUCT(Diagnostic, (), (rule, field, matched, message, suggestion, severity))

}  // namespace tolvane::promptkit
