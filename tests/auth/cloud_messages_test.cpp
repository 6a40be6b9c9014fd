// The cloud's account messages: request bodies as sent, the lenient answer
// readers with the reader's exact texts, the error-body message and the
// registration answer's two readings.

#include <gtest/gtest.h>

#include <string>

#include "auth/cloud_messages.hpp"
#include "infra/json/codec.hpp"

namespace tolvane::auth {
namespace {

TEST(CloudRequestBodies, AreCompactWithKeysInByteOrder) {
    EXPECT_EQ(json::to_text(LoginBody{"ann@x.io", SecretText("pw")}),
              R"({"email":"ann@x.io","password":"pw"})");
    EXPECT_EQ(json::to_text(SignupBody{false, "ann@x.io", "", SecretText("pw")}),
              R"({"agreements_accepted":false,"email":"ann@x.io","name":"","password":"pw"})");
    EXPECT_EQ(json::to_text(RefreshBody{SecretText("rt")}), R"({"refreshToken":"rt"})");
}

constexpr std::string_view USER = R"("user":{"id":"u1","email":"ann@x.io","name":null})";

std::string token_answer(std::string_view extra) {
    return R"({"accessToken":"at","refreshToken":"rt","expiresIn":3600,"expiresAt":1700003600,)" +
           std::string(USER) + std::string(extra) + "}";
}

struct ReadCase {
    std::string name;
    std::string body;
    std::string expected;  // "ok <purge date or none>" or the reader's error text
};

class AuthAnswerReading : public ::testing::TestWithParam<ReadCase> {};

TEST_P(AuthAnswerReading, ReadsLenientlyOrSaysWhy) {
    auto answer = read_auth_response(GetParam().body);
    std::string got;
    if (answer) {
        const auto& deletion = answer->deletion;
        got = "ok " + (deletion && deletion->purge_after ? *deletion->purge_after : "none");
        EXPECT_EQ(answer->access_token.reveal(), "at");
        EXPECT_EQ(answer->expires_at, 1700003600u);
        EXPECT_EQ(answer->user.email, "ann@x.io");
        EXPECT_EQ(answer->user.name, std::nullopt);
    } else {
        got = answer.error().message;
    }
    EXPECT_EQ(got, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, AuthAnswerReading,
    ::testing::Values(
        ReadCase{"plain", token_answer(""), "ok none"},
        ReadCase{"unknown_keys_skipped", token_answer(R"(,"extra":{"a":[1,null]},"x":null)"),
                 "ok none"},
        ReadCase{"deletion_null", token_answer(R"(,"deletion":null)"), "ok none"},
        ReadCase{"deletion_not_pending_keeps_date",
                 token_answer(R"(,"deletion":{"pending":false,"purgeAfter":"2030-01-01"})"),
                 "ok 2030-01-01"},
        ReadCase{"snake_purge_key_is_not_ours",
                 token_answer(R"(,"deletion":{"pending":true,"purge_after":"2030-01-01"})"),
                 "ok none"},
        ReadCase{"deletion_without_pending",
                 token_answer(R"(,"deletion":{"purgeAfter":"2030-01-01"})"),
                 "missing field `pending`"},
        ReadCase{
            "no_expires_in",
            R"({"accessToken":"at","refreshToken":"rt","expiresAt":1,)" + std::string(USER) + "}",
            "missing field `expiresIn`"},
        ReadCase{"repeated_named_key", token_answer(R"(,"accessToken":"again")"),
                 "duplicate field `accessToken`"},
        ReadCase{"negative_expiry",
                 R"({"accessToken":"at","refreshToken":"rt","expiresIn":3600,"expiresAt":-5,)" +
                     std::string(USER) + "}",
                 "invalid value: integer `-5`, expected u64"},
        ReadCase{"fractional_lifetime",
                 R"({"accessToken":"at","refreshToken":"rt","expiresIn":3600.0,"expiresAt":1,)" +
                     std::string(USER) + "}",
                 "invalid type: floating point `3600.0`, expected u64"},
        ReadCase{"token_not_a_string",
                 R"({"accessToken":7,"refreshToken":"rt","expiresIn":1,"expiresAt":1,)" +
                     std::string(USER) + "}",
                 "invalid type: integer `7`, expected a string"},
        ReadCase{"trailing_text", token_answer("") + " x", "trailing characters"}),
    [](const auto& param_info) { return param_info.param.name; });

TEST(MeAnswerReading, KnowsOnlyItsOwnPurgeKey) {
    auto snake = read_me_response(
        R"({"user":{"id":"u1"},"deletion":{"pending":true,"purge_after":"2030-01-01"}})");
    ASSERT_TRUE(snake.has_value()) << snake.error().display();
    EXPECT_EQ(snake->deletion->purge_after, "2030-01-01");
    auto camel = read_me_response(
        R"({"user":{"id":"u1"},"deletion":{"pending":true,"purgeAfter":"2030-01-01"}})");
    ASSERT_TRUE(camel.has_value()) << camel.error().display();
    EXPECT_EQ(camel->deletion->purge_after, std::nullopt);
    auto no_user = read_me_response(R"({"deletion":null})");
    ASSERT_FALSE(no_user.has_value());
    EXPECT_EQ(no_user.error().message, "missing field `user`");
}

struct ErrorCase {
    std::string name;
    std::string body;
    std::string message;
};

class ErrorBodyMessage : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ErrorBodyMessage, PicksTheUserFacingText) {
    EXPECT_EQ(refusal_message(GetParam().body, "Login failed"), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, ErrorBodyMessage,
    ::testing::Values(
        ErrorCase{"flat_error", R"({"error":"Bad input"})", "Bad input"},
        ErrorCase{"flat_message_wins", R"({"error":"E","message":"M"})", "M"},
        ErrorCase{"nested_message", R"({"error":{"message":"Invalid email or password"}})",
                  "Invalid email or password"},
        ErrorCase{"nested_empty", R"({"error":{}})", "Unknown server error"},
        ErrorCase{"nested_ignores_top_message", R"({"error":{},"message":"M"})",
                  "Unknown server error"},
        ErrorCase{"empty_object", "{}", "Unknown server error"},
        ErrorCase{"empty_message_is_present", R"({"message":""})", ""},
        ErrorCase{"nulls_are_absent", R"({"error":null,"message":null,"code":3})",
                  "Unknown server error"},
        ErrorCase{"html_page", "<html>Bad gateway</html>", "Login failed"},
        ErrorCase{"empty_body", "", "Login failed"},
        ErrorCase{"array", R"(["error","message"])", "Login failed"},
        ErrorCase{"error_number", R"({"error":5})", "Login failed"},
        ErrorCase{"nested_message_number", R"({"error":{"message":5}})", "Login failed"}),
    [](const auto& param_info) { return param_info.param.name; });

struct RegistrationCase {
    std::string name;
    std::string body;
    std::string expected;  // "tokens", "sessionless: <message>" or the error text's start
};

class RegistrationAnswer : public ::testing::TestWithParam<RegistrationCase> {};

TEST_P(RegistrationAnswer, TellsASessionlessCreationFromATokenAnswer) {
    auto answer = read_registration_answer(GetParam().body);
    std::string got;
    if (!answer) {
        got = answer.error();
    } else if (const auto* sessionless = std::get_if<SessionlessRegistration>(&*answer)) {
        got = "sessionless: " + sessionless->message;
    } else {
        got = "tokens";
    }
    EXPECT_TRUE(got.starts_with(GetParam().expected)) << got;
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, RegistrationAnswer,
    ::testing::Values(
        RegistrationCase{"success_only", R"({"success":true})",
                         "sessionless: Registration successful. Please log in."},
        RegistrationCase{"success_with_message", R"({"success":true,"message":"Check mail"})",
                         "sessionless: Check mail"},
        RegistrationCase{"success_with_empty_message", R"({"success":true,"message":""})",
                         "sessionless: "},
        RegistrationCase{"success_message_not_text", R"({"success":true,"message":3})",
                         "sessionless: Registration successful. Please log in."},
        RegistrationCase{"null_access_token_is_a_token_answer",
                         R"({"success":true,"accessToken":null})",
                         "Failed to parse auth response: invalid type: null, expected a string"},
        RegistrationCase{"success_as_text", R"({"success":"true"})",
                         "Failed to parse auth response: missing field `accessToken`"},
        RegistrationCase{"success_false", R"({"success":false})",
                         "Failed to parse auth response: "},
        RegistrationCase{"token_answer", token_answer(R"(,"success":true)"), "tokens"},
        RegistrationCase{"not_json", "<html>", "Failed to parse response: "}),
    [](const auto& param_info) { return param_info.param.name; });

}  // namespace
}  // namespace tolvane::auth
