// The pieces every compiler shares: Unicode white-space trimming, the join
// of prompt parts, the style head and the split of findings by severity.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "servers/promptkit/prompt_parts.hpp"
#include "servers/promptkit/white_space.hpp"

namespace tolvane::promptkit {
namespace {

struct TrimCase {
    std::string text;
    std::string trimmed;
};

class Trim : public testing::TestWithParam<TrimCase> {};

TEST_P(Trim, RemovesUnicodeWhiteSpaceAtBothEnds) {
    EXPECT_EQ(trim_white_space(GetParam().text), GetParam().trimmed);
    EXPECT_EQ(is_blank(GetParam().text), GetParam().trimmed.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Trim,
    testing::Values(TrimCase{"", ""}, TrimCase{" \t\n\r\v\f", ""}, TrimCase{" a b ", "a b"},
                    // no-break space, ideographic space, next line, line separator
                    TrimCase{"\u00a0\u3000word\u0085\u2028", "word"},
                    // U+200B ZERO WIDTH SPACE is not white space
                    TrimCase{"\u200bword", "\u200bword"},
                    // a stray continuation byte and a cut sequence stay text
                    TrimCase{" \x80 ", "\x80"}, TrimCase{"a \xe3\x80", "a \xe3\x80"},
                    TrimCase{"\xc3\xa9 ", "\xc3\xa9"}));

TEST(JoinParts, TrimsDropsEmptiesAndJoins) {
    EXPECT_EQ(join_parts(std::vector<std::string>{" a ", "", "\u00a0", "b,c", "\td\n"}),
              "a, b,c, d");
    EXPECT_EQ(join_parts(std::vector<std::string>{"", "  "}), "");
    EXPECT_EQ(join_parts(std::vector<std::string>{}), "");
}

TEST(StyleHead, AddsTheLineOnlyWhenPresent) {
    StyleBible style{"ink", "p", "l", std::nullopt, Aspect::Square};
    EXPECT_EQ(style_head(style), (std::vector<std::string>{"ink"}));
    style.line = "";
    EXPECT_EQ(style_head(style), (std::vector<std::string>{"ink", ""}));
}

TEST(SplitFindings, KeepsTheOrderWithinEachSeverity) {
    auto finding = [](std::string matched, Severity severity) {
        return Diagnostic{Rule::CountLanguage, "beat",  std::move(matched), "",
                          std::nullopt,        severity};
    };
    SplitFindings split =
        split_findings({finding("w1", Severity::Warn), finding("b1", Severity::Block),
                        finding("w2", Severity::Warn), finding("b2", Severity::Block)});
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
