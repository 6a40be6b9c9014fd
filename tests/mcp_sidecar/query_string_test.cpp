/*
 * Checks how request targets are built for the bridge: values are percent-encoded byte by byte,
 * and a query joins them to a path.
 */
#include <gtest/gtest.h>

#include "programs/tolvane-mcp/query_string.hpp"

namespace tolvane::mcp {
namespace {

struct EncodeCase {
    const char* value;
    const char* encoded;
};

class EncodeQueryValue : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeQueryValue, KeepsUnreservedBytesAndEncodesTheRest) {
    EXPECT_EQ(encode_query_value(GetParam().value), GetParam().encoded);
}

// Encoding works on UTF-8 bytes, so "é" becomes two escapes, and a blank becomes %20 rather than a
// plus sign.
INSTANTIATE_TEST_SUITE_P(Table, EncodeQueryValue,
                         ::testing::Values(EncodeCase{"Aa0-._~", "Aa0-._~"},
                                           EncodeCase{"a b&c=d", "a%20b%26c%3Dd"},
                                           EncodeCase{"a/b", "a%2Fb"}, EncodeCase{"é", "%C3%A9"},
                                           EncodeCase{"+%?#", "%2B%25%3F%23"}, EncodeCase{"", ""}));

TEST(QueryString, FirstKeyAfterQuestionMarkFlagsOnlyWhenTrue) {
    QueryString query("/v1/files");
    // The false flag leaves no trace, while an empty value still writes "file_path=".
    query.add("project_id", "p 1").flag("skipped", false).add("file_path", "").flag("on", true);
    EXPECT_EQ(query.target(), "/v1/files?project_id=p%201&file_path=&on=true");
}

}  // namespace
}  // namespace tolvane::mcp
