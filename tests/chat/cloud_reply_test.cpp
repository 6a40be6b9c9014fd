// The cloud reply against the cloud stand-in with a signed-up user: the
// request body it sends, the reply text of each answer form, and how each
// refusal and transport failure reads, the one refresh after a 401 included.

#include <gtest/gtest.h>

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "auth/cloud_account_fixture.hpp"
#include "auth/sign_in.hpp"
#include "auth/token_store.hpp"
#include "chat/cloud_reply.hpp"
#include "chat/reply_text.hpp"
#include "cloud/cloud_standin.hpp"
#include "support/captured_log.hpp"
#include "support/lacking.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::chat {
namespace {

// Expected as a successful reply, not as an error, when the answer carries no text.
constexpr std::string_view NO_REPLY_SENTENCE =
    "I apologize, but I couldn't generate a response. Please make sure the LLM server is running.";

using namespace std::chrono_literals;
using standins::cloud::ChatReplyForm;

constexpr std::string_view REFRESH = "/v1/auth/refresh";
// The body expected after the status when a request is refused for its token, as in the signed_out
// case.
const std::string EXPIRED_BEARER = R"({"error":{"message":"Invalid or expired access token"}})";

class CloudReply : public auth::testing::CloudAccountTest {
public:
    CloudReply() : CloudAccountTest(std::make_shared<standins::cloud::ChatScript>()) {}

    // Replaces the scripted answer on the chat route. It is public because the arrange functions
    // of the failure cases call it from outside the class.
    void fault_chat(standins::Fault fault) {
        faults().set("POST", std::string(CLOUD_CHAT_PATH), std::move(fault));
    }
    standins::cloud::ChatScript& chat() { return *m_chat; }

protected:
    // Builds a state from a changed configuration; a test has to put it into `m_state` before
    // calling `reply`, which reads that member.
    static std::unique_ptr<auth::AuthState> state_with(auth::AuthConfig config) {
        return std::make_unique<auth::AuthState>(std::move(config));
    }
    KindedResult<std::string> reply(const SendChatMessageInput& input,
                                    const PreparedPrompt& prompt) {
        return cloud_reply(input, prompt, *m_state, places());
    }
    // The same text serves as the user's message and as the finished prompt, for tests where the
    // difference between the two does not matter.
    KindedResult<std::string> reply(std::string text = "Where is Ann?") {
        return reply({.project_id = "p-1", .content = text}, {.text = text});
    }
    std::size_t requests_to(std::string_view path) const {
        std::size_t count = 0;
        // Adds one for each exact path match. Requests that a fault answers or drops count as
        // well, so the failure cases can tell one attempt from two.
        for (const auto& entry : m_cloud->request_log().entries()) count += entry.path == path;
        return count;
    }

