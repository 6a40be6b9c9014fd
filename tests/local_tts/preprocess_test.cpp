// Text prepared for the zarozav engine: each rule of preprocess_text, the
// order in which the rules meet, and the English words of small numbers.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "local_tts/preprocess.hpp"

namespace tolvane::local_tts {
namespace {

struct TextCase {
    const char* name;
    std::string text;
    std::string prepared;

    friend void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }
};

class Preprocess : public ::testing::TestWithParam<TextCase> {};

TEST_P(Preprocess, PreparesTheText) {
    EXPECT_EQ(preprocess_text(GetParam().text), GetParam().prepared);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, Preprocess,
    ::testing::Values(
        TextCase{"every_rule_at_once", "**Dr.** Smith paid $5, approx. 3 dollars [12].",
                 "Doctor Smith paid $5, approximately three dollars ."},
        TextCase{"emphasis_markers", "__bold__ and **strong**", "bold and strong"},
        TextCase{"emphasis_pairs_left_to_right", "a***b", "a*b"},
        TextCase{"underscores_joined_by_removed_stars", "x_**_y", "xy"},
        TextCase{"curly_quotes_straightened", "\u2018It\u2019s\u2019 \u201Cfine\u201D",
                 "'It's' \"fine\""},
        TextCase{"citation_groups_dropped", "a [1] b [1, 2] c [ 12,3 ] d [ ] e", "a b c d e"},
        TextCase{"brackets_that_are_not_citations_stay", "x [] [a] [1-2] [", "x [] [a] [1-2] ["},
        TextCase{"first_closing_bracket_decides", "[a[1]]", "[a]"},
        TextCase{"citation_freed_by_emphasis_removal", "see[**1**]", "see"},
        TextCase{"whitespace_runs_collapsed", "  In 1999   we\tmet\n",
                 "In one thousand nine hundred ninety-nine we met"},
        TextCase{"unicode_whitespace_collapsed", "a\u00A0\u3000b\u0085c\u2029d", "a b c d"},
        TextCase{"every_abbreviation", "Mr. Mrs. Ms. Dr. Prof. Jr. Sr. St. vs. etc. approx.",
                 "Mister Missus Miss Doctor Professor Junior Senior Saint versus etcetera "
                 "approximately"},
        TextCase{"abbreviation_without_word_boundary", "Mr.Smith met Mrs. Jones, etc.",
                 "MisterSmith met Missus Jones, etcetera"},
        TextCase{"abbreviations_match_case", "mr. DR. Vs.", "mr. DR. Vs."},
        TextCase{"largest_spelled_number", "9999 10000",
                 "nine thousand nine hundred ninety-nine 10000"},
        TextCase{"zero_and_leading_zeros", "0 0042 00000000000000000000000007",
                 "zero forty-two seven"},
        TextCase{"plus_sign_accepted", "+5 +", "five +"},
        TextCase{"number_before_a_suffix", "5, 2024. 10am",
                 "five, two thousand twenty-four. tenam"},
        TextCase{"numbers_left_as_digits", "$5 -5 3.5 1,000 12345 a1b 99999999999999999999x",
                 "$5 -5 3.5 1,000 12345 a1b 99999999999999999999x"},
        TextCase{"empty", "", ""}, TextCase{"whitespace_only", " \t\n\u3000 ", ""}),
    [](const auto& test) { return std::string(test.param.name); });

struct WordsCase {
    std::uint32_t n;
    const char* words;
};

TEST(NumberToWords, SpellsEveryRange) {
    const WordsCase cases[] = {
        {0, "zero"},
        {7, "seven"},
        {15, "fifteen"},
        {19, "nineteen"},
        {20, "twenty"},
        {21, "twenty-one"},
        {40, "forty"},
        {99, "ninety-nine"},
        {100, "one hundred"},
        {101, "one hundred one"},
        {110, "one hundred ten"},
        {342, "three hundred forty-two"},
        {1000, "one thousand"},
        {1005, "one thousand five"},
        {1010, "one thousand ten"},
        {2000, "two thousand"},
        {2024, "two thousand twenty-four"},
        {9999, "nine thousand nine hundred ninety-nine"},
    };
    for (const auto& [n, words] : cases) EXPECT_EQ(number_to_words(n), words) << n;
}

}  // namespace
}  // namespace tolvane::local_tts
