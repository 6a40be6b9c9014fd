#pragma once
// One lint finding on a field's text: which rule fired, what it matched and
// how to rewrite it. Keys are the field names; rule and severity travel as
// their snake_case wire strings and an absent suggestion as null.

#include <optional>
#include <string>
#include <string_view>

#include <boost/describe/class.hpp>

#include "promptkit_compiler/rule.hpp"

namespace tolvane::promptkit {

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

// A finding of `rule`: the message quotes `matched` before the rule's
// explanation, and the severity is the rule's.
Diagnostic make_diagnostic(Rule rule, std::string_view field, std::string_view matched,
                           std::optional<std::string_view> suggestion);

}  // namespace tolvane::promptkit
