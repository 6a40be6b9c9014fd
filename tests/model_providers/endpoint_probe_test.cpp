// The endpoint test against a loopback server: where it asks, what it sends,
// and the sentence for each way an endpoint can answer or fail.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

#include "model_providers/endpoint_client.hpp"
#include "model_providers/endpoint_probe.hpp"
#include "support/loopback_http_server.hpp"

namespace tolvane::model_providers {
namespace {

using namespace std::chrono_literals;
using testing::LoopbackHttpServer;
using testing::LoopbackReply;
using testing::LoopbackRequest;

constexpr std::string_view GOOD_LISTING =
    R"({"object":"list","data":[{"id":"writer:8b"},{"id":7},{"name":"x"},"plain",)"
    R"({"id":"coder:3b"},{"id":"writer:8b"}]})";

LoopbackReply json_reply(std::string body, int status = 200) {
    return {.status = status,
            .headers = {{"Content-Type", "application/json"}},
            .body = std::move(body)};
}

TEST(EndpointProbe, ListsTheStringIdsInTheirOrderFromTheV1Models) {
    LoopbackHttpServer server(
        [](const LoopbackRequest&) { return json_reply(std::string(GOOD_LISTING)); });
    const auto ids = list_endpoint_models(server.url("/"), std::nullopt);
    ASSERT_TRUE(ids.has_value()) << ids.error();
    EXPECT_EQ(*ids, (std::vector<std::string>{"writer:8b", "coder:3b", "writer:8b"}));
    ASSERT_EQ(server.requests().size(), 1U);
    EXPECT_EQ(server.requests()[0].method, "GET");
    EXPECT_EQ(server.requests()[0].target, "/v1/models");
    EXPECT_EQ(server.requests()[0].header("Authorization"), std::nullopt);
}

struct PathCase {
    std::string_view name;
    std::string typed_path;
    std::string probed;
};

class ProbedPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(ProbedPath, IsTheNormalisedAddressFollowedByModels) {
    LoopbackHttpServer server(
        [](const LoopbackRequest&) { return json_reply(R"({"data":[{"id":"m"}]})"); });
    ASSERT_TRUE(list_endpoint_models(server.url(GetParam().typed_path), "").has_value());
    ASSERT_EQ(server.requests().size(), 1U);
    EXPECT_EQ(server.requests()[0].target, GetParam().probed);
    EXPECT_EQ(server.requests()[0].header("Authorization"), std::nullopt) << "an empty key is none";
}

INSTANTIATE_TEST_SUITE_P(Table, ProbedPath,
                         ::testing::Values(PathCase{"no_path", "", "/v1/models"},
                                           PathCase{"v1_with_slash", "/v1/", "/v1/models"},
                                           PathCase{"api", "/api", "/api/models"}),
                         [](const auto& tested) { return std::string(tested.param.name); });

// Trailing blanks cannot be seen on the wire (servers strip them from header
// values); the header table below shows they are kept.
TEST(EndpointProbe, SendsTheKeyAsABearerTokenUntrimmed) {
    LoopbackHttpServer server(
        [](const LoopbackRequest&) { return json_reply(R"({"data":[{"id":"m"}]})"); });
    ASSERT_TRUE(list_endpoint_models(server.url("/v1"), " sk-1").has_value());
    EXPECT_EQ(server.requests().at(0).header("Authorization"), "Bearer  sk-1");
}

struct AnswerCase {
    std::string_view name;
    LoopbackReply reply;
    std::string error;
};

class EndpointAnswer : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(EndpointAnswer, FailsWithItsSentence) {
    LoopbackHttpServer server([](const LoopbackRequest&) { return GetParam().reply; });
    EXPECT_EQ(list_endpoint_models(server.url("/v1"), "sk-1").error(), GetParam().error);
    EXPECT_EQ(server.requests().size(), 1U) << "no retry";
}

const std::string LONG_BODY = "  " + std::string(299, 'e') + "é" + std::string(700, 'f') + "\n";

INSTANTIATE_TEST_SUITE_P(
    Table, EndpointAnswer,
    ::testing::Values(
        AnswerCase{"unauthorized", json_reply(R"({"error":"bad key"})", 401),
                   "The model endpoint rejected the API key."},
        AnswerCase{"forbidden", json_reply("", 403), "The model endpoint rejected the API key."},
        AnswerCase{"not_found_empty_body", json_reply("", 404),
                   "Model or endpoint not found (404) — check the model name and URL. "},
        AnswerCase{"not_found_with_body", json_reply("  no such route \n", 404),
                   "Model or endpoint not found (404) — check the model name and URL. no such "
                   "route"},
        AnswerCase{"server_error_long_body", json_reply(LONG_BODY, 500),
                   "Model endpoint error 500: " + std::string(299, 'e') + "é…"},
        AnswerCase{
            "redirect_not_followed",
            LoopbackReply{.status = 301, .headers = {{"Location", "/elsewhere"}}, .body = "moved"},
            "Model endpoint error 301: moved"},
        AnswerCase{"empty_data", json_reply(R"({"data":[]})"),
                   "Reached the endpoint, but it returned no models (is this an "
                   "OpenAI-compatible server?)."},
        AnswerCase{"no_data", json_reply(R"({"object":"list"})"),
                   "Reached the endpoint, but it returned no models (is this an "
                   "OpenAI-compatible server?)."},
        AnswerCase{"data_not_an_array", json_reply(R"({"data":{"id":"m"}})"),
                   "Reached the endpoint, but it returned no models (is this an "
                   "OpenAI-compatible server?)."},
        AnswerCase{"html_page", LoopbackReply{.body = "<html>hello</html>"},
                   "Endpoint did not return JSON (is it OpenAI-compatible?): expected value at "
                   "line 1 column 1"}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST(EndpointProbe, AClosedPortCannotBeReached) {
    const std::string url =
        "http://127.0.0.1:" + std::to_string(LoopbackHttpServer::unused_port()) + "/v1";
    EXPECT_THAT(list_endpoint_models(url, std::nullopt).error(),
                ::testing::StartsWith("Cannot reach the model endpoint: "));
}

TEST(EndpointProbe, AnEndpointThatDoesNotAnswerInTimeTimesOut) {
    LoopbackHttpServer server([](const LoopbackRequest&) {
        return LoopbackReply{.body = R"({"data":[{"id":"m"}]})", .stall = 5s};
    });
    EXPECT_EQ(list_endpoint_models(server.url("/v1"), std::nullopt, {.exchange = 200ms}).error(),
              "The model endpoint timed out.");
}

TEST(EndpointProbe, ABadAddressIsRefusedBeforeAnyRequest) {
    EXPECT_EQ(list_endpoint_models("   ", std::nullopt).error(), "Endpoint URL is required.");
    EXPECT_EQ(list_endpoint_models("http://me:pw@127.0.0.1:1/v1", std::nullopt).error(),
              "Credentials in the server address are not supported");
}

// 192.0.2.0/24 is reserved for documentation: nothing answers there, and the
// refusal must come before any attempt to connect.
TEST(EndpointProbe, NeverSendsAKeyInTheClearToAnotherMachine) {
    EXPECT_EQ(list_endpoint_models("http://192.0.2.1:8000", "sk-1").error(),
              KEY_OVER_PLAIN_HTTP_REFUSED);
}

struct HeaderCase {
    std::string_view name;
    std::string base_url;
    std::optional<std::string> api_key;
    bool allowed;
    // The header's value, or the refusal when it has none and must fail.
    std::optional<std::string> header;
    bool refused;
};

class AuthorizationHeader : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(AuthorizationHeader, CarriesTheKeyOnlyWhereItIsSafeOrAllowed) {
    chat::ModelProvider provider{.base_url = GetParam().base_url, .api_key = GetParam().api_key};
    provider.allow_api_key_over_plain_http = GetParam().allowed;
    const auto header = authorization_header(provider);
    if (GetParam().refused) {
        EXPECT_EQ(header.error(), KEY_OVER_PLAIN_HTTP_REFUSED);
        return;
    }
    ASSERT_TRUE(header.has_value()) << header.error();
    if (!GetParam().header) {
        EXPECT_EQ(*header, std::nullopt);
        return;
    }
    ASSERT_TRUE(header->has_value());
    EXPECT_EQ((*header)->name, "Authorization");
    EXPECT_EQ((*header)->value, *GetParam().header);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AuthorizationHeader,
    ::testing::Values(HeaderCase{"https_elsewhere", "https://api.example.com/v1", " k ", false,
                                 "Bearer  k ", false},
                      HeaderCase{"plain_http_loopback", "http://127.0.0.1:8000/v1", "k", false,
                                 "Bearer k", false},
                      HeaderCase{"plain_http_elsewhere", "http://gpu-box:8000/v1", "k", false,
                                 std::nullopt, true},
                      HeaderCase{"plain_http_elsewhere_allowed", "http://gpu-box:8000/v1", "k",
                                 true, "Bearer k", false},
                      HeaderCase{"no_key_elsewhere", "http://gpu-box:8000/v1", std::nullopt, false,
                                 std::nullopt, false},
                      HeaderCase{"empty_key_elsewhere", "http://gpu-box:8000/v1", "", false,
                                 std::nullopt, false}),
    [](const auto& tested) { return std::string(tested.param.name); });

struct ErrorCase {
    std::string_view name;
    http::HttpErrorKind kind;
    std::string error;
};

class RequestError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(RequestError, ReadsAsTheSentenceOfItsKind) {
    EXPECT_EQ(describe_request_error({GetParam().kind, "curl said so"}), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RequestError,
    ::testing::Values(
        ErrorCase{"connect", http::HttpErrorKind::Connect,
                  "Cannot reach the model endpoint: curl said so"},
        ErrorCase{"tls", http::HttpErrorKind::Tls, "Cannot reach the model endpoint: curl said so"},
        ErrorCase{"timeout", http::HttpErrorKind::Timeout, "The model endpoint timed out."},
        ErrorCase{"other", http::HttpErrorKind::Other,
                  "Request to the model endpoint failed: curl said so"}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST(BodySnippet, CutsAtThreeHundredCharactersNotBytes) {
    const std::string three_hundred_wide(300 * 2, 'x');
    std::string accented;
    for (int i = 0; i < 300; ++i) accented += "é";
    EXPECT_EQ(body_snippet(" \n" + accented + " "), accented) << "exactly 300 is not cut";
    EXPECT_EQ(body_snippet(accented + "ü"), accented + "…");
    EXPECT_EQ(body_snippet("\xff ok"), "\xEF\xBF\xBD ok");
    EXPECT_EQ(body_snippet("   "), "");
}

}  // namespace
}  // namespace tolvane::model_providers
