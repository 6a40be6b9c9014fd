/*
 * Runs a table of texts through parse_writing_style and compares the style each one gives. A text
 * must match a known name as a whole, with ASCII case ignored, and whatever matches none falls
 * back to Creative, so the parser has no failure result to check.
 */
#include "local_llm/writing_style.hpp"

#include <gtest/gtest.h>

namespace tolvane::local_llm {
namespace {

// One row of the table: the text as given and the style it must parse to.
struct StyleCase {
    const char* text;
    WritingStyle style;
};

class ParseWritingStyle : public ::testing::TestWithParam<StyleCase> {};

// The text is streamed into the failure message, since the compared styles alone would not tell
// which row failed.
TEST_P(ParseWritingStyle, MatchesTheWholeTextIgnoringAsciiCase) {
    EXPECT_EQ(parse_writing_style(GetParam().text), GetParam().style) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ParseWritingStyle,
    ::testing::Values(
        StyleCase{"formal", WritingStyle::Formal}, StyleCase{"Formal", WritingStyle::Formal},
        StyleCase{"CASUAL", WritingStyle::Casual}, StyleCase{"TechNical", WritingStyle::Technical},
        StyleCase{"image", WritingStyle::ImagePrompt},
        StyleCase{"ImagePrompt", WritingStyle::ImagePrompt},
        StyleCase{"image-prompt", WritingStyle::ImagePrompt},
        StyleCase{"IMAGE PROMPT", WritingStyle::ImagePrompt},
        // Anything else is the creative default.
        StyleCase{"image_prompt", WritingStyle::Creative},
        StyleCase{" formal", WritingStyle::Creative}, StyleCase{"formal\n", WritingStyle::Creative},
        StyleCase{"form", WritingStyle::Creative}, StyleCase{"creative", WritingStyle::Creative},
        StyleCase{"fiction", WritingStyle::Creative}, StyleCase{"", WritingStyle::Creative},
        // Case folding is ASCII only: a dotted capital I is no "i".
        StyleCase{"\xc4\xb0mage", WritingStyle::Creative}));

}  // namespace
}  // namespace tolvane::local_llm
