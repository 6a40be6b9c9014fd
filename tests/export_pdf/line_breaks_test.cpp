/*
 * Runs normalize_line_breaks over a table of short texts and compares the whole result. A single
 * feed between two prose lines is doubled, so that each line becomes a paragraph, while feeds
 * beside headings, quotes, rules, images and blank lines stay as they are.
 */
#include "export_pdf/line_breaks.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tolvane::export_::pdf {
namespace {

struct BreakCase {
    std::string name;
    std::string text;
    std::string normalized;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BreakCase.
void PrintTo(const BreakCase& row, std::ostream* out) {
    *out << row.name;
}

class LineBreaks : public ::testing::TestWithParam<BreakCase> {};

TEST_P(LineBreaks, MakeEachProseLineAParagraph) {
    EXPECT_EQ(normalize_line_breaks(GetParam().text), GetParam().normalized);
}

// Each row's name becomes part of a test name, so it must be unique and hold no spaces or
// punctuation. In the first row only the inner feed is doubled, as no line follows the last one.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineBreaks,
    ::testing::Values(
        BreakCase{"TwoPlainLinesKeepTheirFinalFeed", "one\ntwo\n", "one\n\ntwo\n"},
        BreakCase{"AHeadingKeepsItsSingleFeed", "# Title\nText\n", "# Title\nText\n"},
        BreakCase{"SeparatedLinesAreUnchanged", "one\n\ntwo", "one\n\ntwo"},
        BreakCase{"ACarriageReturnBeforeAFeedGoes", "one\r\ntwo", "one\n\ntwo"},
        BreakCase{"NothingIsDoubledInsideAFence", "```\nx\ny\n```\none\ntwo",
                  "```\nx\ny\n```\none\n\ntwo"},
        BreakCase{"ATildeFenceClosesLikeABacktickOne", "~~~\nx\n```\none\ntwo",
                  "~~~\nx\n```\none\n\ntwo"},
        // The fence rule holds a fence open only over lines shorter than three
        // bytes; a longer line is prose again.
        BreakCase{"ALongerLineInsideAFenceIsProse", "```\nlet x\nlet y", "```\nlet x\n\nlet y"},
        BreakCase{"ListItemsAreNoBlockLines", "- one\n- two", "- one\n\n- two"},
        BreakCase{"QuotesAndRulesKeepSingleFeeds", "> said\nthen\n---\nafter",
                  "> said\nthen\n---\nafter"},
        BreakCase{"ImageLinesKeepSingleFeeds", "Text\n![a](b.png)\n<img src=\"c.png\">\nmore",
                  "Text\n![a](b.png)\n<img src=\"c.png\">\nmore"},
        BreakCase{"AnIndentedMarkIsTrimmedFirst", "   # Title\nText", "   # Title\nText"},
        BreakCase{"ALoneCarriageReturnAtTheEndStays", "one\ntwo\r", "one\n\ntwo\r"},
        BreakCase{"AnEmptyText", "", ""}, BreakCase{"ALoneLineFeed", "\n", "\n"}),
    [](const auto& row) { return row.param.name; });

}  // namespace
}  // namespace tolvane::export_::pdf
