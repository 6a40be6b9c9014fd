// The reply of a registered model endpoint: what it asks for, how it reads a
// streamed answer and forwards its tokens, and how it fails, against a
// scripted loopback endpoint and against a real llama-server.

#include "chat/remote_reply.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "llama_server.hpp"
#include "model_providers/endpoint_client.hpp"
#include "model_providers/endpoint_probe.hpp"
#include "support/loopback_http_server.hpp"

namespace tolvane::chat {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using ::testing::Eq;
using ::testing::StartsWith;
using tolvane::testing::LoopbackHttpServer;
using tolvane::testing::LoopbackReply;
using tolvane::testing::LoopbackRequest;

// Expected when the silence limit runs out before a response head has arrived; STALLED is expected
// once the head is there, whether or not a token came after it.
constexpr std::string_view NEVER_RESPONDED =
    "The model endpoint accepted the connection but never responded.";
constexpr std::string_view STALLED = "The model endpoint stalled (no tokens received).";

// One server-sent event carrying `text` as its token.
std::string token_event(std::string_view text) {
    // The nested braces build {"choices":[{"delta":{"content":text}}]}. Because dump() escapes
    // quotes and line breaks, a token such as "\n" still fits on a single data line.
    const nlohmann::json chunk = {{"choices", {{{"delta", {{"content", text}}}}}}};
    // The blank line ends the event, so several results can be joined into one chunk and still be
    // read as separate events.
    return "data: " + chunk.dump() + "\n\n";
}

// Each element of `chunks` is one piece for the server to send. Tests that need a gap or a stall
// set it on the returned value.
LoopbackReply event_stream(std::vector<std::string> chunks) {
    return {.headers = {{"Content-Type", "text/event-stream"}}, .chunks = std::move(chunks)};
}

// One reply of the backend with the events it sent recorded; `on_token` lets
// a test act at the moment a token is forwarded (the events go out on the
// reply's own thread, while the endpoint is between two pieces).
class RemoteReply : public ::testing::Test {
protected:
    // The sender is not part of the fixture object, yet the lambda captures `this`; TearDown has
    // to take it out again before the fixture is destroyed.
    void SetUp() override {
        set_chat_event_sender([this](std::string_view name, std::string json) -> TextResult<void> {
            std::string token;
            // The token is read here because the JSON is moved into m_sent a few lines further
            // down.
            if (name == "chat:token") token = nlohmann::json::parse(json).at("token");
            {
                // The lock covers the recording alone. It is released before on_token runs, so a
                // callback may call sent() or tokens() without locking the same mutex twice.
                std::lock_guard lock(m_mutex);
                m_sent.emplace_back(name, std::move(json));
            }
            // By now the event is already recorded, so a callback that looks at tokens() finds its
            // own token there.
            if (name == "chat:token" && on_token) on_token(token);
            return {};
        });
    }
    void TearDown() override { set_chat_event_sender({}); }

    // Runs one whole reply and returns when it has ended. The members are read at the time of the
    // call, so a test changes input, prompt, provider or limits beforehand; a base_url set on the
    // provider is overwritten here.
    TextResult<std::string> reply(std::string base_url) {
        provider.base_url = std::move(base_url);
        // These two ids come back as projectId and conversationId in the expected event JSON, and
        // match the ids in `input`.
        const SendEvents events("novel", "c-1");
        return remote_reply({.input = input,
                             .prompt = prompt,
                             .provider = provider,
                             .stop = stop,
                             .events = events,
                             .limits = limits});
    }

    // Returns a copy made under the lock, so a caller can walk through it while further events are
    // being recorded.
    std::vector<std::pair<std::string, std::string>> sent() const {
        std::lock_guard lock(m_mutex);
        return m_sent;
    }

    // The token texts forwarded, in order.
    std::vector<std::string> tokens() const {
        std::vector<std::string> texts;
        for (const auto& [name, json] : sent()) {
            if (name == "chat:token") texts.push_back(nlohmann::json::parse(json).at("token"));
        }
        return texts;
    }

