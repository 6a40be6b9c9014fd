// The account's requests: which base addresses may carry passwords and
// tokens, what a JSON POST sends, and its two transport error texts.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "auth/cloud_messages.hpp"
#include "auth/cloud_request.hpp"
#include "shared/standin_server.hpp"
#include "support/lacking.hpp"

namespace tolvane::auth {
namespace {

using namespace std::chrono_literals;

struct UrlCase {
    std::string base;
    std::string expected;  // the URL, or the refusal
};

class CloudUrl : public ::testing::TestWithParam<UrlCase> {};

TEST_P(CloudUrl, AllowsHttpsAndLoopbackOnly) {
    AuthConfig config;
    config.api_base_url = GetParam().base;
    auto url = cloud_url(config, "/v1/auth/login");
    EXPECT_EQ(url ? *url : url.error(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Bases, CloudUrl,
    ::testing::Values(UrlCase{"https://api.example.com", "https://api.example.com/v1/auth/login"},
                      UrlCase{"http://127.0.0.1:8787", "http://127.0.0.1:8787/v1/auth/login"},
                      UrlCase{"http://localhost", "http://localhost/v1/auth/login"},
                      UrlCase{"http://[::1]:9", "http://[::1]:9/v1/auth/login"},
                      UrlCase{"", "Cloud service address is not configured"},
                      UrlCase{"http://api.example.com",
                              "Cloud service address must use https: http://api.example.com"},
                      UrlCase{"http://localhost.example.com",
                              "Cloud service address must use https: http://localhost.example.com"},
                      UrlCase{"http://127.0.0.1.example.com",
                              "Cloud service address must use https: http://127.0.0.1.example.com"},
                      UrlCase{"ftp://127.0.0.1",
                              "Cloud service address must use https: ftp://127.0.0.1"}));

// Addresses that read as loopback at a glance but send elsewhere, and
// spellings of loopback that the parser knows.
INSTANTIATE_TEST_SUITE_P(
    LookAlikes, CloudUrl,
    ::testing::Values(
        UrlCase{"http://localhost:1@host.example",
                "Credentials in the server address are not supported"},
        UrlCase{"http://127.0.0.1:8787@127.0.0.1:9",
                "Credentials in the server address are not supported"},
        UrlCase{"https://ann:secret@api.example.com",
                "Credentials in the server address are not supported"},
        UrlCase{"http://127.0.0.1.nip.io",
                "Cloud service address must use https: http://127.0.0.1.nip.io"},
        UrlCase{"http://localhost.:8787",
                "Cloud service address must use https: http://localhost.:8787"},
        UrlCase{"http://127.0.0.1%2eevil.example",
                "Cloud service address must use https: http://127.0.0.1%2eevil.example"},
        UrlCase{"http://[::ffff:7f00:1]",
                "Cloud service address must use https: http://[::ffff:7f00:1]"},
        UrlCase{"http://[::1", "Cloud service address is not a valid URL: invalid IPv6 address"},
        UrlCase{"https://api.example.com?x=1",
                "Cloud service address must not include a query string or fragment"},
        UrlCase{"http://LOCALHOST:8787", "http://localhost:8787/v1/auth/login"},
        UrlCase{"http://%6Cocalhost:8787", "http://localhost:8787/v1/auth/login"},
        UrlCase{"http://127.0.0.2:8787", "http://127.0.0.2:8787/v1/auth/login"},
        UrlCase{"http://0x7f.1:8787", "http://127.0.0.1:8787/v1/auth/login"},
        UrlCase{"http://[0::1]:9", "http://[::1]:9/v1/auth/login"},
        // The client is handed the parsed form, so a backslash cannot move the host.
        UrlCase{"http://127.0.0.1\\@evil.example",
                "http://127.0.0.1/@evil.example/v1/auth/login"}));

class PostJsonRequest : public ::testing::Test {
protected:
    void SetUp() override {
        standins::RouteTable routes;
        routes.add("POST", "/echo", [](const standins::StandinRequest& request) {
            std::string type(request.header("Content-Type").value_or("none"));
            return standins::StandinReply::json(
                500, R"({"type":")" + type + R"(","body":)" + request.body + "}");
        });
        auto server = standins::StandinServer::start(std::move(routes));
        ASSERT_TRUE(server.has_value()) << server.error().display();
        m_server = std::move(*server);
    }

    http::HttpClient m_client;
    std::unique_ptr<standins::StandinServer> m_server;
};

TEST_F(PostJsonRequest, SendsCompactJsonAndHandsBackAnyStatus) {
    auto response = post_json_request(m_client, m_server->url("/echo"),
                                      LoginBody{"ann@x.io", SecretText("pw")}, 10'000);
    ASSERT_TRUE(response.has_value()) << response.error().message;
    EXPECT_EQ(response->status, 500);
    EXPECT_EQ(response->body,
              R"({"type":"application/json","body":{"email":"ann@x.io","password":"pw"}})");
}

TEST_F(PostJsonRequest, NamesItsTimeLimitWhenItRunsOut) {
    // The server holds the answer until it stops; the limit is the test's own.
    m_server->faults().set("POST", "/echo", standins::Fault{.delay = 30s});
    auto response = post_json_request(m_client, m_server->url("/echo"), RefreshBody{}, 150);
    ASSERT_FALSE(response.has_value());
    EXPECT_EQ(response.error().message, "Request timeout after 150ms");
    EXPECT_TRUE(testing::lacks(response.error(), "cloud_service"));
}

TEST_F(PostJsonRequest, CallsEveryOtherFailureANetworkError) {
    const std::string url = m_server->url("/echo");
    m_server->stop();
    auto response = post_json_request(m_client, url, RefreshBody{}, 10'000);
    ASSERT_FALSE(response.has_value());
    EXPECT_TRUE(response.error().message.starts_with("Network error: "))
        << response.error().message;
    EXPECT_TRUE(testing::lacks(response.error(), "cloud_service"));
}

}  // namespace
}  // namespace tolvane::auth
