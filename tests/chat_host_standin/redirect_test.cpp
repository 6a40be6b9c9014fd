// A redirecting host: the redirect is the answer, and a client that follows it
// anyway is flagged although it gets a plausible answer.

#include "chat_host_fixture.hpp"

namespace tolvane::testing {
namespace {

using standins::chat_host::ChatHostMode;
using standins::chat_host::Misuse;
using standins::chat_host::MisuseKind;

class RedirectingHost : public ChatHostFixture, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override { start({.path_prefix = GetParam(), .mode = ChatHostMode::Redirect}); }
};

TEST_P(RedirectingHost, AnswersTheRedirectToAPathUnderItsPrefix) {
    http::Response answer = get(at("/api/version"));
    EXPECT_EQ(answer.status, 301);
    EXPECT_EQ(answer.header("Location"), GetParam() + "/redirected/api/version");
    EXPECT_TRUE(m_host->misuses().entries().empty());
}

TEST_P(RedirectingHost, FollowingTheRedirectIsFlagged) {
    http::Response answer =
        send({.url = at("/api/version"), .follow_redirects = http::FollowRedirects::Yes});
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(nlohmann::json::parse(answer.body)["version"], "0.9.6");
    EXPECT_EQ(m_host->misuses().entries(),
              (std::vector<Misuse>{
                  {MisuseKind::FollowedRedirect, "GET", GetParam() + "/redirected/api/version"}}));
}

INSTANTIATE_TEST_SUITE_P(Table, RedirectingHost, ::testing::Values("", "/ollama"));

class RedirectingHostKeepingTheMethod : public ChatHostFixture {};

TEST_F(RedirectingHostKeepingTheMethod, FollowedUnloadStillUnloadsAndIsFlagged) {
    start({.mode = ChatHostMode::Redirect, .redirect_status = 307});
    ASSERT_TRUE(m_host->models().load("writer:8b"));
    http::Response answer = send({.method = http::Method::Post,
                                  .url = at("/api/chat"),
                                  .headers = {{"Content-Type", "application/json"}},
                                  .body = standins::chat_host::unload_body("writer:8b"),
                                  .follow_redirects = http::FollowRedirects::Yes});
    EXPECT_EQ(answer.status, 200) << answer.body;
    EXPECT_TRUE(m_host->models().resident().empty());
    EXPECT_EQ(
        m_host->misuses().entries(),
        (std::vector<Misuse>{{MisuseKind::FollowedRedirect, "POST", "/redirected/api/chat"}}));
}

}  // namespace
}  // namespace tolvane::testing
