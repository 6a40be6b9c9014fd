// The text primitives: full Unicode lower-casing, ASCII word runs, and the
// listed-word test with its multi-word entries.

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "infra/unicode_case.hpp"
#include "promptkit_compiler/words.hpp"

namespace tolvane::promptkit {
namespace {

// Both strings are UTF-8 and may differ in length, since lowering can change the number of
// characters as well as the bytes.
struct LowerCase {
    std::string text;
    std::string lowered;
};

void PrintTo(const LowerCase& c, std::ostream* out) {
    *out << c.text;
}

class FullLowerCasing : public testing::TestWithParam<LowerCase> {};

// Compares the bytes of the whole result, so a letter lowered to an equivalent but differently
// composed form would fail.
TEST_P(FullLowerCasing, MapsEveryCharacter) {
    EXPECT_EQ(lower_case(GetParam().text), GetParam().lowered);
}

// The KELVIN SIGN takes three bytes and lowers to the one-byte ASCII k. A byte that is not valid
// UTF-8 becomes U+FFFD and the text around it is kept. The space after \xff also ends the escape;
// a b directly after it would be read as another hex digit.
INSTANTIATE_TEST_SUITE_P(Cases, FullLowerCasing,
                         testing::Values(LowerCase{"Vast HALL 35MM", "vast hall 35mm"},
                                         LowerCase{"\u212A", "k"},        // KELVIN SIGN
                                         LowerCase{"\u0130", "i\u0307"},  // one to two
                                         LowerCase{"CAF\u00C9", "caf\u00e9"},
                                         LowerCase{"\u0391\u0392\u0393", "\u03b1\u03b2\u03b3"},
                                         LowerCase{"bad \xff byte", "bad \uFFFD byte"},
                                         LowerCase{"", ""}));

struct Split {
    std::string text;
    std::vector<std::string> words;
};

void PrintTo(const Split& c, std::ostream* out) {
    *out << c.text;
}

class SplitWords : public testing::TestWithParam<Split> {};

// Words come out lowered, in text order and with repeats kept.
TEST_P(SplitWords, KeepsAsciiRunsInOrder) {
    EXPECT_EQ(split_words(GetParam().text), GetParam().words);
}

// Lowering must come before splitting: split first, the KELVIN SIGN would cut its word into "a"
// and "ite". Digits count as word characters, while the accented letter does not, so it parts
// "caf" from "2".
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitWords,
    testing::Values(Split{"Ahead, the RED-ribbon's caf\u00e92",
                          {"ahead", "the", "red", "ribbon", "s", "caf", "2"}},
                    Split{"a\u212Aite", {"akite"}},        // the KELVIN SIGN lowers into a letter
                    Split{"\u0130ndigo", {"i", "ndigo"}},  // the combining dot separates
                    Split{"cloak cloak", {"cloak", "cloak"}}, Split{"  --  ", {}}));

// Order matters, because the earliest entry that matches wins. With "gear" ahead of "athletic
// gear", the text "ATHLETIC GEAR" would give "gear".
constexpr std::array LIST = {std::string_view("athletic gear"), std::string_view("gear"),
                             std::string_view("regency")};

struct Listed {
    std::string text;
    // Empty when no entry matches. Otherwise it is compared by its characters, not by where the
    // view points.
    std::optional<std::string_view> entry;
};

void PrintTo(const Listed& c, std::ostream* out) {
    *out << c.text;
}

class FirstListedWord : public testing::TestWithParam<Listed> {};

TEST_P(FirstListedWord, IsTheListsOwnEntryInListOrder) {
    EXPECT_EQ(first_listed_word(GetParam().text, LIST), GetParam().entry);
}

// Punctuation between two words does not part a multi-word entry, but another word does. Only
// whole words match, so "gears" does not count as "gear".
INSTANTIATE_TEST_SUITE_P(
    Cases, FirstListedWord,
    testing::Values(Listed{"REGENCY gear", "gear"},            // list order, not text order
                    Listed{"ATHLETIC GEAR", "athletic gear"},  // the entry, in the list's case
                    Listed{"athletic, gear", "athletic gear"},
                    Listed{"athletic top gear", "gear"},  // not consecutive
                    Listed{"gears", std::nullopt}, Listed{"", std::nullopt}));

}  // namespace
}  // namespace tolvane::promptkit
