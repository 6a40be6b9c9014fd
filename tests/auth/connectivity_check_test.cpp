// The connectivity check: what each kind of answer, or none, reads as, the
// address handed back, and the stand-in's own root.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "auth/connectivity_check.hpp"
#include "cloud/cloud_standin.hpp"
#include "cloud/service_info.hpp"
#include "support/loopback_http_server.hpp"

namespace tolvane::auth {
namespace {

using namespace std::chrono_literals;
using tolvane::testing::LoopbackHttpServer;
using tolvane::testing::LoopbackReply;
using tolvane::testing::LoopbackRequest;

// Long enough for a loaded machine to answer at once. The stalling body's first
// piece comes well within it and its second only after it.
constexpr std::chrono::milliseconds SHORT_LIMIT{2000};

// The name becomes the suffix of the generated test name, so it must be unique in the table and
// hold letters, digits and underscores alone. The message is compared whole, so a change of
// wording in the check shows up here.
struct AnswerCase {
    std::string name;
    LoopbackReply reply;
    bool connected;
    std::string message;
};

class ConnectivityAnswers : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(ConnectivityAnswers, ReadAsConnectedOrNot) {
    const AnswerCase& c = GetParam();
    // The handler holds a reference to the case, which googletest keeps alive for the whole test,
    // and gives the same reply to whatever request arrives. A second request would therefore be
    // answered as well, and is caught by the count below.
    LoopbackHttpServer server([&](const LoopbackRequest&) { return c.reply; });
    AuthState state(make_auth_config(server.url("")));

