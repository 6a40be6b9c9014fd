// The pieces every compiler shares: the join of prompt parts, the style head
// and the split of findings by severity.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "promptkit_compiler/prompt_parts.hpp"

namespace tolvane::promptkit {
namespace {

TEST(JoinParts, TrimsDropsEmptiesAndJoins) {
    // The no-break space counts as blank, so that part vanishes like the empty one. Only the ends
    // are trimmed: "b,c" keeps its own comma and gains no space.
    EXPECT_EQ(join_parts(std::vector<std::string>{" a ", "", "\u00a0", "b,c", "\td\n"}),
              "a, b,c, d");
    // When nothing survives the trimming, no stray separator may be left behind.
    EXPECT_EQ(join_parts(std::vector<std::string>{"", "  "}), "");
    EXPECT_EQ(join_parts(std::vector<std::string>{}), "");
}

// The palette "p" and the light "l" must not show up in the head.
TEST(StyleHead, AddsTheLineOnlyWhenPresent) {
    StyleBible style{"ink", "p", "l", std::nullopt, Aspect::Square};
    EXPECT_EQ(style_head(style), (std::vector<std::string>{"ink"}));
    // A line that is present but empty still counts as present and is kept; `join_parts` is what
    // would drop it later.
    style.line = "";
    EXPECT_EQ(style_head(style), (std::vector<std::string>{"ink", ""}));
}

TEST(SplitFindings, KeepsTheOrderWithinEachSeverity) {
    auto finding = [](std::string matched, Severity severity) {
        return Diagnostic{Rule::CountLanguage, "beat",  std::move(matched), "",
                          std::nullopt,        severity};
    };
    // Warn and Block alternate, so a split that reordered either group would be noticed.
    SplitFindings split =
        split_findings({finding("w1", Severity::Warn), finding("b1", Severity::Block),
                        finding("w2", Severity::Warn), finding("b2", Severity::Block)});
    // Reduces each list to its markers, so a failure prints short strings.
    auto matched = [](const std::vector<Diagnostic>& list) {
        std::vector<std::string> out;
        for (const Diagnostic& d : list) out.push_back(d.matched);
        return out;
    };
    EXPECT_EQ(matched(split.blocking), (std::vector<std::string>{"b1", "b2"}));
    EXPECT_EQ(matched(split.advisory), (std::vector<std::string>{"w1", "w2"}));
}

}  // namespace
}  // namespace tolvane::promptkit
