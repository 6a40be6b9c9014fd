/*
 * Runs small tables of texts through the ASCII helpers for comparing, prefix matching, trimming
 * and hex digits, with most weight on bytes that lie just outside the letters or blanks they may
 * touch.
 */
#include "infra/ascii.hpp"

#include <gtest/gtest.h>

#include <string_view>
#include <utility>

namespace tolvane {
namespace {

struct CaseBlindPair {
    std::string_view a;
    std::string_view b;
    bool equal;
};

TEST(AsciiEqualIgnoringCase, LowersOnlyAsciiLettersAndComparesWholeTexts) {
    // The unequal pairs are chosen to differ by 0x20, the distance between 'A' (0x41) and 'a'
    // (0x61): '@' and '`' are 0x40 and 0x60, and the second bytes of "É" and "é" are 0x89 and
    // 0xa9. Setting that bit without a range check would call them equal.
    const CaseBlindPair cases[] = {
        {"charset", "CharSet", true},
        {"UTF-8", "utf-8", true},
        {"", "", true},
        {"utf8", "utf-8", false},
        {"hyprland", "hyprlands", false},
        // Unicode letters keep their case: "É" is not "é".
        {"\xc3\x89t\xc3\xa9", "\xc3\xa9t\xc3\xa9", false},
        // '@' and '`' sit beside A-Z and a-z and are not letters.
        {"@", "`", false},
        {"[", "{", false},
    };
    for (const CaseBlindPair& c : cases) {
        EXPECT_EQ(ascii_equal_ignoring_case(c.a, c.b), c.equal) << c.a << " / " << c.b;
    }
}

struct PrefixCase {
    std::string_view text;
    std::string_view prefix;
    bool starts;
};

TEST(AsciiStartsWithIgnoringCase, LowersOnlyAsciiLettersAndNeedsTheWholePrefix) {
    // A text shorter than the prefix must fail even when all of it matches, as "bytes" does
    // against "bytes="; an empty prefix fits any text, the empty one included.
    const PrefixCase cases[] = {
        {"Bytes=0-1", "bytes=", true},
        {"HTTPS://host", "https://", true},
        {"bytes", "bytes=", false},
        {"", "", true},
        {"x", "", true},
        {"\xc3\x89t\xc3\xa9", "\xc3\xa9", false},
        {"@x", "`", false},
    };
    for (const PrefixCase& c : cases) {
        EXPECT_EQ(ascii_starts_with_ignoring_case(c.text, c.prefix), c.starts)
            << c.text << " / " << c.prefix;
    }
}

TEST(TrimSpacesAndTabs, TakesOnlySpacesAndTabsFromEitherEnd) {
    // Blanks between other characters stay, and a text of blanks alone shrinks to an empty one.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {" \tcharset=utf-8\t ", "charset=utf-8"},
        {"a b", "a b"},
        {" \t ", ""},
        {"", ""},
        // Line ends and other white space are no blanks here.
        {"\r\nx\n", "\r\nx\n"},
    };
    for (const auto& [text, trimmed] : cases)
        EXPECT_EQ(trim_spaces_and_tabs(text), trimmed) << text;
}

TEST(HexDigit, WritesEachValueInTheAskedCase) {
    constexpr std::string_view LOWER = "0123456789abcdef";
    constexpr std::string_view UPPER = "0123456789ABCDEF";
    // The value indexes the expected digits directly, so 10 must give 'a' or 'A' by the case asked
    // for.
    for (unsigned value = 0; value < 16; ++value) {
        EXPECT_EQ(hex_digit(value, HexCase::Lower), LOWER[value]) << value;
        EXPECT_EQ(hex_digit(value, HexCase::Upper), UPPER[value]) << value;
    }
}

}  // namespace
}  // namespace tolvane
