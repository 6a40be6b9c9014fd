/*
 * Builds the words a prompt opens with, joins parts into one string, and sorts lint findings into
 * those that stop a compile and those that ride along.
 */
#include "promptkit_compiler/prompt_parts.hpp"

#include <utility>

#include "infra/unicode_space.hpp"

namespace tolvane::promptkit {

std::vector<std::string> style_head(const StyleBible& style) {
    std::vector<std::string> head{style.medium};
    if (style.line) head.push_back(*style.line);
    return head;
}

std::string join_parts(std::span<const std::string> parts) {
    std::string prompt;
    for (const std::string& part : parts) {
        std::string_view trimmed = trim_unicode_space(part);
        if (trimmed.empty()) continue;
        // Tests the output and not the position, so a dropped first part leaves no leading comma:
        // " ", "a", "b" gives "a, b".
        if (!prompt.empty()) prompt += ", ";
        prompt += trimmed;
    }
    return prompt;
}

SplitFindings split_findings(std::vector<Diagnostic> findings) {
    SplitFindings split;
    for (Diagnostic& finding : findings) {
        auto& list = finding.severity == Severity::Block ? split.blocking : split.advisory;
        list.push_back(std::move(finding));
    }
    return split;
}

}  // namespace tolvane::promptkit
