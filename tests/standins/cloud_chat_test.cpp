// The cloud stand-in's chat route: the refusals of a request it cannot
// answer, none of which reaches the chat log, and the event form's lines.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cloud/cloud_standin.hpp"
#include "cloud_client.hpp"

namespace tolvane::standins::cloud {
namespace {

using testing::CloudClient;
using testing::error_message;

// Builds a complete request body around the given messages, so a case varies the messages and
// nothing else.
nlohmann::json request(nlohmann::json messages) {
    return {{"model", "gpt-5.6-luna"},
            {"messages", std::move(messages)},
            {"history", nlohmann::json::array()},
            {"context", nullptr},
            {"context_files", nullptr},
            {"user_id", ""},
            {"stream", true},
            {"maintain_history", true},
            {"conversation_id", nullptr}};
}

// The inner pairs become one message object and the next brace level the array around it, so this
// asks with a single user turn.
const nlohmann::json ASKING = request({{{"role", "user"}, {"content", "Where is Ann?"}}});

class CloudChatRoute : public ::testing::Test {
protected:
    // Each test gets its own server, script and account. The script is shared with the server, so
    // a test can set the reply and read the log from outside; a fatal failure here keeps the test
    // body from running.
    void SetUp() override {
        auto server = start_cloud_standin({.chat = m_chat, .clock = &m_clock});
        ASSERT_TRUE(server.has_value()) << server.error().display();
        m_server = std::move(*server);
        m_token = CloudClient(*m_server)
                      .signup("ann@example.org", "secret-1")["accessToken"]
                      .get<std::string>();
    }
    // Sends a body together with a bearer token, which none of the CloudClient helpers does. A
    // refusal comes back as a response like any other.
    http::Response complete(const nlohmann::json& body, const std::string& token) const {
        http::Request sent{.method = http::Method::Post,
                           .url = m_server->url(CHAT_PATH),
                           .headers = {{"Authorization", "Bearer " + token}},
                           .body = body.dump()};
        return *http::HttpClient().send(sent);
    }

    // Handed to the server by address, so it is declared before m_server and destroyed after it.
    ManualClock m_clock;
    std::shared_ptr<ChatScript> m_chat = std::make_shared<ChatScript>();
    std::unique_ptr<StandinServer> m_server;
    std::string m_token;
};

struct RefusalCase {
    std::string name;
    nlohmann::json body;
    bool with_token;
    int status;
    std::string message;
};

// Found by argument-dependent lookup when gtest prints a parameter, so it has to stay in the
// namespace of RefusalCase.
void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class CloudChatRefusal : public CloudChatRoute,
                         public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(CloudChatRefusal, SaysWhyAndLogsNothing) {
    const RefusalCase& c = GetParam();
    auto answer = complete(c.body, c.with_token ? m_token : "at_unknown");
    EXPECT_EQ(answer.status, c.status);
    EXPECT_EQ(error_message(answer), c.message);
    // The log began empty with this test's own ChatScript, so any entry would come from the
    // refused request.
    EXPECT_TRUE(m_chat->log().entries().empty());
}

// Each row has one thing wrong: the stale bearer sends a good body, and the other two send a live
// token. The name is used as the test's suffix, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, CloudChatRefusal,
    ::testing::Values(
        RefusalCase{"stale_bearer", ASKING, false, 401, "Invalid or expired access token"},
        RefusalCase{"no_messages", {{"model", "gpt-5.6-luna"}}, true, 400, "Invalid request body"},
        RefusalCase{"no_user_turn", request({{{"role", "assistant"}, {"content", "Hello."}}}), true,
                    400, "No user message"}),
    [](const auto& case_info) { return case_info.param.name; });

TEST_F(CloudChatRoute, EventsCarryOneWordEachAndEndDone) {
    m_chat->answer_with({ChatReplyForm::ContentEvents, "Ann  waits\nhere"});
    auto answer = complete(ASKING, m_token);
    ASSERT_EQ(answer.status, 200) << answer.body;
    // Whitespace stays with the word before it: "Ann" keeps both spaces and "waits" its newline,
    // so joining the data fields gives the reply back unchanged. The newline is escaped in JSON,
    // which keeps each event on one line.
    EXPECT_EQ(answer.body,
              "{\"type\":\"content\",\"data\":\"Ann  \"}\n"
              "{\"type\":\"content\",\"data\":\"waits\\n\"}\n"
              "{\"type\":\"content\",\"data\":\"here\"}\n"
              "{\"type\":\"done\"}\n");
}

}  // namespace
}  // namespace tolvane::standins::cloud