    SendChatMessageInput input{.project_id = "novel", .conversation_id = "c-1", .content = "Hi"};
    PreparedPrompt prompt{.text = "Hi"};
    ModelProvider provider{.id = "p-1", .label = "Writer", .model = "writer"};
    // Starting at true also checks the clearing: a reply that left the flag alone would see a stop
    // nobody raised in that test.
    std::atomic<bool> stop{true};  // the reply clears it when it starts
    // Ten seconds is far more than a loopback answer needs, so this limit stays out of the way in
    // most tests; RemoteSilence lowers it to 200ms.
    RemoteLimits limits{.tick = 20ms, .silence = 10s};
    // Empty unless a test sets it, which it must do before reply(), since the sender calls it from
    // the reply's thread.
    std::function<void(const std::string& token)> on_token;

private:
    // Mutable so that the const accessor sent() can lock it.
    mutable std::mutex m_mutex;
    std::vector<std::pair<std::string, std::string>> m_sent;
};

// The second chunk holds two events and must give two tokens, so forwarding follows the events and
// not the pieces on the wire. The closing [DONE] line produces no event of its own.
TEST_F(RemoteReply, ForwardsEachTokenAfterOneThinkingEvent) {
    LoopbackHttpServer server([](const LoopbackRequest&) {
        return event_stream(
            {token_event("Hel"), token_event("lo \"you\"") + token_event("!"), "data: [DONE]\n\n"});
    });
    const auto text = reply(server.url("/v1"));
    ASSERT_TRUE(text.has_value()) << text.error();
    EXPECT_EQ(*text, "Hello \"you\"!");
    // The payloads are compared as raw strings, so the order of the keys and the escaping of the
    // quotes inside the token are part of what is checked.
    EXPECT_EQ(
        sent(),
        (std::vector<std::pair<std::string, std::string>>{
            {"chat:thinking", R"({"projectId":"novel","conversationId":"c-1","thinking":true})"},
            {"chat:token", R"({"projectId":"novel","conversationId":"c-1","token":"Hel"})"},
            {"chat:token", R"({"projectId":"novel","conversationId":"c-1","token":"lo \"you\""})"},
            {"chat:token", R"({"projectId":"novel","conversationId":"c-1","token":"!"})"}}));
}

// has_context is copied into the prepared prompt, while `context` becomes the system turn; nullopt
// asks for the default system sentence. `messages` is the complete array expected in the request
// body.
struct RequestCase {
    std::string_view name;
    std::optional<std::string> context;
    bool has_context;
    nlohmann::json messages;

    friend void PrintTo(const RequestCase& c, std::ostream* out) { *out << c.name; }
};

// RemoteReply already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class RemoteRequest : public RemoteReply, public ::testing::WithParamInterface<RequestCase> {};

TEST_P(RemoteRequest, PostsTheConversationToChatCompletions) {
    LoopbackHttpServer server(
        [](const LoopbackRequest&) { return event_stream({token_event("ok")}); });
    // Both turns are set for every row, so a row whose expected messages lack them shows that the
    // reply left the history out.
    input.history = {{"user", "Earlier"}, {"assistant", "Answer"}};
    input.context = GetParam().context;
    // The prompt text differs from input.content, which is just "Hi"; the expected user turn
    // therefore proves that the prepared text is what gets sent.
    prompt = {.text = "Material\n\nHi", .has_context = GetParam().has_context};
    // The two trailing slashes must be dropped: "/v1//" has to lead to the target
    // "/v1/chat/completions".
    ASSERT_TRUE(reply(server.url("/v1//")).has_value());

    const std::vector<LoopbackRequest> requests = server.requests();
    // Exactly one request: the reply neither probes the endpoint first nor asks twice.
    ASSERT_EQ(requests.size(), 1U);
    const LoopbackRequest& request = requests[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/v1/chat/completions");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    // Parsed JSON is compared, so key order does not matter here, but an additional field in the
    // body would fail the test.
    EXPECT_EQ(
        nlohmann::json::parse(request.body),
        (nlohmann::json{{"model", "writer"}, {"messages", GetParam().messages}, {"stream", true}}));
}

// The three turns shared by the rows below. They repeat the history and prompt text set in the
// test body, so a change there has to be made here too.
const nlohmann::json EARLIER = {{"role", "user"}, {"content", "Earlier"}};
const nlohmann::json ANSWER = {{"role", "assistant"}, {"content", "Answer"}};
const nlohmann::json USER_TURN = {{"role", "user"}, {"content", "Material\n\nHi"}};

// Two pairs that each start with a string make a JSON object. A braced list of such objects, as in
// the rows below, becomes an array instead.
nlohmann::json system_turn(std::string_view text) {
    return {{"role", "system"}, {"content", text}};
}

// With has_context false the order is system turn, history, user turn. With has_context true the
// history disappears and two messages remain, but the system turn is still sent.
INSTANTIATE_TEST_SUITE_P(
    Table, RemoteRequest,
    ::testing::Values(RequestCase{"default_system_prompt",
                                  std::nullopt,
                                  false,
                                  {system_turn("You are a helpful writing assistant."), EARLIER,
                                   ANSWER, USER_TURN}},
                      RequestCase{"own_system_prompt",
                                  "Be terse.",
                                  false,
                                  {system_turn("Be terse."), EARLIER, ANSWER, USER_TURN}},
                      RequestCase{"material_stands_in_for_the_history",
                                  "Be terse.",
                                  true,
                                  {system_turn("Be terse."), USER_TURN}}),
    [](const auto& tested) { return std::string(tested.param.name); });

// A nullopt in `authorization` means that the request must carry no such header at all, not an
// empty one.
struct KeyCase {
    std::string_view name;
    std::optional<std::string> api_key;
    std::optional<std::string> authorization;

    friend void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }
};