    const ConnectivityResult result = check_cloud_connectivity(state, SHORT_LIMIT);
    EXPECT_EQ(result.connected, c.connected);
    EXPECT_EQ(result.message, c.message);
    EXPECT_EQ(result.url, server.url(""));
    // One request exactly: no retry after a failure and no second request to a Location. This is
    // an ASSERT because the lines below index the first entry, which must exist.
    ASSERT_EQ(server.requests().size(), 1U);
    EXPECT_EQ(server.requests()[0].method, "GET");
    EXPECT_EQ(server.requests()[0].target, "/");
    // The header lookup gives an optional, so nullopt means the header was absent, not that it was
    // empty.
    EXPECT_EQ(server.requests()[0].header("Authorization"), std::nullopt);
}

LoopbackReply json_reply(int status, std::string body) {
    return {.status = status,
            .headers = {{"Content-Type", "application/json"}},
            .body = std::move(body)};
}

// Any 2xx status counts as connected (200, 201 and 204 here), while 301, 503 and 599 do not, even
// where the body carries a version. The version is read from a JSON object whose "version" is a
// string; a number, an array or text that is not JSON gives "unknown" and leaves the result
// connected. The stall of 3 s outlasts the limit of 2 s, so that case ends in the timeout message.
INSTANTIATE_TEST_SUITE_P(
    Answers, ConnectivityAnswers,
    ::testing::Values(
        AnswerCase{"version_string", json_reply(200, R"({"version":"1.4.2","up":true})"), true,
                   "Cloud server connected (1.4.2)"},
        AnswerCase{"not_json", json_reply(200, "<html>ok</html>"), true,
                   "Cloud server connected (unknown)"},
        AnswerCase{"version_number", json_reply(200, R"({"version":3})"), true,
                   "Cloud server connected (unknown)"},
        AnswerCase{"not_an_object", json_reply(200, R"(["1.4.2"])"), true,
                   "Cloud server connected (unknown)"},
        AnswerCase{"no_content", {.status = 204}, true, "Cloud server connected (unknown)"},
        AnswerCase{"created", json_reply(201, R"({"version":"2"})"), true,
                   "Cloud server connected (2)"},
        AnswerCase{"unavailable", json_reply(503, R"({"version":"1.4.2"})"), false,
                   "Cloud server responded with status 503 Service Unavailable"},
        AnswerCase{"redirect_is_not_followed",
                   {.status = 301, .headers = {{"Location", "/x"}}},
                   false,
                   "Cloud server responded with status 301 Moved Permanently"},
        AnswerCase{"status_without_phrase", json_reply(599, "{}"), false,
                   "Cloud server responded with status 599 <unknown status code>"},
        AnswerCase{"no_answer_in_time",
                   {.status = 200, .stall = 3s},
                   false,
                   "Cloud server connection timeout"},
        // The service answered; a body that never finishes names no version.
        AnswerCase{"body_stalls_after_it_began",
                   {.status = 200, .chunks = {R"({"version":)", R"("9"})"}, .chunk_gap = 1100ms},
                   true,
                   "Cloud server connected (unknown)"}),
    [](const auto& param_info) { return param_info.param.name; });

TEST(ConnectivityCheck, RefusedConnectionIsUnreachable) {
    // The port comes from the helper as one nobody listens on, so the connection attempt itself
    // fails and no status is ever received.
    const std::string base =
        "http://127.0.0.1:" + std::to_string(LoopbackHttpServer::unused_port());
    AuthState state(make_auth_config(base));
    const ConnectivityResult result = check_cloud_connectivity(state, SHORT_LIMIT);
    EXPECT_FALSE(result.connected);
    EXPECT_TRUE(result.message.starts_with("Cloud server unreachable: ")) << result.message;
    // The reason after the prefix differs between platforms, so the test asks for some text there
    // without fixing its wording.
    EXPECT_GT(result.message.size(), std::string("Cloud server unreachable: ").size());
    EXPECT_EQ(result.url, base);
}

// The listening port is known only once the server runs, so the table holds a placeholder that the
// test fills in.
struct RefusedAddress {
    std::string name;
    std::string base;  // "{server}" stands for the listening server's host and port
    std::string message;
};

class ConnectivityAddress : public ::testing::TestWithParam<RefusedAddress> {};

// The check goes to the address sign-in would use, or nowhere: an address
// that sign-in refuses sends nothing, not even to this machine.
TEST_P(ConnectivityAddress, RefusedAsSignInRefusesIt) {
    // This server would answer 200 to anything, so a check that did send a request would come back
    // connected and leave an entry in the request list.
    LoopbackHttpServer server([](const LoopbackRequest&) { return LoopbackReply{.status = 200}; });
    std::string base = GetParam().base;
    base.replace(base.find("{server}"), 8, server.url("").substr(std::string("http://").size()));
    AuthState state(make_auth_config(base));

    const ConnectivityResult result = check_cloud_connectivity(state, SHORT_LIMIT);
    EXPECT_FALSE(result.connected);
    EXPECT_EQ(result.message, GetParam().message);
    // The address is handed back as configured even when it is refused, so the caller can show
    // which one was meant.
    EXPECT_EQ(result.url, base);
    EXPECT_TRUE(server.requests().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, ConnectivityAddress,
    ::testing::Values(
        // Read as user "localhost" with password "1" at the host after the "@".
        RefusedAddress{"user_info", "http://localhost:1@{server}",
                       "Cloud server unreachable: Credentials in the server address are not "
                       "supported"},
        RefusedAddress{"query", "http://{server}/?region=eu",
                       "Cloud server unreachable: Cloud service address must not include a query "
                       "string or fragment"}),
    [](const auto& param_info) { return param_info.param.name; });

TEST(ConnectivityCheck, TheStandinAnswersWithItsVersion) {
    auto cloud = standins::cloud::start_cloud_standin({});
    ASSERT_TRUE(cloud.has_value()) << cloud.error().display();
    AuthState state(make_auth_config((*cloud)->url("")));
    // No limit is passed here, so this is the one test that runs with the function's default time
    // limit.
    const ConnectivityResult result = check_cloud_connectivity(state);
    EXPECT_TRUE(result.connected);
    EXPECT_EQ(result.message,
              "Cloud server connected (" + std::string(standins::cloud::STANDIN_VERSION) + ")");
}

}  // namespace
}  // namespace tolvane::auth
