/*
 * Builds a lint finding that owns all its text: the views passed in are copied, so the caller's
 * buffers may go once it returns, and severity cannot disagree with the rule.
 */
#include "promptkit_compiler/diagnostic.hpp"

namespace tolvane::promptkit {

Diagnostic make_diagnostic(Rule rule, std::string_view field, std::string_view matched,
                           std::optional<std::string_view> suggestion) {
    std::string message = "\"";
    message += matched;
    message += "\" \u2014 ";
    message += rule_explanation(rule);
    return {rule,
            std::string(field),
            std::string(matched),
            std::move(message),
            suggestion ? std::optional<std::string>(*suggestion) : std::nullopt,
            rule_severity(rule)};
}

}  // namespace tolvane::promptkit