class RemoteKey : public RemoteReply, public ::testing::WithParamInterface<KeyCase> {};

// The key may travel over plain http here because the server is on the loopback interface; the
// test for another machine, further down, expects a refusal.
TEST_P(RemoteKey, IsSentAsABearerTokenOnlyWhenThereIsOne) {
    LoopbackHttpServer server(
        [](const LoopbackRequest&) { return event_stream({token_event("ok")}); });
    provider.api_key = GetParam().api_key;
    ASSERT_TRUE(reply(server.url("/v1")).has_value());
    ASSERT_EQ(server.requests().size(), 1U);
    EXPECT_EQ(server.requests()[0].header("Authorization"), GetParam().authorization);
}

// An empty key counts as no key. Without that rule the second row would send "Bearer " with
// nothing after it.
INSTANTIATE_TEST_SUITE_P(Table, RemoteKey,
                         ::testing::Values(KeyCase{"none", std::nullopt, std::nullopt},
                                           KeyCase{"empty", "", std::nullopt},
                                           KeyCase{"given", "sk-1", "Bearer sk-1"}),
                         [](const auto& tested) { return std::string(tested.param.name); });

// 192.0.2.0/24 is reserved for documentation: nothing answers there, and the
// refusal must come before any attempt to connect.
TEST_F(RemoteReply, NeverSendsAKeyInTheClearToAnotherMachine) {
    provider.api_key = "sk-1";
    const auto started = Clock::now();
    EXPECT_EQ(reply("http://192.0.2.1:8000/v1").error(),
              model_providers::KEY_OVER_PLAIN_HTTP_REFUSED);
    // The time limit backs up the error text: waiting for an address that does not answer would be
    // expected to take longer than this.
    EXPECT_LT(Clock::now() - started, 1s);
}

// `tokens` and `reply` are listed separately because they can differ: when the tokens are all
// blank they are still forwarded, but the reply becomes a fixed sentence.
struct FramingCase {
    std::string_view name;
    std::vector<std::string> chunks;
    std::vector<std::string> tokens;
    std::string reply;

    friend void PrintTo(const FramingCase& c, std::ostream* out) { *out << c.name; }
};

class RemoteFraming : public RemoteReply, public ::testing::WithParamInterface<FramingCase> {};

// The gap keeps the pieces apart on the wire, so a line really is split.
TEST_P(RemoteFraming, ReadsTheStreamLineByLine) {
    // The handler runs inside the server and captures nothing; GetParam() is static, so it can be
    // called there without the fixture.
    LoopbackHttpServer server([](const LoopbackRequest&) {
        LoopbackReply answer = event_stream(GetParam().chunks);
        answer.chunk_gap = 30ms;
        return answer;
    });
    const auto text = reply(server.url("/v1"));
    ASSERT_TRUE(text.has_value()) << text.error();
    EXPECT_EQ(*text, GetParam().reply);
    EXPECT_EQ(tokens(), GetParam().tokens);
}

// Kept as a constant so that one row can cut it at byte 20. The first piece is then data:
// {"choices":[{" and the second begins with delta, in the middle of a JSON key.
const std::string HELLO_EVENT = token_event("Hello");

