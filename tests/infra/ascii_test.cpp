#include "infra/ascii.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace tolvane {
namespace {

struct CaseBlindPair {
    std::string_view a;
    std::string_view b;
    bool equal;
};

TEST(AsciiEqualIgnoringCase, LowersOnlyAsciiLettersAndComparesWholeTexts) {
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

}  // namespace
}  // namespace tolvane
