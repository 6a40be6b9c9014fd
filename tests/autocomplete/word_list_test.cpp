/*
 * Checks how tab-separated lines of a word and a frequency become entries, first line by line,
 * then over a whole stream. A rejected line gives nullopt by itself, and in a stream it is
 * skipped.
 */
#include "autocomplete/word_list.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace tolvane::autocomplete {
namespace {

struct LineCase {
    const char* line;
    std::optional<WordEntry> entry;
};

class WordLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(WordLine, KeepsOnlyLetterWordsWithAnUnsignedFrequency) {
    EXPECT_EQ(parse_word_line(GetParam().line), GetParam().entry) << GetParam().line;
}

// Trimming takes in Unicode spaces such as U+00A0 and U+3000, and a single plus sign is allowed.
// 18446744073709551615 is the largest unsigned 64-bit value; one more must be rejected, not wrap
// to 0.
INSTANTIATE_TEST_SUITE_P(
    Lines, WordLine,
    ::testing::Values(LineCase{"Hello\t12", WordEntry{"hello", 12}},
                      LineCase{" Word \t +7 ", WordEntry{"word", 7}},
                      LineCase{"\u00a0max\t18446744073709551615\u3000",
                               WordEntry{"max", 18446744073709551615u}},
                      // The KELVIN SIGN lower-cases to an ASCII "k".
                      LineCase{"\u212aing\t4", WordEntry{"king", 4}},
                      LineCase{"it\t999", std::nullopt}, LineCase{"don't\t5", std::nullopt},
                      LineCase{"na\u00efve\t3", std::nullopt}, LineCase{"word", std::nullopt},
                      LineCase{"word\tmany", std::nullopt}, LineCase{"word\t-1", std::nullopt},
                      LineCase{"word\t+", std::nullopt}, LineCase{"word\t++1", std::nullopt},
                      LineCase{"word\t", std::nullopt},
                      LineCase{"word\t18446744073709551616", std::nullopt},
                      LineCase{"word\t1 2", std::nullopt}, LineCase{"co2\t1", std::nullopt},
                      // Only the first TAB splits: the rest is all frequency.
                      LineCase{"word\t3\t4", std::nullopt}));

TEST(WordList, ReadsCrlfLinesAndStopsAtTheFirstLineThatIsNotUtf8) {
    // The carriage return must not spoil the 3. "it" gives no entry, yet reading goes on to
    // "beta"; the \xff byte then ends it, so the well-formed "gamma" is left out while earlier
    // entries stay.
    std::istringstream in("alpha\t3\r\nit\t9\nbeta\t2\ngam\xff\t1\ngamma\t1\n");
    EXPECT_EQ(read_word_list(in), (std::vector<WordEntry>{{"alpha", 3}, {"beta", 2}}));
}

}  // namespace
}  // namespace tolvane::autocomplete
