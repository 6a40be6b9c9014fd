// The shared fault script and request log on the chat routes: scripted
// answers and faults come first, then the routes answer again.

#include "chat_host_fixture.hpp"

namespace tolvane::testing {
namespace {

using namespace std::chrono_literals;
using standins::BreakAnswer;
using standins::chat_host::ChatHostMode;

class ChatHostFaults : public ChatHostFixture {
protected:
    void SetUp() override { start({.path_prefix = "/ollama", .mode = ChatHostMode::Swapping}); }
};

TEST_F(ChatHostFaults, QueuedAnswersAreGivenInTurnThenTheRouteAnswers) {
    auto& faults = m_host->server().faults();
    faults.queue("GET", "/ollama/api/ps", {.status = 404, .count = 1});
    faults.queue(
        "GET", "/ollama/api/ps",
        {.status = 200, .body = R"({"models":[{"name":"x","size_vram":1.5e9}]})", .count = 1});
    EXPECT_EQ(get(at("/api/ps")).status, 404);
    EXPECT_EQ(get(at("/api/ps")).body, R"({"models":[{"name":"x","size_vram":1.5e9}]})");
    EXPECT_EQ(get_json(at("/api/ps")), nlohmann::json({{"models", nlohmann::json::array()}}));
    EXPECT_EQ(m_host->server().request_log().entries().size(), 3u);
}

TEST_F(ChatHostFaults, UnloadThatNeverAnswersTimesOutAtTheClientAndIsStillLogged) {
    m_host->server().faults().set("POST", "/ollama/api/chat",
                                  {.break_answer = BreakAnswer::NeverAnswer});
    auto answer = http::HttpClient().send({.method = http::Method::Post,
                                           .url = at("/api/chat"),
                                           .headers = {{"Content-Type", "application/json"}},
                                           .body = standins::chat_host::unload_body("writer:8b"),
                                           .timeout = 300ms});
    ASSERT_FALSE(answer.has_value());
    EXPECT_EQ(answer.error().kind, http::HttpErrorKind::Timeout);
    auto logged = m_host->server().request_log().entries();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].path, "/ollama/api/chat");
    // The scripted fault answered in place of the route, which saw nothing.
    EXPECT_TRUE(m_host->unloads().entries().empty());
}

TEST_F(ChatHostFaults, ClearingTheScriptEndsASilentMode) {
    start({.mode = ChatHostMode::Silent});
    m_host->server().faults().clear();
    EXPECT_EQ(get(at("/api/version")).status, 200);
}

}  // namespace
}  // namespace tolvane::testing
