// The stand-in served under a path prefix, and the scripted faults of its routes.

#include <gtest/gtest.h>

#include "standin_fixture.hpp"

namespace tolvane::testing {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using standins::BreakAnswer;
using standins::Fault;

class PrefixServing : public StandinFixture, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override { start({.path_prefix = GetParam()}); }
};

TEST_P(PrefixServing, WholeJobRunsUnderThePrefix) {
    EXPECT_EQ(m_standin->base_url(), m_standin->server().url(GetParam()));
    // The socket is opened before the job is queued, so the client is already connected when the
    // job's messages are sent.
    auto client = socket("client-a");
    const std::string prompt_id = queue("client-a");
    auto messages = client->until_prompt_over();
    // Reading stops at the "executing" message without a node, and success is expected two places
    // before it. Indexing back from the end needs at least three messages.
    EXPECT_EQ(types_of(messages).end()[-3], "execution_success");
    json file = get_json("/history/" + prompt_id)[prompt_id]["outputs"]["4"]["images"][0];
    EXPECT_EQ(get("/view?filename=" + file["filename"].get<std::string>()).status, 200);
    EXPECT_EQ(get("/userdata?dir=workflows").status, 200);
}

class PrefixedStandin : public StandinFixture {
protected:
    void SetUp() override { start({.path_prefix = "/comfy"}); }
};

// These requests go to the server's root instead of base_url(), so they miss the prefix. Both the
// plain routes and the socket must be absent there.
TEST_F(PrefixedStandin, RoutesAreNotServedBesideThePrefix) {
    auto response =
        http::HttpClient().send({.url = m_standin->server().url("/system_stats"), .timeout = 10s});
    ASSERT_TRUE(response.has_value());
    EXPECT_EQ(response->status, 404);
    EXPECT_FALSE(SocketClient::connect(m_standin->server().port(), "/ws?clientId=x"));
}

// The empty prefix runs the same job at the root, and "/a/b" covers a prefix of more than one
// segment.
INSTANTIATE_TEST_SUITE_P(Table, PrefixServing, ::testing::Values("", "/comfy", "/a/b"));

class StandinFaults : public StandinFixture {};

// Each queued answer has a count of 1, so the first request takes the 503, the second the text
// body, and the third finds nothing left and reaches the real route.
TEST_F(StandinFaults, QueuedAnswersAreGivenInTurnThenTheRouteAnswers) {
    m_standin->server().faults().queue("GET", "/system_stats", {.status = 503, .count = 1});
    m_standin->server().faults().queue("GET", "/system_stats",
                                       {.status = 200,
                                        .body = "not json",
                                        .headers = {{"Content-Type", "text/plain"}},
                                        .count = 1});
    http::Response first = get("/system_stats");
    http::Response second = get("/system_stats");
    http::Response third = get("/system_stats");
    EXPECT_EQ(first.status, 503);
    EXPECT_EQ(second.body, "not json");
    EXPECT_EQ(third.status, 200);
    // Parsing without exceptions yields a discarded value for a bad body, and that contains no
    // key, so the check fails instead of throwing.
    EXPECT_TRUE(json::parse(third.body, nullptr, false).contains("devices"));
}

TEST_F(StandinFaults, RedirectIsAnsweredAndNotFollowed) {
    m_standin->server().faults().set(
        "GET", "/view", {.status = 302, .headers = {{"Location", "/elsewhere"}}, .count = 1});
    http::Response response = get("/view?filename=a.png");
    EXPECT_EQ(response.status, 302);
    auto entries = m_standin->server().request_log().entries();
    // A followed redirect would have logged a second request, for "/elsewhere". The logged path
    // leaves out the query.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].path, "/view");
}

TEST_F(StandinFaults, NeverAnsweredRequestTimesOutAtTheClient) {
    m_standin->server().faults().set("GET", "/queue", {.break_answer = BreakAnswer::NeverAnswer});
    // The request is sent directly so that it can carry its own short timeout and the test need
    // not wait long for an answer that never comes.
    auto response =
        http::HttpClient().send({.url = m_standin->base_url() + "/queue", .timeout = 200ms});
    ASSERT_FALSE(response.has_value());
    EXPECT_EQ(response.error().kind, http::HttpErrorKind::Timeout);
}

TEST_F(StandinFaults, RefusedSocketHandshakeLeavesTheJobToTheHistory) {
    m_standin->server().faults().set("GET", "/ws", {.status = 503, .count = 1});
    std::string failure;
    EXPECT_FALSE(SocketClient::connect(m_standin->server().port(), "/ws?clientId=a", &failure));
    EXPECT_FALSE(failure.empty());

    const std::string prompt_id = queue("a");
    // The history answers an empty object until it knows the prompt. The loop sleeps for at most
    // 500 times 5 ms, or 2.5 seconds plus the requests, and the check below then fails if the job
    // has not finished.
    for (int poll = 0; poll < 500 && get_json("/history/" + prompt_id).empty(); ++poll) {
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(get_json("/history/" + prompt_id)[prompt_id]["status"]["status_str"], "success");
}

TEST_F(StandinFaults, ScriptedPromptRefusalQueuesNothing) {
    m_standin->server().faults().set("POST", "/prompt",
                                     {.status = 500, .body = R"({"error":"boom"})", .count = 1});
    EXPECT_EQ(post("/prompt", {{"prompt", tiny_graph()}}).status, 500);
    EXPECT_EQ(get_json("/queue")["queue_pending"], json::array());
    // The fault was used up by the first post, so the same graph is now accepted by the real
    // route.
    EXPECT_EQ(post("/prompt", {{"prompt", tiny_graph()}}).status, 200);
}

TEST_F(StandinFaults, ClosingAClientsSocketEndsItsConnection) {
    auto client = socket("a");
    m_standin->sockets().close("a");
    EXPECT_FALSE(client->next().has_value());
    // next() also returns nothing when its wait runs out, so this check is what shows that the
    // connection really ended.
    EXPECT_TRUE(client->closed());
}

}  // namespace
}  // namespace tolvane::testing
