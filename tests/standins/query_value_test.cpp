// What a route reads of a request's query.

#include <gtest/gtest.h>

#include "shared/exchange.hpp"

namespace tolvane::standins {
namespace {

struct QueryCase {
    std::string query;
    std::string name;
    // Absent and empty differ: nullopt means that no parameter has the name, "" that it is there
    // without a value.
    std::optional<std::string> value;
};

class QueryValues : public ::testing::TestWithParam<QueryCase> {};

TEST_P(QueryValues, FirstParameterOfTheNameIsDecodedAsAFormValue) {
    StandinRequest request{.query = GetParam().query};
    EXPECT_EQ(request.query_value(GetParam().name), GetParam().value);
}

// Names are decoded before they are compared, so "na%6De" matches "name", and they must match
// whole, so "typed" is not "type". A plus sign becomes a space. Escapes that are not two
// hexadecimal digits stay as written: "%zz%4" comes back unchanged.
INSTANTIATE_TEST_SUITE_P(
    Table, QueryValues,
    ::testing::Values(QueryCase{"filename=a.png&type=input", "type", "input"},
                      QueryCase{"filename=a%20(1).png", "filename", "a (1).png"},
                      QueryCase{"filename=a+b.png", "filename", "a b.png"},
                      QueryCase{"dir=workflows%2Ftolvane", "dir", "workflows/tolvane"},
                      QueryCase{"type=a&type=b", "type", "a"}, QueryCase{"recurse", "recurse", ""},
                      QueryCase{"clientId=", "clientId", ""},
                      QueryCase{"typed=x", "type", std::nullopt},
                      QueryCase{"", "type", std::nullopt}, QueryCase{"bad=%zz%4", "bad", "%zz%4"},
                      QueryCase{"na%6De=v", "name", "v"}));

}  // namespace
}  // namespace tolvane::standins