// Comment, event, id and retry lines add nothing to the reply. After [DONE] both the rest of the
// same chunk and the next chunk are ignored. A last data line counts even if the stream ends
// without a line break. Whitespace is kept when there is other text, so " Hi" and "\n" give "
// Hi\n"; a reply of nothing but whitespace, or of no tokens, is replaced by the fallback sentence
// and is still a success.
INSTANTIATE_TEST_SUITE_P(
    Table, RemoteFraming,
    ::testing::Values(
        FramingCase{"comment_and_event_lines",
                    {": keep-alive\n\n", "event: message\n" + token_event("Hel"),
                     "id: 7\nretry: 10\n" + token_event("lo")},
                    {"Hel", "lo"},
                    "Hello"},
        FramingCase{"crlf_line_ends",
                    {"data: {\"choices\":[{\"delta\":{\"content\":\"Hel\"}}]}\r\n\r\n",
                     ": ping\r\ndata: {\"choices\":[{\"delta\":{\"content\":\"lo\"}}]}\r\n\r\n"},
                    {"Hel", "lo"},
                    "Hello"},
        FramingCase{"line_split_across_chunks",
                    {HELLO_EVENT.substr(0, 20), HELLO_EVENT.substr(20) + token_event(" there")},
                    {"Hello", " there"},
                    "Hello there"},
        FramingCase{
            "done_ends_the_stream",
            {token_event("a") + "data: [DONE]\n\n" + token_event("never"), token_event("nor this")},
            {"a"},
            "a"},
        FramingCase{"last_line_without_line_end",
                    {token_event("a"), "data: {\"choices\":[{\"delta\":{\"content\":\"b\"}}]}"},
                    {"a", "b"},
                    "ab"},
        FramingCase{
            "kept_untrimmed", {token_event(" Hi"), token_event("\n")}, {" Hi", "\n"}, " Hi\n"},
        FramingCase{"whitespace_only_tokens",
                    {token_event(" "), token_event("\n\t")},
                    {" ", "\n\t"},
                    "I couldn't generate a response. The local LLM may need more context."},
        FramingCase{"no_tokens",
                    {"data: [DONE]\n\n"},
                    {},
                    "I couldn't generate a response. The local LLM may need more context."}),
    [](const auto& tested) { return std::string(tested.param.name); });

// `error` is a matcher rather than a string because a read error ends in transport details that
// are not fixed; that row checks the beginning only.
struct FailureCase {
    std::string_view name;
    LoopbackReply answer;
    ::testing::Matcher<const std::string&> error;

    friend void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }
};

class RemoteFailure : public RemoteReply, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(RemoteFailure, EndsTheReplyWithItsSentence) {
    LoopbackHttpServer server([](const LoopbackRequest&) { return GetParam().answer; });
    const auto text = reply(server.url("/v1"));
    ASSERT_FALSE(text.has_value()) << *text;
    EXPECT_THAT(text.error(), GetParam().error);
}

// Gives the body in one piece, in contrast to the 503 row below, which sends its body in chunks.
LoopbackReply plain(int status, std::string body) {
    return {.status = status, .body = std::move(body)};
}

// An error object or a broken connection fails the reply even after a token was forwarded, so
// "partial" is not returned. 401 and 403 share one sentence and leave out the body. 404 and 5xx
// append the body, trimmed, so "  overloaded\n" ends as "overloaded"; a chunked body is collected
// first, "over" plus "loaded". The last row promises 500 bytes and delivers one event, which makes
// the end of the connection a read error instead of a normal end.
INSTANTIATE_TEST_SUITE_P(
    Table, RemoteFailure,
    ::testing::Values(
        FailureCase{"error_object_mid_stream",
                    event_stream({token_event("partial"),
                                  R"(data: {"error":{"message":"model crashed","code":500}})"
                                  "\n\n",
                                  token_event("never")}),
                    Eq("model crashed")},
        FailureCase{"unauthorized", plain(401, "bad key"),
                    Eq("The model endpoint rejected the API key.")},
        FailureCase{"forbidden", plain(403, ""), Eq("The model endpoint rejected the API key.")},
        FailureCase{"not_found", plain(404, R"({"error":"no model writer"})"),
                    Eq("Model or endpoint not found (404) — check the model name and URL. "
                       R"({"error":"no model writer"})")},
        FailureCase{"server_error", plain(500, "  overloaded\n"),
                    Eq("Model endpoint error 500: overloaded")},
        FailureCase{"server_error_streamed",
                    LoopbackReply{.status = 503, .chunks = {"over", "loaded"}},
                    Eq("Model endpoint error 503: overloaded")},
        FailureCase{"body_cut_short",
                    LoopbackReply{.raw = "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n"
                                         "Content-Length: 500\r\n\r\n" +
                                         token_event("a")},
                    StartsWith("Stream read error: ")}),
    [](const auto& tested) { return std::string(tested.param.name); });

