// Percent escapes decoded to their bytes, malformed ones kept, and the plus
// sign as each caller reads it.
#include "infra/percent_decode.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tolvane {
namespace {

struct DecodeCase {
    std::string text;
    PlusSign plus;
    std::string decoded;
};

TEST(PercentDecode, DecodesEscapesAndKeepsMalformedOnes) {
    const DecodeCase cases[] = {
        {"a%20b", PlusSign::Kept, "a b"},    {"%2Fx", PlusSign::Kept, "/x"},
        {"%zz", PlusSign::Kept, "%zz"},      {"100%", PlusSign::Kept, "100%"},
        {"%4", PlusSign::Kept, "%4"},        {"%c3%a9", PlusSign::Kept, "\xc3\xa9"},
        {"%ff", PlusSign::Kept, "\xff"},     {"a+b", PlusSign::Kept, "a+b"},
        {"a+b%2B", PlusSign::Space, "a b+"}, {"+%+", PlusSign::Space, " % "},
    };
    for (const DecodeCase& c : cases)
        EXPECT_EQ(percent_decode(c.text, c.plus), c.decoded) << c.text;
}

}  // namespace
}  // namespace tolvane