    tolvane::testing::CapturedLog m_quiet{"off"};
};

// The size matches the content: "Ann hides." is 10 bytes long.
const std::vector<ContextFilePayload> FILES = {
    {.name = "notes.md", .type = "text/markdown", .content = "Ann hides.", .size = 10}};

std::vector<standins::cloud::ChatTurn> turns(const std::vector<ChatMessagePayload>& payloads) {
    std::vector<standins::cloud::ChatTurn> out;
    for (const auto& turn : payloads) out.push_back({turn.role, turn.content});
    return out;
}

struct BodyCase {
    std::string name;
    SendChatMessageInput input;
    PreparedPrompt prompt;
    // Whether the attached files go along.
    bool files_sent;
};

// GoogleTest finds this overload by the argument's type and prints the case name in failure
// messages instead of the object's raw bytes.
void PrintTo(const BodyCase& c, std::ostream* os) {
    *os << c.name;
}

class CloudReplyBody : public CloudReply, public ::testing::WithParamInterface<BodyCase> {};

TEST_P(CloudReplyBody, SendsTheTurnTheHistoryAndTheAccount) {
    const BodyCase& c = GetParam();
    // Stops here on failure, since without a reply the log checks below would say nothing useful.
    ASSERT_TRUE(reply(c.input, c.prompt).has_value());

    const auto entries = chat().log().entries();
    // Exactly one logged chat request is required, so a body sent twice fails here, and `front` is
    // valid below.
    ASSERT_EQ(entries.size(), 1U);
    const auto& [bearer_user, sent] = entries.front();
    // The user behind the bearer token and the user named in the body are separate values, and
    // both must be the signed-up account.
    EXPECT_EQ(bearer_user, m_user_id);
    EXPECT_EQ(sent.user_id, m_user_id);
    // The model is not part of the case: the same one is expected whatever the input holds.
    EXPECT_EQ(sent.model, "gpt-5.6-luna");
    ASSERT_EQ(sent.messages.size(), 1U);
    EXPECT_EQ(sent.messages[0].role, "user");
    // The prompt's text is sent, not the input's content. In the second case that is "Answer from
    // the sources.\nWhere is Ann?", although the user typed only "Where is Ann?".
    EXPECT_EQ(sent.messages[0].content, c.prompt.text);
    const auto history = turns(c.input.history);
    // Equal sizes are asserted first so that the loop can index both lists.
    ASSERT_EQ(sent.history.size(), history.size());
    for (std::size_t i = 0; i < history.size(); ++i) {
        EXPECT_EQ(sent.history[i].role, history[i].role);
        EXPECT_EQ(sent.history[i].content, history[i].content);
    }
    EXPECT_EQ(sent.context, c.input.context);
    EXPECT_EQ(sent.conversation_id, c.input.conversation_id);
    EXPECT_TRUE(sent.stream);
    EXPECT_TRUE(sent.maintain_history);
    // Files that stay behind mean an absent field, not an empty list. This is an assertion because
    // the block below dereferences the field.
    ASSERT_EQ(sent.context_files.has_value(), c.files_sent);
    if (c.files_sent) {
        ASSERT_EQ(sent.context_files->size(), FILES.size());
        const auto& file = sent.context_files->front();
        EXPECT_EQ(file.name, FILES[0].name);
        EXPECT_EQ(file.type, FILES[0].type);
        EXPECT_EQ(file.content, FILES[0].content);
        EXPECT_EQ(file.size, FILES[0].size);
    }
}

// Shared by the first two cases, so that only the prompt differs between them and the choice about
// the files can come from nothing else.
const SendChatMessageInput FULL_INPUT = {
    .project_id = "p-1",
    .conversation_id = "c-7",
    .content = "Where is Ann?",
    .history = {{"user", "Who is Ann?"}, {"assistant", "The heroine."}},
    .context = "Write noir.",
    .context_files = FILES};

INSTANTIATE_TEST_SUITE_P(
    Inputs, CloudReplyBody,
    ::testing::Values(
        BodyCase{"files_without_reference_material", FULL_INPUT, {.text = "Where is Ann?"}, true},
        // The prompt already holds the files, so they do not go twice.
        BodyCase{"reference_material_leaves_the_files_out",
                 FULL_INPUT,
                 {.text = "Answer from the sources.\nWhere is Ann?", .has_context = true},
                 false},
        // A new conversation: no id, no context, no files, no history.
        BodyCase{"bare_message", {.project_id = "p-1", .content = "Hi"}, {.text = "Hi"}, false}),
    [](const auto& param_info) { return param_info.param.name; });

struct TextCase {
    std::string name;
    ChatReplyForm form;
    // The scripted text; null: the stand-in's echo of the turn.
    const char* text;
    std::string prompt;
    std::string reply;
};

void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.name;
}

class CloudReplyForms : public CloudReply, public ::testing::WithParamInterface<TextCase> {};

TEST_P(CloudReplyForms, ReadsEveryAnswerForm) {
    const TextCase& c = GetParam();
    // A null pointer becomes an empty optional, because building a std::string from null is
    // undefined. An empty string stays a present value, which keeps "no text at all" apart from
    // the echo.
    chat().answer_with({c.form, c.text ? std::optional<std::string>(c.text) : std::nullopt});
    auto text = reply(c.prompt);
    ASSERT_TRUE(text.has_value()) << text.error().message;
    EXPECT_EQ(*text, c.reply);
}

// The joined text must keep its line break and its double space. In the echo case the turn ends in
// blank lines, so the last line with text is taken and its outer spaces dropped: "  Where is Ann?
// " comes back as "Where is Ann?".
INSTANTIATE_TEST_SUITE_P(
    Forms, CloudReplyForms,
    ::testing::Values(
        TextCase{"content_events_are_joined", ChatReplyForm::ContentEvents,
                 "Ann waits\nby the  pier.", "Where?", "Ann waits\nby the  pier."},
        TextCase{"completion", ChatReplyForm::Completion, "At the pier.", "Where?", "At the pier."},
        TextCase{"top_level_content", ChatReplyForm::TopLevelContent, "At the pier.", "Where?",
                 "At the pier."},
        TextCase{"default_echoes_the_last_line_of_the_turn", ChatReplyForm::ContentEvents, nullptr,
                 "Answer from the sources.\n  Where is Ann?  \n\n",
                 R"(You wrote: "Where is Ann?")"},
        TextCase{"no_text_at_all", ChatReplyForm::ContentEvents, "", "Where?",
                 std::string(NO_REPLY_SENTENCE)}),
    [](const auto& param_info) { return param_info.param.name; });

