// The token pair's JSON form (compact, table order, five required keys, the
// array form) with the reader's exact texts, and the guarantee that a token
// cannot be handed to a formatter or a log field.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>

#include "auth/auth_tokens.hpp"
#include "infra/json/codec.hpp"
#include "infra/log.hpp"

namespace tolvane::auth {
namespace {

// A token must not reach a log line: no formatter, no log field, no
// conversion to text other than `reveal()`.
static_assert(!fmt::is_formattable<SecretText>::value);
static_assert(!std::is_constructible_v<log::Field, std::string_view, SecretText>);
static_assert(!std::is_convertible_v<SecretText, std::string_view>);
static_assert(!std::is_convertible_v<std::string, SecretText>);

constexpr std::string_view WRITTEN =
    R"({"id":"u1","access_token":"at","access_token_expiry":1766102400,"refresh_token":"rt","refresh_token_expiry":1768694400})";

TEST(AuthTokens, WritesCompactInTableOrder) {
    AuthTokens tokens{"u1", SecretText("at"), 1766102400, SecretText("rt"), 1768694400};
    EXPECT_EQ(json::to_text(tokens), WRITTEN);
}

struct Case {
    std::string name;
    std::string text;
    std::string expected;  // the text written back, or "error: " and the reader's text
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name << " " << c.text;
}

class AuthTokensRead : public testing::TestWithParam<Case> {};

TEST_P(AuthTokensRead, GivesTheRecordOrTheReadersText) {
    const Case& c = GetParam();
    auto tokens = json::from_text<AuthTokens>(c.text);
    EXPECT_EQ(tokens ? json::to_text(*tokens) : "error: " + tokens.error().display(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, AuthTokensRead,
    testing::Values(
        Case{
            "AnyKeyOrderAndExtraKey",
            R"({"refresh_token_expiry":1768694400,"refresh_token":"rt","scope":"all","access_token_expiry":1766102400,"access_token":"at","id":"u1"})",
            std::string(WRITTEN)},
        Case{"ArrayOfFive", R"(["u1","at",1766102400,"rt",1768694400])", std::string(WRITTEN)},
        Case{"ArrayOfFour", R"(["u1","at",1766102400,"rt"])",
             "error: invalid length 4, expected struct AuthTokens with 5 elements at line 1 "
             "column 27"},
        Case{"ArrayOfSix", R"(["u1","at",1766102400,"rt",1768694400,0])",
             "error: trailing characters at line 1 column 39"},
        Case{
            "IdTwice",
            R"({"id":"u1","id":"u2","access_token":"at","access_token_expiry":1,"refresh_token":"rt","refresh_token_expiry":2})",
            "error: duplicate field `id` at line 1 column 15"},
        Case{"WithoutRefreshExpiry",
             R"({"id":"u1","access_token":"at","access_token_expiry":1,"refresh_token":"rt"})",
             "error: missing field `refresh_token_expiry` at line 1 column 76"},
        Case{
            "FractionalExpiry",
            R"({"id":"u1","access_token":"at","access_token_expiry":1.5,"refresh_token":"rt","refresh_token_expiry":2})",
            "error: invalid type: floating point `1.5`, expected i64 at line 1 column 56"},
        Case{
            "ExpiryBeyondSigned64",
            R"({"id":"u1","access_token":"at","access_token_expiry":9223372036854775808,"refresh_token":"rt","refresh_token_expiry":2})",
            "error: invalid value: integer `9223372036854775808`, expected i64 at line 1 column "
            "72"},
        Case{
            "TokenNotText",
            R"({"id":"u1","access_token":5,"access_token_expiry":1,"refresh_token":"rt","refresh_token_expiry":2})",
            "error: invalid type: integer `5`, expected a string at line 1 column 27"},
        Case{"NotAnObject", "true",
             "error: invalid type: boolean `true`, expected struct AuthTokens at line 1 column 4"}),
    [](const testing::TestParamInfo<Case>& param) { return param.param.name; });

}  // namespace
}  // namespace tolvane::auth