// A failed connection has its own opening words, distinct from the read error of a connection that
// broke later. The detail after the colon is left unchecked.
TEST_F(RemoteReply, AClosedPortIsAnUnreachableEndpoint) {
    const auto text =
        reply("http://127.0.0.1:" + std::to_string(LoopbackHttpServer::unused_port()) + "/v1");
    ASSERT_FALSE(text.has_value()) << *text;
    EXPECT_THAT(text.error(), StartsWith("Cannot reach the model endpoint: "));
}

struct SilenceCase {
    std::string_view name;
    LoopbackReply answer;
    std::string_view error;

    friend void PrintTo(const SilenceCase& c, std::ostream* out) { *out << c.name; }
};

class RemoteSilence : public RemoteReply, public ::testing::WithParamInterface<SilenceCase> {};

TEST_P(RemoteSilence, IsGivenUpAfterTheLimit) {
    LoopbackHttpServer server([](const LoopbackRequest&) { return GetParam().answer; });
    // Must stay well below the 30s stalls in the table, so that it is the limit that ends the
    // reply and not the endpoint.
    limits.silence = 200ms;
    const auto started = Clock::now();
    const auto text = reply(server.url("/v1"));
    ASSERT_FALSE(text.has_value()) << *text;
    EXPECT_EQ(text.error(), GetParam().error);
    // The lower bound catches a reply that gives up too early, the upper one a reply that waits
    // for the endpoint or for the default limit of 10s.
    EXPECT_GE(Clock::now() - started, 200ms);
    EXPECT_LT(Clock::now() - started, 3s);
}

// The first row holds back the head itself, the second the first chunk, the third the end of the
// stream. The last one fails although "a" was received, whereas a stop raised by the user keeps
// the text so far.
INSTANTIATE_TEST_SUITE_P(
    Table, RemoteSilence,
    ::testing::Values(
        SilenceCase{"before_the_head", LoopbackReply{.stall = 30s}, NEVER_RESPONDED},
        // The head arrives, then nothing: an answer that stalled.
        SilenceCase{"after_the_head", LoopbackReply{.chunks = {token_event("a")}, .chunk_gap = 30s},
                    STALLED},
        SilenceCase{"mid_stream",
                    LoopbackReply{.chunks = {token_event("a")}, .stall_after_chunks = 30s},
                    STALLED}),
    [](const auto& tested) { return std::string(tested.param.name); });

// A stop is a success and not an error, so each row names the reply text expected from it.
struct StopCase {
    std::string_view name;
    std::vector<std::string> chunks;  // empty: the endpoint never answers
    // The stop is raised when this many tokens were forwarded; 0: when the request arrives.
    std::size_t stop_after_tokens;
    std::string reply;

    friend void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }
};

class RemoteStop : public RemoteReply, public ::testing::WithParamInterface<StopCase> {};

// The endpoint goes silent for far longer than the test runs; only the stop ends the reply.
TEST_P(RemoteStop, EndsTheSilentStreamWithinATick) {
    // Written on the server's thread or the reply's thread and read by the test, hence atomic. It
    // holds the clock's tick count, with 0 meaning that no stop was raised.
    std::atomic<Clock::rep> stopped_at{0};
    // The time is stored before the flag is set, so a reply that sees the flag cannot end before
    // stopped_at has its value.
    const auto raise_stop = [this, &stopped_at] {
        stopped_at = Clock::now().time_since_epoch().count();
        stop = true;
    };
    LoopbackHttpServer server([&raise_stop](const LoopbackRequest&) {
        // The request arrives after the reply has started and cleared the flag, so a stop raised
        // here is not wiped out again.
        if (GetParam().stop_after_tokens == 0) raise_stop();
        // No head is sent, so the stop has to interrupt the wait for the response and not the
        // reading of a stream.
        if (GetParam().chunks.empty()) return LoopbackReply{.stall = 30s};
        LoopbackReply answer = event_stream(GetParam().chunks);
        answer.stall_after_chunks = 30s;
        return answer;
    });
    std::size_t forwarded = 0;
    on_token = [&forwarded, &raise_stop](const std::string&) {
        // The count is raised before the comparison and starts at 1, so a row with 0 never matches
        // here. Equality also makes the stop fire once, even if more tokens follow.
        if (++forwarded == GetParam().stop_after_tokens) raise_stop();
    };
    const auto text = reply(server.url("/v1"));
    // Taken before the checks, so their cost is not counted as part of the delay.
    const auto ended = Clock::now();
    ASSERT_TRUE(text.has_value()) << text.error();
    EXPECT_EQ(*text, GetParam().reply);
    ASSERT_NE(stopped_at.load(), 0);
    // 500ms equals 25 ticks of 20ms, which leaves room for a busy machine and is still far below
    // the 10s silence limit and the 30s stall.
    EXPECT_LT(ended - Clock::time_point(Clock::duration(stopped_at.load())), 500ms);
}

