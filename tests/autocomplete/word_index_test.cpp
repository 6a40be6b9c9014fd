/*
 * Checks an index built from word and frequency pairs: which words a prefix search offers, in what
 * order and how many, and how repeated words are stored. Each parameterized case searches an index
 * built afresh from one fixed list, so cases share no state, but a change to that list can shift
 * several expectations at once.
 */
#include "autocomplete/word_index.hpp"

#include <gtest/gtest.h>

namespace tolvane::autocomplete {
namespace {

using Words = std::vector<std::string>;

struct SearchCase {
    const char* name;
    const char* prefix;
    // Cuts the list after ranking: 2 under "the" leaves "they" (300) and "their" (80), while the
    // first two in key order would be "their" and "theme".
    std::size_t limit;
    Words expected;
};

class PrefixSearch : public ::testing::TestWithParam<SearchCase> {
protected:
    static WordIndex index() {
        // "there", "theme" and "then" tie at 50. "there" is listed first yet expected last, so
        // input order cannot pass for byte order.
        return WordIndex::build({{"the", 900},
                                 {"there", 50},
                                 {"their", 80},
                                 {"theme", 50},
                                 {"then", 50},
                                 {"they", 300},
                                 {"thaw", 5},
                                 {"run", 7},
                                 {"runner", 2},
                                 {"run", 5},
                                 {"runway", 6},
                                 // Not UTF-8: never offered.
                                 {"run\xff", 100},
                                 {"other", 1}});
    }
};

TEST_P(PrefixSearch, RanksByFrequencyThenByteOrder) {
    const SearchCase& c = GetParam();
    EXPECT_EQ(index().search_prefix(c.prefix, c.limit), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Prefixes, PrefixSearch,
    ::testing::Values(
        // "the" itself is never offered; equal frequencies come out in key order.
        SearchCase{
            "ExcludesThePrefixItself", "the", 10, {"they", "their", "theme", "then", "there"}},
        SearchCase{"Limit", "the", 2, {"they", "their"}}, SearchCase{"LimitZero", "the", 0, {}},
        // The duplicate "run" keeps 5, not 7, so "runway" (6) ranks above it.
        SearchCase{"DuplicateKeepsTheSmallestFrequency", "ru", 10, {"runway", "run", "runner"}},
        SearchCase{"WordsAfterAFullMatch", "run", 10, {"runway", "runner"}},
        SearchCase{"NothingUnder", "zzz", 10, {}},
        SearchCase{"PrefixPastTheLastKey", "thx", 10, {}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(WordIndex, BuildKeepsOneEntryPerWord) {
    // Both "run" pairs collapse into one entry, which with "walk" makes 2.
    EXPECT_EQ(WordIndex::build({{"run", 7}, {"run", 5}, {"walk", 1}}).size(), 2u);
    EXPECT_EQ(WordIndex::build({}).search_prefix("abc", 6), Words{});
}

}  // namespace
}  // namespace tolvane::autocomplete
