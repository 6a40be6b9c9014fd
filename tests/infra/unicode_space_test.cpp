#include "infra/unicode_space.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tolvane {
namespace {

struct TrimCase {
    const char* name;
    std::string text;
    SpaceSet set;
    std::string trimmed;
};

class TrimUnicodeSpace : public testing::TestWithParam<TrimCase> {};

TEST_P(TrimUnicodeSpace, RemovesTheSetsCharactersAtEitherEndOnly) {
    EXPECT_EQ(trim_unicode_space(GetParam().text, GetParam().set), GetParam().trimmed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TrimUnicodeSpace,
    testing::Values(
        TrimCase{"ascii", " \t\n a b \r\f", SpaceSet::WhiteSpace, "a b"},
        // U+00A0, U+3000 and U+2029 around a word; U+2009 inside it stays.
        TrimCase{"wide_spaces", "\xC2\xA0\xE3\x80\x80x\xE2\x80\x89y\xE2\x80\xA9",
                 SpaceSet::WhiteSpace, "x\xE2\x80\x89y"},
        TrimCase{"next_line_is_white_space", "\xC2\x85z\xC2\x85", SpaceSet::WhiteSpace, "z"},
        TrimCase{"next_line_is_not_trimmable", "\xC2\x85z", SpaceSet::Trimmable, "\xC2\x85z"},
        TrimCase{"byte_order_mark_is_trimmable", "\xEF\xBB\xBFz ", SpaceSet::Trimmable, "z"},
        TrimCase{"byte_order_mark_is_not_white_space", "\xEF\xBB\xBFz", SpaceSet::WhiteSpace,
                 "\xEF\xBB\xBFz"},
        // A character whose last bytes look like nothing in the table stays whole.
        TrimCase{"multibyte_text_at_the_end", " \xC3\xA9", SpaceSet::WhiteSpace, "\xC3\xA9"},
        TrimCase{"bytes_that_are_not_utf8", " \xFF ", SpaceSet::WhiteSpace, "\xFF"},
        // Spaces of both kinds in turn at the end, and wide spaces after a
        // character that is not one.
        TrimCase{"mixed_spaces_at_the_end", "a \xC2\xA0\t\xE3\x80\x80 ", SpaceSet::WhiteSpace, "a"},
        TrimCase{"wide_space_after_wide_letter", "\xC3\xA9\xE2\x80\x8A\xC2\xA0",
                 SpaceSet::WhiteSpace, "\xC3\xA9"},
        // A lead byte with nothing after it, then a space that is whole.
        TrimCase{"broken_lead_before_a_space", "x\xE2\xC2\xA0", SpaceSet::WhiteSpace, "x\xE2"},
        TrimCase{"cut_space_at_the_end", "x\xE3\x80", SpaceSet::WhiteSpace, "x\xE3\x80"},
        TrimCase{"only_spaces", " \xC2\xA0 ", SpaceSet::WhiteSpace, ""},
        TrimCase{"empty", "", SpaceSet::WhiteSpace, ""}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

struct BlankCase {
    std::string text;
    std::string trimmed;
};

class TrimWhiteSpace : public testing::TestWithParam<BlankCase> {};

TEST_P(TrimWhiteSpace, RemovesUnicodeWhiteSpaceAtBothEndsAndSaysWhenNothingIsLeft) {
    EXPECT_EQ(trim_unicode_space(GetParam().text), GetParam().trimmed);
    EXPECT_EQ(is_blank(GetParam().text), GetParam().trimmed.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TrimWhiteSpace,
    testing::Values(BlankCase{"", ""}, BlankCase{" \t\n\r\v\f", ""}, BlankCase{" a b ", "a b"},
                    // no-break space, ideographic space, next line, line separator
                    BlankCase{"\u00a0\u3000word\u0085\u2028", "word"},
                    // U+200B ZERO WIDTH SPACE is not white space
                    BlankCase{"\u200bword", "\u200bword"},
                    // a stray continuation byte and a cut sequence stay text
                    BlankCase{" \x80 ", "\x80"}, BlankCase{"a \xe3\x80", "a \xe3\x80"},
                    BlankCase{"\xc3\xa9 ", "\xc3\xa9"}));

}  // namespace
}  // namespace tolvane