// Text received before the stop is returned, "Hel" and "lo" as "Hello". With nothing received, or
// only a blank token, the reply is the fixed sentence.
INSTANTIATE_TEST_SUITE_P(
    Table, RemoteStop,
    ::testing::Values(StopCase{"before_the_head", {}, 0, "Response stopped."},
                      StopCase{"after_tokens", {token_event("Hel"), token_event("lo")}, 2, "Hello"},
                      StopCase{"after_blank_tokens", {token_event(" ")}, 1, "Response stopped."}),
    [](const auto& tested) { return std::string(tested.param.name); });

// A real OpenAI-compatible server: llama-server with the chain model. Its chat
// template wraps the prompt in markers the chain does not continue, so what it
// streams is the filler token until the small context is full; what is stable
// is that it streams several tokens and ends. It wants its key, so the bearer
// token really travels.
class LlamaServerReply : public RemoteReply {
protected:
    // One server serves the whole suite, so the tests share it and must not depend on each other's
    // requests.
    static void SetUpTestSuite() { s_server = std::make_unique<testing::LlamaServer>(); }
    static void TearDownTestSuite() { s_server.reset(); }
    void SetUp() override {
        // The base SetUp has to run as well, otherwise no sender is registered and sent() stays
        // empty. A fatal failure on the next line keeps the test body from running.
        RemoteReply::SetUp();
        ASSERT_TRUE(s_server->ready());
    }

    static std::unique_ptr<testing::LlamaServer> s_server;
};

std::unique_ptr<testing::LlamaServer> LlamaServerReply::s_server;

TEST_F(LlamaServerReply, StreamsTheReplyTokenByTokenUntilItEnds) {
    provider.model = std::string(testing::LlamaServer::MODEL);
    provider.api_key = std::string(testing::LlamaServer::API_KEY);
    prompt = {.text = "a"};
    const auto text = reply(s_server->base_url());
    ASSERT_TRUE(text.has_value()) << text.error();
    const std::vector<std::string> forwarded = tokens();
    // A single token would also satisfy the comparison below; more than one shows that the answer
    // came in pieces.
    EXPECT_GT(forwarded.size(), 1U);
    std::string joined;
    for (const std::string& token : forwarded) joined += token;
    // Holds because the reply is the untrimmed sum of its tokens, provided that they are not all
    // blank.
    EXPECT_EQ(*text, joined);
    EXPECT_EQ(sent().front().first, "chat:thinking");
}

TEST_F(LlamaServerReply, AWrongKeyIsRejected) {
    provider.model = std::string(testing::LlamaServer::MODEL);
    provider.api_key = "sk-wrong";
    EXPECT_EQ(reply(s_server->base_url()).error(), "The model endpoint rejected the API key.");
    // The rejection comes from the status, before anything is streamed, so no token may have
    // reached the sender.
    EXPECT_TRUE(tokens().empty());
}

TEST_F(LlamaServerReply, TheEndpointTestListsTheServedModel) {
    const auto ids = model_providers::list_endpoint_models(
        s_server->base_url(), std::string(testing::LlamaServer::API_KEY));
    ASSERT_TRUE(ids.has_value()) << ids.error();
    EXPECT_EQ(*ids, std::vector<std::string>{std::string(testing::LlamaServer::MODEL)});
    // A missing key gives the same sentence as the wrong key in the test above, and this call
    // shares that wording with the reply.
    EXPECT_EQ(model_providers::list_endpoint_models(s_server->base_url(), std::nullopt).error(),
              "The model endpoint rejected the API key.");
}

}  // namespace
}  // namespace tolvane::chat
