/*
 * Runs count_words over a table of short texts and compares each result with the expected number
 * of words. The rows cover ASCII blanks, wider Unicode spaces, invisible characters that join
 * their neighbours, and a byte that is not valid UTF-8.
 */
#include "project/word_count.hpp"

#include <gtest/gtest.h>

namespace tolvane::project::files {
namespace {

// The name ends up in the test's name, so it may hold only letters, digits and underscores and
// must not repeat.
struct WordCase {
    const char* name;
    const char* text;
    std::int64_t words;
};

class WordCount : public ::testing::TestWithParam<WordCase> {};

TEST_P(WordCount, CountsRunsBetweenWhiteSpace) {
    EXPECT_EQ(count_words(GetParam().text), GetParam().words) << GetParam().name;
}

// In the last row the space after \xFF also ends the hex escape, which would otherwise take in the
// b.
INSTANTIATE_TEST_SUITE_P(
    Cases, WordCount,
    ::testing::Values(WordCase{"empty", "", 0}, WordCase{"blank", " \t\r\n\v\f ", 0},
                      WordCase{"heading_syntax_counts", "## Act one", 3},
                      WordCase{"surrounding_space", "\n  word \n", 1},
                      WordCase{"no_break_space", "a\u00A0b", 2},
                      WordCase{"next_line", "a\u0085b", 2},
                      WordCase{"ideographic_and_paragraph_separators", "a\u3000b\u2029c", 3},
                      WordCase{"en_quad_to_hair_space", "a\u2000b\u200Ac", 3},
                      WordCase{"narrow_and_math_spaces", "a\u202Fb\u205Fc\u1680d", 4},
                      // Not White_Space: zero-width space, byte-order mark, vowel separator.
                      WordCase{"zero_width_space_joins", "a\u200Bb", 1},
                      WordCase{"byte_order_mark_joins", "a\uFEFFb", 1},
                      WordCase{"mongolian_vowel_separator_joins", "a\u180Eb", 1},
                      WordCase{"accented_words", "Ça va très bien", 4},
                      WordCase{"invalid_bytes_are_word_characters", "a\xFF b", 2}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace tolvane::project::files
