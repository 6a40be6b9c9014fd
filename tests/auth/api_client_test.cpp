// One request of the authenticated API client against a loopback server that
// records what arrived: the five methods and their time limits, what is sent
// with and without a token or a body, the header map, the body's charset, and
// the failure texts.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "auth/api_client.hpp"
#include "auth/response_text.hpp"
#include "support/lacking.hpp"
#include "support/loopback_http_server.hpp"

namespace tolvane::auth {
namespace {

using namespace std::chrono_literals;
using tolvane::testing::LoopbackHttpServer;
using tolvane::testing::LoopbackReply;
using tolvane::testing::LoopbackRequest;

LoopbackReply text_reply(int status, std::string body) {
    return {.status = status, .headers = {{"Content-Type", "text/plain"}}, .body = std::move(body)};
}

// Small limits: GET and DELETE give up long before a stalled answer comes,
// the others wait for it.
AuthConfig short_limits() {
    // 150 ms lies well below the 600 ms stall in ApiTimeLimits and 10,000 ms well above it. The
    // three values belong together: a stall outside that span would make both groups of methods
    // behave alike.
    AuthConfig config;
    config.request_timeout_ms = 150;
    config.long_timeout_ms = 10'000;
    return config;
}

KindedResult<ApiResponse> send(const std::string& url, std::string_view method,
                               const std::optional<std::string>& token = std::nullopt,
                               const std::optional<std::string>& body = std::nullopt,
                               const AuthConfig& config = short_limits()) {
    std::optional<SecretText> secret;
    // An absent token stays an empty optional instead of becoming an empty secret. The tests that
    // expect no Authorization header at all rely on this.
    if (token) secret = SecretText(*token);
    return execute_api_request(http::HttpClient(), config, method, url, secret, body);
}

struct MethodCase {
    std::string method;
    // One column serves both outcomes, and the test picks its branch by whether a response came. A
    // method that wrongly got through would fail because its wire name differs from the error
    // text.
    std::string outcome;  // the method on the wire, or the error text
};

class ApiMethods : public ::testing::TestWithParam<MethodCase> {};

TEST_P(ApiMethods, OnlyTheFiveExactNamesAreSent) {
    LoopbackHttpServer server([](const LoopbackRequest&) { return text_reply(200, "ok"); });
    auto response = send(server.url("/v1/items"), GetParam().method);
    if (response) {
        ASSERT_EQ(server.requests().size(), 1U);
        EXPECT_EQ(server.requests()[0].method, GetParam().outcome);
        EXPECT_EQ(server.requests()[0].target, "/v1/items");
    } else {
        EXPECT_EQ(response.error().message, GetParam().outcome);
        // A refused name must be caught before anything is sent, so the server's record has to be
        // empty and not merely the result an error.
        EXPECT_TRUE(server.requests().empty());
    }
}

// Matching is by exact case, so "get" and "Post" are refused rather than corrected. The refused
// name is quoted as given, which for the empty method leaves the text ending in a colon and a
// space.
INSTANTIATE_TEST_SUITE_P(Names, ApiMethods,
                         ::testing::Values(MethodCase{"GET", "GET"}, MethodCase{"DELETE", "DELETE"},
                                           MethodCase{"POST", "POST"}, MethodCase{"PUT", "PUT"},
                                           MethodCase{"PATCH", "PATCH"},
                                           MethodCase{"get", "Unsupported HTTP method: get"},
                                           MethodCase{"Post", "Unsupported HTTP method: Post"},
                                           MethodCase{"HEAD", "Unsupported HTTP method: HEAD"},
                                           MethodCase{"OPTIONS",
                                                      "Unsupported HTTP method: OPTIONS"},
                                           MethodCase{"", "Unsupported HTTP method: "}));

struct LimitCase {
    std::string method;
    std::string outcome;  // the body that came, or the error text
};

class ApiTimeLimits : public ::testing::TestWithParam<LimitCase> {};

// GET and DELETE run under request_timeout_ms and give up at 150 ms, with that limit quoted in the
// message. POST, PUT and PATCH run under long_timeout_ms and are still waiting when the answer
// comes at 600 ms.
TEST_P(ApiTimeLimits, FollowTheMethod) {
    LoopbackHttpServer server([](const LoopbackRequest&) {
        LoopbackReply reply = text_reply(200, "late");
        reply.stall = 600ms;
        return reply;
    });
    auto response = send(server.url("/slow"), GetParam().method);
    EXPECT_EQ(response ? response->body : response.error().message, GetParam().outcome);
    if (!response) {
        EXPECT_TRUE(testing::lacks(response.error(), "cloud_service"));
    }
}

INSTANTIATE_TEST_SUITE_P(Methods, ApiTimeLimits,
                         ::testing::Values(LimitCase{"GET", "Request timeout after 150ms"},
                                           LimitCase{"DELETE", "Request timeout after 150ms"},
                                           LimitCase{"POST", "late"}, LimitCase{"PUT", "late"},
                                           LimitCase{"PATCH", "late"}));

TEST(ApiRequestSent, CarriesTheTokenAndTheBodyUnchanged) {
    LoopbackHttpServer server([](const LoopbackRequest&) { return text_reply(200, "ok"); });
    // Not JSON: the body is not looked at, only labelled.
    const std::string body = "{\"a\": 1, not json \xC3\xA9";
    ASSERT_TRUE(send(server.url("/v1/notes"), "POST", "at_secret", body));
    ASSERT_TRUE(send(server.url("/v1/notes"), "DELETE", std::nullopt, "[1]"));
    ASSERT_TRUE(send(server.url("/v1/notes"), "GET"));
    ASSERT_TRUE(send(server.url("/v1/notes"), "GET", std::nullopt, "{\"q\":1}"));
    // The four calls ran one after another, so the indexes below follow the order of sending. The
    // size check has to come first, because a missing request would make the later indexes run
    // past the end.
    const std::vector<LoopbackRequest> seen = server.requests();
    ASSERT_EQ(seen.size(), 4U);

    EXPECT_EQ(seen[0].header("Authorization"), "Bearer at_secret");
    EXPECT_EQ(seen[0].header("Content-Type"), "application/json");
    EXPECT_EQ(seen[0].body, body);

    // Token and body are independent of each other: this request has a body and no token, and must
    // carry the content type without an Authorization header.
    EXPECT_EQ(seen[1].header("Authorization"), std::nullopt);
    EXPECT_EQ(seen[1].header("Content-Type"), "application/json");
    EXPECT_EQ(seen[1].body, "[1]");

    EXPECT_EQ(seen[2].header("Authorization"), std::nullopt);
    // The content type follows the presence of a body and not the method. This GET had none and
    // sends no label; the next GET has one and sends both the label and the body.
    EXPECT_EQ(seen[2].header("Content-Type"), std::nullopt);
    EXPECT_EQ(seen[2].body, "");

    EXPECT_EQ(seen[3].method, "GET");
    EXPECT_EQ(seen[3].header("Content-Type"), "application/json");
    EXPECT_EQ(seen[3].body, "{\"q\":1}");
}

// Names are folded to lower case, so X-Request-Id and x-request-id share one entry and the later
// value wins. A value with a control character or non-ASCII bytes is skipped, although a tab is
// allowed. Skipping happens before the overwrite: the second X-Repeat-Bad value is unusable, so
// the earlier "kept" stays instead of being replaced or erased.
TEST(ApiResponseHeaders, KeepTheLastTextValueOfEachLowerCaseName) {
    LoopbackHttpServer server([](const LoopbackRequest&) {
        return LoopbackReply{.status = 200,
                             .headers = {{"X-Request-Id", "first"},
                                         {"x-request-id", "second"},
                                         {"X-Tabbed", "a\tb"},
                                         {"X-Name", "caf\xC3\xA9"},
                                         {"X-Control", "a\x01z"},
                                         {"X-Repeat-Bad", "kept"},
                                         {"X-Repeat-Bad", "caf\xC3\xA9"}},
                             .body = "{}"};
    });
    auto response = send(server.url("/"), "GET");
    ASSERT_TRUE(response) << response.error().message;
    const auto& headers = response->headers;
    EXPECT_EQ(headers.at("x-request-id"), "second");
    EXPECT_EQ(headers.at("x-tabbed"), "a\tb");
    EXPECT_EQ(headers.at("x-repeat-bad"), "kept");
    EXPECT_EQ(headers.count("x-name"), 0U);
    EXPECT_EQ(headers.count("x-control"), 0U);
    // The handler did not set this header; it describes the two bytes of "{}". Header values stay
    // text, even numeric ones.
    EXPECT_EQ(headers.at("content-length"), "2");
    for (const auto& [name, value] : headers) {
        EXPECT_EQ(name.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos) << name;
    }
}

// A status such as 500 arrives as a value and not as an error, so callers have to look at the
// status themselves. The error side is left for requests that could not be sent or whose answer
// could not be read.
TEST(ApiResponseStatus, AnyStatusIsAnAnswerWithItsBody) {
    const std::string error_body = R"({"error":{"message":"boom"}})";
    LoopbackHttpServer server([&](const LoopbackRequest&) {
        return LoopbackReply{
            .status = 500, .headers = {{"Content-Type", "application/json"}}, .body = error_body};
    });
    auto response = send(server.url("/v1/fail"), "POST", "at_x", "{}");
    ASSERT_TRUE(response) << response.error().message;
    EXPECT_EQ(response->status, 500);
    EXPECT_EQ(response->body, error_body);
}

TEST(ApiResponseStatus, RedirectIsReturnedNotFollowed) {
    // Declared before the redirecting server because that server's handler holds a reference to
    // it. Locals are destroyed in reverse order, so this one outlives the handler that uses it.
    LoopbackHttpServer elsewhere([](const LoopbackRequest&) { return text_reply(200, "taken"); });
    LoopbackHttpServer server([&](const LoopbackRequest&) {
        return LoopbackReply{.status = 302, .headers = {{"Location", elsewhere.url("/steal")}}};
    });
    auto response = send(server.url("/v1/me"), "GET", "at_secret");
    ASSERT_TRUE(response) << response.error().message;
    EXPECT_EQ(response->status, 302);
    // The target is handed to the caller as an ordinary header. The client must not go there
    // itself, since the request carried a bearer token meant for the first host.
    EXPECT_EQ(response->headers.at("location"), elsewhere.url("/steal"));
    EXPECT_TRUE(elsewhere.requests().empty()) << "the token went to another host";
}

struct CharsetCase {
    std::string name;
    std::string content_type;  // empty: no Content-Type header
    std::string bytes;
    std::string text;
};

class ApiResponseBody : public ::testing::TestWithParam<CharsetCase> {};

TEST_P(ApiResponseBody, IsDecodedByItsCharsetWithReplacements) {
    const CharsetCase& c = GetParam();
    LoopbackHttpServer server([&](const LoopbackRequest&) {
        LoopbackReply reply{.status = 200, .body = c.bytes};
        // With an empty content_type the reply goes out without the header. That is a different
        // case from an empty header value, and it is how the UTF-8 default is reached.
        if (!c.content_type.empty()) reply.headers.emplace_back("Content-Type", c.content_type);
        return reply;
    });
    auto response = send(server.url("/"), "GET");
    ASSERT_TRUE(response) << response.error().message;
    EXPECT_EQ(response->body, c.text);
}

// Expected texts are UTF-8 whatever the input charset: latin1's E9 becomes C3 A9, and 80 in
// windows-1252 becomes the three bytes of the euro sign. EF BF BD is U+FFFD; a sequence cut after
// two of its three bytes yields one of them, not two. The literals "a\xFF" "b" are split because b
// is a hex digit and would join the escape. The utf16le bytes need the explicit length 4, or the
// string would end at the first NUL.
INSTANTIATE_TEST_SUITE_P(
    Charsets, ApiResponseBody,
    ::testing::Values(
        CharsetCase{"none_named_is_utf8", "", "caf\xC3\xA9", "caf\xC3\xA9"},
        CharsetCase{"bad_utf8_byte", "application/json",
                    "a\xFF"
                    "b",
                    "a\xEF\xBF\xBD"
                    "b"},
        CharsetCase{"cut_utf8_sequence", "text/plain; charset=UTF-8", "ab\xE2\x82",
                    "ab\xEF\xBF\xBD"},
        CharsetCase{"latin1", "text/plain; charset=ISO-8859-1", "caf\xE9", "caf\xC3\xA9"},
        CharsetCase{"quoted_windows_1252", "text/html; Charset=\"windows-1252\"", "\x80 5",
                    "\xE2\x82\xAC 5"},
        CharsetCase{"utf16le", "application/json;charset=utf-16le", std::string("h\0i\0", 4), "hi"},
        CharsetCase{"shift_jis", "text/plain; charset=Shift_JIS", "\x82\xA0", "\xE3\x81\x82"},
        CharsetCase{"ascii_high_byte", "text/plain; charset=us-ascii", "a\xE9", "a\xEF\xBF\xBD"},
        // ICU would write U+001A for this unmapped byte by itself; the promise is U+FFFD.
        CharsetCase{"shift_jis_unmapped_byte", "text/plain; charset=Shift_JIS", "a\x80",
                    "a\xEF\xBF\xBD"},
        CharsetCase{"unknown_charset_is_utf8", "text/plain; charset=x-no-such-set",
                    "caf\xC3\xA9\xFF", "caf\xC3\xA9\xEF\xBF\xBD"},
        CharsetCase{"empty_body", "application/json", "", ""}),
    [](const auto& param_info) { return param_info.param.name; });

// The name matches in any case, and spaces around it and quotes around the value are dropped. A
// parameter that merely ends in "charset" does not count, and an empty value is the same as none.
TEST(CharsetOf, ReadsTheParameterAnywhereAmongOthers) {
    EXPECT_EQ(charset_of("text/plain"), std::nullopt);
    EXPECT_EQ(charset_of("text/plain; format=flowed; CHARSET = \"koi8-r\" ; x=1"), "koi8-r");
    EXPECT_EQ(charset_of("text/plain; charset="), std::nullopt);
    EXPECT_EQ(charset_of("text/plain; mycharset=x"), std::nullopt);
}

TEST(ApiFailures, RefusedConnectionIsANetworkError) {
    const std::string url =
        "http://127.0.0.1:" + std::to_string(LoopbackHttpServer::unused_port()) + "/";
    auto response = send(url, "GET", "at_x");
    ASSERT_FALSE(response);
    // Only the prefix is compared, because the rest of the message describes the cause and may
    // differ between systems.
    EXPECT_TRUE(response.error().message.starts_with("Network error: "))
        << response.error().message;
    EXPECT_TRUE(testing::lacks(response.error(), "cloud_service"));
}

TEST(ApiFailures, ABodyCutShortIsUnreadable) {
    LoopbackHttpServer server([](const LoopbackRequest&) {
        // The header promises 40 bytes, but only the 11 of {"partial": follow. The status line and
        // headers did arrive, so this is reported as an unreadable body and not as a network
        // error, and the partial text is not returned.
        return LoopbackReply{.raw = "HTTP/1.1 200 OK\r\nContent-Length: 40\r\n\r\n{\"partial\":"};
    });
    auto response = send(server.url("/"), "GET");
    ASSERT_FALSE(response);
    EXPECT_TRUE(response.error().message.starts_with("Failed to read response body: "))
        << response.error().message;
}

TEST(ApiFailures, TheLimitRunningOutInTheBodyMakesItUnreadable) {
    // The first piece comes 300 ms in, the second at 600 ms: the limit of 450 ms falls between.
    LoopbackHttpServer server([](const LoopbackRequest&) {
        return LoopbackReply{.status = 200, .chunks = {"{\"a\":", "1}"}, .chunk_gap = 300ms};
    });
    AuthConfig config;
    // The limit covers the whole exchange, including the time spent reading the body. Once the
    // answer has begun, running out of time gives the body error and not "Request timeout after".
    // 450 ms leaves 150 ms of slack on either side, so a slow machine does not easily turn one
    // case into the other.
    config.request_timeout_ms = 450;
    auto response = send(server.url("/"), "GET", std::nullopt, std::nullopt, config);
    ASSERT_FALSE(response);
    EXPECT_TRUE(response.error().message.starts_with("Failed to read response body: "))
        << response.error().message;
}

}  // namespace
}  // namespace tolvane::auth