// One way a send can go, with the number of requests it may cost. The counts matter as much as the
// text, since they show whether a refresh and a second attempt took place.
struct FailureCase {
    std::string name;
    // Takes the fixture by reference so that a case can change tokens and faults of the running
    // test.
    std::function<void(CloudReply&)> arrange;
    // The reply text, or the failure: its text (the beginning when `prefix`)
    // and its kind and record.
    std::expected<std::string, Rejection> outcome;
    std::size_t attempts;   // requests to the chat route
    std::size_t refreshes;  // requests to the refresh route
    // Set where the message ends in detail that the case does not fix, so only its beginning is
    // compared.
    bool prefix = false;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class CloudReplyFailure : public CloudReply, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(CloudReplyFailure, ReadsAsTheSendsError) {
    const FailureCase& c = GetParam();
    c.arrange(*this);
    // Scripted for failing cases too: if a request got through against expectation, the reply
    // would be "At the pier." and the check below would show it.
    chat().answer_with({ChatReplyForm::Completion, "At the pier."});

    auto text = reply();
    if (c.outcome) {
        ASSERT_TRUE(text.has_value()) << text.error().message;
        EXPECT_EQ(*text, *c.outcome);
    } else {
        // Prints the reply that came instead of the expected failure; the checks below need an
        // error to read.
        ASSERT_FALSE(text.has_value()) << *text;
        const Rejection& expected = c.outcome.error();
        if (c.prefix) {
            EXPECT_TRUE(text.error().message.starts_with(expected.message)) << text.error().message;
        } else {
            EXPECT_EQ(text.error().message, expected.message);
        }
        // Kind and record are compared in every failing case, also where only the beginning of the
        // message is.
        EXPECT_EQ(text.error().kind, expected.kind);
        EXPECT_EQ(text.error().record, expected.record);
    }
    // Read after the reply has ended, so the counts cover the first attempt, the refresh and any
    // repeat. The expired-token case needs two chat requests around one refresh.
    EXPECT_EQ(requests_to(CLOUD_CHAT_PATH), c.attempts);
    EXPECT_EQ(requests_to(REFRESH), c.refreshes);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, CloudReplyFailure,
    ::testing::Values(
        FailureCase{"expired_token_is_refreshed", [](auto& test) { test.let_access_expire(); },
                    "At the pier.", 2, 1},
        // The refresh cannot mend it: the sign-in is over, or the service is down for now.
        FailureCase{"refresh_token_refused",
                    [](auto& test) {
                        // The expired token makes the chat route answer 401, which starts the
                        // refresh; the unknown refresh token then makes that fail. The chat
                        // request is not repeated, hence one request on each route.
                        test.let_access_expire();
                        test.store_unknown_refresh_token();
                    },
                    std::unexpected("Authentication failed"), 1, 1},
        FailureCase{"refresh_fails_for_now",
                    [](auto& test) {
                        test.let_access_expire();
                        // The 503 meets only the refresh, and the reply reads the same as for a
                        // refused refresh token.
                        test.faults().set("POST", std::string(REFRESH),
                                          {.status = 503, .body = "{}"});
                    },
                    std::unexpected("Authentication failed"), 1, 1},
        FailureCase{"refresh_answer_unreadable",
                    [](auto& test) {
                        test.let_access_expire();
                        // A successful status with an empty object: the refresh is answered but
                        // yields no usable tokens, which reads differently from a refused one.
                        test.faults().set("POST", std::string(REFRESH),
                                          {.status = 200, .body = "{}"});
                    },
                    std::unexpected("Failed to parse refresh response: "), 1, 1, true},
        // The answer after the refresh is final, whatever its status.
        FailureCase{"refused_again_after_refresh",
                    [](auto& test) {
                        test.let_access_expire();
                        // The fault is set only while the refresh is running. Set earlier, it
                        // would already answer the first chat request, and the text could not show
                        // that the second answer is the one reported.
                        test.during_refresh([&test] {
                            test.fault_chat({.status = 401, .body = R"({"second":1})"});
                        });
                    },
                    std::unexpected(R"(Failed to get response: HTTP 401 - {"second":1})"), 2, 1},
        // Without a token there is nothing to refresh.
        FailureCase{"signed_out", [](auto& test) { test.forget_tokens(); },
                    std::unexpected("Failed to get response: HTTP 401 - " + EXPIRED_BEARER), 1, 0},
        FailureCase{"server_error",
                    [](auto& test) { test.fault_chat({.status = 500, .body = R"({"e":"down"})"}); },
                    std::unexpected(R"(Failed to get response: HTTP 500 - {"e":"down"})"), 1, 0},
        FailureCase{"dropped_connection",
                    [](auto& test) {
                        // No HTTP status arrives, so the error is of the unavailable kind and
                        // names the service in its record; no refresh follows.
                        test.fault_chat({.break_answer = standins::BreakAnswer::DropConnection});
                    },
                    std::unexpected(Rejection::unavailable("Network error: ", "cloud_service")), 1,
                    0, true}),
    [](const auto& param_info) { return param_info.param.name; });

// Shortens the long timeout to 100 ms and lets the chat route stay silent, so the wait itself ends
// the request. The message must name the configured limit.
TEST_F(CloudReply, APostThatRunsOutOfTimeEndsWithTheLimit) {
    auth::AuthConfig config = auth::make_auth_config(m_cloud->url(""));
    config.long_timeout_ms = 100;
    // Replaces the fixture's state before the call, since the limit comes from the state's
    // configuration.
    m_state = state_with(config);
    fault_chat({.break_answer = standins::BreakAnswer::NeverAnswer});

    auto text = reply();
    ASSERT_FALSE(text.has_value()) << *text;
    EXPECT_EQ(text.error().message, "Request timeout after 100ms");
    EXPECT_TRUE(testing::lacks(text.error(), "cloud_service"));
}

}  // namespace
}  // namespace tolvane::chat
