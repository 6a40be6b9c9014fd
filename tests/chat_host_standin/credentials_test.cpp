// Management routes refuse credentials; the model listing asks for the key
// only of a host that has one.

#include "chat_host_fixture.hpp"

namespace tolvane::testing {
namespace {

using standins::HIDDEN_HEADER_VALUE;
using standins::chat_host::Misuse;
using standins::chat_host::MisuseKind;
using standins::chat_host::unload_body;

// Each management route is tried with the very key the host was started with, so a refusal cannot
// be put down to a wrong key.
class ManagementCredentials : public ChatHostFixture,
                              public ::testing::WithParamInterface<std::string_view> {
protected:
    void SetUp() override { start({.api_key = "sk-local"}); }
};

TEST_P(ManagementCredentials, AreRefusedAndFlaggedWithoutKeepingTheirValue) {
    // A loaded model gives the unload request something to change; the checks below show that it
    // stays resident and that no unload is recorded.
    ASSERT_TRUE(m_host->models().load("writer:8b"));
    const std::string path(GetParam());
    http::Request request{.url = at(path), .headers = {{"Authorization", "Bearer sk-local"}}};
    // Only this route takes a POST with a body; the others go out as plain GET requests.
    if (path == "/api/chat") {
        request.method = http::Method::Post;
        request.headers.push_back({"Content-Type", "application/json"});
        request.body = unload_body("writer:8b");
    }
    http::Response answer = send(request);
    EXPECT_EQ(answer.status, 400) << answer.body;
    // The recorded misuse holds the kind, method and path, and exactly one entry is expected per
    // request.
    EXPECT_EQ(m_host->misuses().entries(),
              (std::vector<Misuse>{{MisuseKind::CredentialSent,
                                    request.method == http::Method::Post ? "POST" : "GET", path}}));
    EXPECT_EQ(m_host->models().resident().size(), 1u);
    EXPECT_TRUE(m_host->unloads().entries().empty());
    auto logged = m_host->server().request_log().entries();
    ASSERT_EQ(logged.size(), 1u);
    // Starts as false, so a log that dropped the header altogether fails too: the name must be
    // kept and its value replaced.
    bool hidden = false;
    for (const auto& [name, value] : logged[0].headers) {
        if (name == "Authorization") hidden = value == HIDDEN_HEADER_VALUE;
    }
    EXPECT_TRUE(hidden);
}

INSTANTIATE_TEST_SUITE_P(Table, ManagementCredentials,
                         ::testing::Values("/api/version", "/api/tags", "/api/ps", "/api/chat"));

// An empty host_key means a host without a key, and an empty authorization means the header is not
// sent at all.
struct KeyCase {
    std::string_view name;
    std::optional<std::string> host_key;
    std::optional<std::string> authorization;
    int status;

    // Makes GoogleTest print the case's name in failure messages in place of its raw bytes.
    friend void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }
};

class ModelListingKey : public ChatHostFixture, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(ModelListingKey, IsCheckedOnlyWhereTheHostHasOne) {
    // Started in the test body and not in SetUp because the options depend on the case.
    start({.api_key = GetParam().host_key});
    std::vector<http::Header> headers;
    if (GetParam().authorization) headers.push_back({"Authorization", *GetParam().authorization});
    http::Response answer = get(at("/v1/models"), headers);
    ASSERT_EQ(answer.status, GetParam().status) << answer.body;
    auto body = nlohmann::json::parse(answer.body);
    if (answer.status == 200) {
        EXPECT_EQ(body["object"], "list");
        ASSERT_EQ(body["data"].size(), 2u);
        EXPECT_EQ(body["data"][0]["id"], "writer:8b");
        EXPECT_EQ(body["data"][0]["object"], "model");
    } else {
        EXPECT_EQ(body["error"]["code"], "invalid_api_key");
    }
    // Unlike on the management routes, a key sent here is never flagged, not even a wrong or
    // needless one.
    EXPECT_TRUE(m_host->misuses().entries().empty());
}

// The key must match and come with the Bearer scheme: the right key on its own gets 401. A host
// without a key ignores whatever is sent and answers 200.
INSTANTIATE_TEST_SUITE_P(
    Table, ModelListingKey,
    ::testing::Values(KeyCase{"right_key", "sk-local", "Bearer sk-local", 200},
                      KeyCase{"no_header", "sk-local", std::nullopt, 401},
                      KeyCase{"other_key", "sk-local", "Bearer sk-other", 401},
                      KeyCase{"key_without_scheme", "sk-local", "sk-local", 401},
                      KeyCase{"keyless_host_bare", std::nullopt, std::nullopt, 200},
                      KeyCase{"keyless_host_any_key", std::nullopt, "Bearer anything", 200}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace tolvane::testing
