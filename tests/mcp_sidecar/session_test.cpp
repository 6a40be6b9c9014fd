// The MCP session driven line by line as a host would: the handshake and its
// version negotiation, the method table, tool-call refusals, and the end of
// input with answers still owed.

#include <gtest/gtest.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "programs/tolvane-mcp/guide.hpp"
#include "programs/tolvane-mcp/mcp_session.hpp"
#include "sidecar_fixture.hpp"

namespace tolvane::mcp {
namespace {

using namespace std::chrono_literals;
using testing::FakeBridge;
using testing::LoopbackReply;
using testing::LoopbackRequest;

// Builds the first message of a host. The version is passed on unchecked, so tests can send ones
// that were never published; the id defaults to 1, which is what most tests look their answer up
// by.
std::string initialize_line(std::string_view version, int id = 1) {
    return nlohmann::json{{"jsonrpc", "2.0"},
                          {"id", id},
                          {"method", "initialize"},
                          {"params",
                           {{"protocolVersion", version},
                            {"capabilities", nlohmann::json::object()},
                            {"clientInfo", {{"name", "host"}, {"version", "7"}}}}}}
        .dump();
}

// With params left at null the member is omitted altogether, so a test that needs a literal
// "params":null has to write its line by hand.
std::string request_line(int id, std::string_view method, nlohmann::json params = nullptr) {
    nlohmann::json message = {{"jsonrpc", "2.0"}, {"id", id}, {"method", method}};
    if (!params.is_null()) message["params"] = std::move(params);
    return message.dump();
}

// A host: scripted input lines, then the end of input; answers collected by id.
class ScriptedHost {
public:
    explicit ScriptedHost(std::vector<std::string> lines) : m_lines(lines.begin(), lines.end()) {}

    // Hands out one line per call and nullopt once they are used up, which the session takes as
    // the end of input. The queue is read without the lock, so one thread at a time may call this.
    // The function keeps a pointer to the host, which must outlive the session.
    LineSource source() {
        return [this]() -> std::optional<std::string> {
            if (m_lines.empty()) return std::nullopt;
            std::string line = m_lines.front();
            m_lines.pop_front();
            return line;
        };
    }
    // Answers can be written from several threads, hence the lock. The line is copied into a
    // string because a view promises nothing once the call has returned. True tells the session
    // that the line was written.
    LineSink sink() {
        return [this](std::string_view line) {
            std::lock_guard lock(m_mutex);
            m_written.emplace_back(line);
            return true;
        };
    }
    // Gives the answers in the order they were written. Parsing throws on a line that is not JSON,
    // so each test that looks at the answers also checks that they are well formed.
    std::vector<nlohmann::json> answers() const {
        std::lock_guard lock(m_mutex);
        std::vector<nlohmann::json> out;
        for (const std::string& line : m_written) out.push_back(nlohmann::json::parse(line));
        return out;
    }
    // Finds the first answer with this number as its id; answers whose id is null or a string do
    // not match. Without a match the result is null, and looking up a member of that gives null
    // again, so a missing answer fails the comparison instead of throwing.
    nlohmann::json answer(int id) const {
        for (const nlohmann::json& a : answers()) {
            if (a["id"] == id) return a;
        }
        return nullptr;
    }

private:
    std::deque<std::string> m_lines;
    // Mutable so that the const readers can lock it.
    mutable std::mutex m_mutex;
    std::vector<std::string> m_written;
};

// A whole scripted session over a bridge that answers each request with the same healthy reply.
// Building it reads nothing yet: a test calls handshake() first and serve() after it.
struct Session {
    explicit Session(std::vector<std::string> lines, SessionOptions options = {})
        : fixture(FakeBridge::always(200, R"({"status":"ok","user_id":"u","mcp_session_id":"m"})")),
          host(std::move(lines)),
          session(fixture.sidecar, host.source(), host.sink(), options) {}

    // The order matters: members are built from top to bottom and destroyed in reverse, so the
    // session that refers to the sidecar and the host is made last and goes first.
    testing::SidecarOnFakeBridge fixture;
    ScriptedHost host;
    McpSession session;
};

struct VersionCase {
    const char* requested;
    const char* answered;
};

class VersionNegotiation : public ::testing::TestWithParam<VersionCase> {};

// Just the handshake runs here, as the negotiated version already stands in the answer to
// initialize.
TEST_P(VersionNegotiation, AnswersTheEarlierOfTheTwo) {
    Session s({initialize_line(GetParam().requested)});
    auto client = s.session.handshake();
    ASSERT_TRUE(client) << client.error();
    EXPECT_EQ(s.host.answer(1)["result"]["protocolVersion"], GetParam().answered);
}

// The results are those of comparing the versions as plain text and answering the smaller.
// "2026-01-01" and "2025-11-25-x" both sort after "2025-11-25" and are answered with that; "2025"
// sorts before it and is echoed, although it is no full date.
INSTANTIATE_TEST_SUITE_P(Table, VersionNegotiation,
                         ::testing::Values(VersionCase{"2025-06-18", "2025-06-18"},
                                           VersionCase{"2024-11-05", "2024-11-05"},
                                           VersionCase{"2025-11-25", "2025-11-25"},
                                           VersionCase{"2026-01-01", "2025-11-25"},
                                           VersionCase{"2025-11-25-x", "2025-11-25"},
                                           VersionCase{"2025", "2025"}));

// A ping may come before initialize: it gets its empty result, and the handshake reads on until
// the initialize arrives.
TEST(Handshake, AnswersPingFirstThenDescribesTheServer) {
    Session s({request_line(0, "ping"), initialize_line("2025-11-25")});
    auto client = s.session.handshake();
    ASSERT_TRUE(client) << client.error();
    // Two layers are unwrapped: the outer one says whether the handshake succeeded, the inner one
    // whether the host described itself.
    ASSERT_TRUE(client->has_value());
    EXPECT_EQ((*client)->name, "host");
    EXPECT_EQ((*client)->version, "7");
    EXPECT_EQ(s.host.answer(0)["result"], nlohmann::json::object());
    nlohmann::json result = s.host.answer(1)["result"];
    EXPECT_EQ(result["capabilities"].dump(), R"({"prompts":{},"resources":{},"tools":{}})");
    EXPECT_EQ(result["serverInfo"].dump(), R"({"name":"tolvane-mcp","version":"0.1.0"})");
    EXPECT_TRUE(result["instructions"].get<std::string>().starts_with(
        "Tolvane Studio MCP: create and manage content"));
}

// What cannot be answered before initialize ends the session: the end of
// input, and a notification.
TEST(Handshake, FailsWithoutAnAnswerOnWhatCannotBeAnswered) {
    // The first list is empty, so input ends at once; the second holds a single notification,
    // which has no id that an answer could name.
    for (const std::vector<std::string>& lines : std::vector<std::vector<std::string>>{
             {}, {R"({"jsonrpc":"2.0","method":"notifications/initialized"})"}}) {
        Session s(lines);
        EXPECT_FALSE(s.session.handshake());
        EXPECT_TRUE(s.host.answers().empty());
    }
}

// A request sent too early, with the code and the beginning of the message it must be answered
// with. Each line uses id 2, which the test expects.
struct EarlyRequestCase {
    const char* name;
    std::string line;
    int code;
    std::string message;  // what the error's message begins with
};

// gtest finds this by its name and signature and prints the row's name with it; otherwise it would
// show the struct as raw bytes.
void PrintTo(const EarlyRequestCase& c, std::ostream* out) {
    *out << c.name;
}

class EarlyRequest : public ::testing::TestWithParam<EarlyRequestCase> {};

// A request before the handshake is answered on its id with what to do, and
// the session reads on: the initialize after it is answered as the first.
TEST_P(EarlyRequest, IsAnsweredAndTheHandshakeGoesOn) {
    // The initialize has id 9, apart from the 2 of the early request, so the two answers cannot be
    // taken for each other.
    Session s({GetParam().line, initialize_line("2025-11-25", 9)});
    auto client = s.session.handshake();
    ASSERT_TRUE(client) << client.error();
    ASSERT_TRUE(client->has_value());
    EXPECT_EQ((*client)->name, "host");
    const std::vector<nlohmann::json> answers = s.host.answers();
    ASSERT_EQ(answers.size(), 2U);
    EXPECT_EQ(answers[0]["id"], 2);
    EXPECT_EQ(answers[0]["error"]["code"], GetParam().code) << answers[0].dump();
    // Just the beginning is compared, so the message may go on with further detail.
    EXPECT_TRUE(answers[0]["error"]["message"].get<std::string>().starts_with(GetParam().message))
        << answers[0].dump();
    EXPECT_EQ(answers[1]["id"], 9);
    EXPECT_EQ(answers[1]["result"]["protocolVersion"], "2025-11-25");
}

// The first two rows are refused for coming too early, and the text names the method that was
// tried. The last two are initialize requests themselves, so their timing is right and the fault
// lies in the params: a version that is the number 5, and one that is missing. Neither uses up the
// handshake, and the correct initialize that follows still succeeds.
INSTANTIATE_TEST_SUITE_P(
    Table, EarlyRequest,
    ::testing::Values(
        EarlyRequestCase{"ToolsList", request_line(2, "tools/list"), INVALID_REQUEST,
                         "tolvane-mcp has not been initialized yet: send the initialize request "
                         "first, then tools/list."},
        EarlyRequestCase{"ToolsCallWithNullParams",
                         R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":null})",
                         INVALID_REQUEST,
                         "tolvane-mcp has not been initialized yet: send the initialize request "
                         "first, then tools/call."},
        EarlyRequestCase{
            "InitializeWithANumberForItsVersion",
            request_line(2, "initialize",
                         {{"protocolVersion", 5}, {"capabilities", nlohmann::json::object()}}),
            INVALID_PARAMS, "Invalid params: invalid type: integer `5`"},
        EarlyRequestCase{
            "InitializeWithoutItsVersion",
            request_line(2, "initialize", {{"capabilities", nlohmann::json::object()}}),
            INVALID_PARAMS, "Invalid params: missing field `protocolVersion`"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(Serving, AnswersEachMethodOfTheTable) {
    Session s({initialize_line("2025-11-25"), request_line(2, "tools/list", {{"cursor", "x"}}),
               request_line(3, "resources/templates/list"), request_line(4, "completion/complete"),
               request_line(5, "logging/setLevel", {{"level", "debug"}}),
               request_line(6, "tasks/get"), request_line(7, "sampling/whatever"),
               request_line(8, "initialize",
                            nlohmann::json::parse(initialize_line("2024-11-05"))["params"]),
               request_line(9, "prompts/get", {{"name", "Init"}}),
               request_line(10, "resources/read", {{"uri", "tolvane://guide/best-practices/"}}),
               request_line(11, "prompts/get", {{"name", "init"}, {"arguments", {{"x", "y"}}}}),
               request_line(12, "resources/list"), request_line(13, "tools/call"),
               R"({"jsonrpc":"2.0","method":"notifications/unknown_thing"})",
               request_line(14, "ping")});
    // handshake() consumes the lines up to and including the first initialize; serve() takes the
    // rest until the source gives nullopt. Complete means that no answer was still owed at the
    // end.
    ASSERT_TRUE(s.session.handshake());
    EXPECT_EQ(s.session.serve(), DrainOutcome::Complete);

    // The cursor "x" sent along has no effect: the whole list comes back at once, and without
    // nextCursor the host has no further page to ask for.
    EXPECT_EQ(s.host.answer(2)["result"]["tools"].size(), 24U);
    EXPECT_FALSE(s.host.answer(2)["result"].contains("nextCursor"));
    EXPECT_EQ(s.host.answer(3)["result"].dump(), R"({"resourceTemplates":[]})");
    EXPECT_EQ(s.host.answer(4)["result"].dump(), R"({"completion":{"values":[]}})");
    // The error for an unknown method has the method's name as its whole message. logging/setLevel
    // gets the same one, in line with the capabilities, which do not list logging.
    EXPECT_EQ(s.host.answer(5)["error"].dump(), R"({"code":-32601,"message":"logging/setLevel"})");
    EXPECT_EQ(s.host.answer(6)["error"].dump(), R"({"code":-32601,"message":"tasks/get"})");
    EXPECT_EQ(s.host.answer(7)["error"].dump(), R"({"code":-32601,"message":"sampling/whatever"})");
    // A second initialize is answered but not negotiated again: it asks for 2024-11-05, which a
    // first one would have been given, and gets 2025-11-25.
    EXPECT_EQ(s.host.answer(8)["result"]["protocolVersion"], "2025-11-25");
    // Names are matched exactly, so "Init" is not "init", and in the next check a trailing slash
    // makes another address. Both errors name what would have worked, so an agent can correct
    // itself.
    EXPECT_EQ(
        s.host.answer(9)["error"].dump(),
        R"({"code":-32602,"data":{"error_code":"not_found","name":"Init"},"message":"tolvane-mcp has no prompt named Init. The one it serves is init."})");
    EXPECT_EQ(
        s.host.answer(10)["error"].dump(),
        R"({"code":-32002,"data":{"error_code":"not_found","uri":"tolvane://guide/best-practices/"},"message":"tolvane-mcp has no resource at tolvane://guide/best-practices/. The one it serves is tolvane://guide/best-practices."})");

    // The argument x is unknown to the prompt and is ignored rather than refused.
    nlohmann::json prompt = s.host.answer(11)["result"];
    ASSERT_EQ(prompt["messages"].size(), 1U);
    EXPECT_EQ(prompt["messages"][0]["role"], "user");
    std::string text = prompt["messages"][0]["content"]["text"];
    EXPECT_TRUE(text.starts_with("You are connected to Tolvane Studio through tolvane-mcp."));
    // The prompt contains the guide itself behind a separator line, so a host that never reads
    // resources still receives it.
    EXPECT_NE(
        text.find("\n\n--- Tolvane MCP best practices (tolvane://guide/best-practices) ---\n\n# "
                  "Tolvane MCP — best practices for agents"),
        std::string::npos);

    nlohmann::json resource = s.host.answer(12)["result"]["resources"][0];
    EXPECT_EQ(resource["uri"], "tolvane://guide/best-practices");
    EXPECT_EQ(resource["mimeType"], "text/markdown");
    // The size counts the bytes of the text, not its characters, so it has to follow the guide
    // when that is edited.
    EXPECT_EQ(resource["size"], guide::text().size());

    EXPECT_EQ(s.host.answer(13)["error"]["code"], INVALID_PARAMS);
    EXPECT_EQ(s.host.answer(14)["result"], nlohmann::json::object());
}

// The order of the checks shows in the codes. A task on a known tool is refused because the tool
// does not support it (-32602), while a task on an unknown tool gives -32603 and not "tool not
// found", so the task is looked at before the name is reported as unknown. Tool names are
// case-sensitive, and the surplus argument x of the last call is let through.
TEST(Serving, RefusesToolCallsItCannotRun) {
    Session s({initialize_line("2025-11-25"),
               request_line(2, "tools/call", {{"name", "no_such_tool"}}),
               request_line(3, "tools/call",
                            {{"name", "list_shots"}, {"task", nlohmann::json::object()}}),
               request_line(4, "tools/call",
                            {{"name", "no_such_tool"}, {"task", nlohmann::json::object()}}),
               request_line(5, "tools/call", {{"name", "Get_health"}}),
               request_line(6, "tools/call", {{"name", "get_health"}, {"arguments", {{"x", 1}}}})});
    ASSERT_TRUE(s.session.handshake());
    s.session.serve();
    EXPECT_EQ(s.host.answer(2)["error"].dump(), R"({"code":-32602,"message":"tool not found"})");
    EXPECT_EQ(s.host.answer(3)["error"].dump(),
              R"({"code":-32602,"message":"Tool does not support task-based invocation"})");
    EXPECT_EQ(s.host.answer(4)["error"].dump(),
              R"({"code":-32603,"message":"Task processing not implemented"})");
    EXPECT_EQ(s.host.answer(5)["error"]["message"], "tool not found");
    EXPECT_EQ(s.host.answer(6)["result"]["structuredContent"]["user_id"], "u");
    // One request for five calls: the four refused ones never reached the bridge, and neither did
    // the handshake.
    EXPECT_EQ(s.fixture.bridge.requests().size(), 1U);
}

// A line the session cannot accept, with the error code and the id its answer must have. The table
// is run twice, once after the handshake and once before it.
struct BadLineCase {
    const char* name;
    std::string line;
    int code;
    nlohmann::json id;  // what the error answer names
};

void PrintTo(const BadLineCase& c, std::ostream* out) {
    *out << c.name;
}

// Opens and closes `depth` arrays inside params. The id stands before them, so it can be read
// before the nesting becomes too deep.
std::string deeply_nested(std::size_t depth) {
    return R"({"jsonrpc":"2.0","id":2,"method":"ping","params":)" + std::string(depth, '[') +
           std::string(depth, ']') + "}";
}

// A request whose params hold what the reader refuses: the id is still read,
// wherever it stands in the line.
std::string out_of_range_params(std::string_view method) {
    // 1e400 is valid JSON grammar but beyond the largest double, about 1.8e308, so the text is
    // well formed and the number still cannot be held.
    return R"({"jsonrpc":"2.0","method":")" + std::string(method) +
           R"(","params":{"name":"get_health","arguments":{"x":1e400}},"id":2})";
}

// The code tells how far reading got. Text that is not JSON is a PARSE_ERROR with a null id, even
// where an id could be seen in it, as in the truncated line. JSON that is no proper request is an
// INVALID_REQUEST, with the id if it is usable: 2 without a version, null for an object as id. If
// just the params are refused, it is INVALID_PARAMS and the id is returned, be it 2 or "k". The
// byte 0xFF never occurs in UTF-8, so that line fails as text.
const auto BAD_LINES = ::testing::Values(
    BadLineCase{"RawInvalidByte", "{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"p\xFFng\"}",
                PARSE_ERROR, nullptr},
    BadLineCase{"Batch", R"([{"jsonrpc":"2.0","id":2,"method":"ping"}])", INVALID_REQUEST, nullptr},
    BadLineCase{"PlainText", "this is not json", PARSE_ERROR, nullptr},
    BadLineCase{"TruncatedJson", R"({"jsonrpc":"2.0","id":2,"meth)", PARSE_ERROR, nullptr},
    // Nesting past the reader's depth in params: the id before it still reads.
    BadLineCase{"DeepNestingInParams", deeply_nested(100'000), INVALID_PARAMS, 2},
    BadLineCase{"NulAfterTheMessage",
                std::string(R"({"jsonrpc":"2.0","id":2,"method":"ping"})") + '\0', PARSE_ERROR,
                nullptr},
    BadLineCase{"NoVersion", R"({"id":2,"method":"ping"})", INVALID_REQUEST, 2},
    BadLineCase{"IdOfNoUsableType", R"({"jsonrpc":"2.0","id":{"n":2},"method":"ping"})",
                INVALID_REQUEST, nullptr},
    BadLineCase{"EmptyObject", "{}", INVALID_REQUEST, nullptr},
    BadLineCase{"ObjectNamingNoMethod", R"({"hello":"world"})", INVALID_REQUEST, nullptr},
    BadLineCase{"NumberOutOfRangeInParams", out_of_range_params("tools/call"), INVALID_PARAMS, 2},
    BadLineCase{"NumberOutOfRangeInInitializeParams", out_of_range_params("initialize"),
                INVALID_PARAMS, 2},
    BadLineCase{"RepeatedKeyInParams",
                R"({"jsonrpc":"2.0","id":"k","method":"ping","params":{"a":1,"a":2}})",
                INVALID_PARAMS, "k"},
    BadLineCase{"NumberOutOfRangeInTheId", R"({"jsonrpc":"2.0","id":1e400,"method":"ping"})",
                PARSE_ERROR, nullptr});

// A named function rather than a lambda, because both suites below use it.
std::string bad_line_name(const ::testing::TestParamInfo<BadLineCase>& param_info) {
    return param_info.param.name;
}

class BadLine : public ::testing::TestWithParam<BadLineCase> {};

// A line that is no message gets its JSON-RPC error, and the session reads on:
// the ping after it is answered and nothing ends.
TEST_P(BadLine, IsAnsweredWithItsErrorAndTheSessionGoesOn) {
    Session s({initialize_line("2025-11-25"), GetParam().line, request_line(3, "ping")});
    ASSERT_TRUE(s.session.handshake());
    EXPECT_EQ(s.session.serve(), DrainOutcome::Complete);
    const std::vector<nlohmann::json> answers = s.host.answers();
    // Exactly three: initialize, the bad line and the ping. The indexes below rely on the answers
    // being written in that order.
    ASSERT_EQ(answers.size(), 3U);
    EXPECT_EQ(answers[1]["jsonrpc"], "2.0");
    EXPECT_EQ(answers[1]["id"], GetParam().id);
    EXPECT_EQ(answers[1]["error"]["code"], GetParam().code) << answers[1].dump();
    EXPECT_EQ(answers[2].dump(), R"({"id":3,"jsonrpc":"2.0","result":{}})");
}

INSTANTIATE_TEST_SUITE_P(Table, BadLine, BAD_LINES, bad_line_name);

class BadFirstLine : public ::testing::TestWithParam<BadLineCase> {};

// Before initialize the same line gets its error, and the handshake reads
// on: the initialize after it is answered.
TEST_P(BadFirstLine, IsAnsweredWithItsErrorAndTheHandshakeGoesOn) {
    // The bad line comes first here, so handshake() has to answer it by itself; serve() is never
    // called.
    Session s({GetParam().line, initialize_line("2025-11-25")});
    auto client = s.session.handshake();
    ASSERT_TRUE(client) << client.error();
    const std::vector<nlohmann::json> answers = s.host.answers();
    ASSERT_EQ(answers.size(), 2U);
    EXPECT_EQ(answers[0]["jsonrpc"], "2.0");
    EXPECT_EQ(answers[0]["id"], GetParam().id);
    EXPECT_EQ(answers[0]["error"]["code"], GetParam().code) << answers[0].dump();
    EXPECT_EQ(answers[1]["id"], 1);
    EXPECT_EQ(answers[1]["result"]["protocolVersion"], "2025-11-25");
}

INSTANTIATE_TEST_SUITE_P(Table, BadFirstLine, BAD_LINES, bad_line_name);

// Having a method but neither a version nor an id, this line is treated like an unknown
// notification. The row "EmptyObject" above, which names no method, does get an error.
TEST(Serving, ALineThatIsNotJsonRpcButNamesAMethodOfNobodysIsSkipped) {
    Session s(
        {initialize_line("2025-11-25"), R"({"method":"host/heartbeat"})", request_line(2, "ping")});
    ASSERT_TRUE(s.session.handshake());
    s.session.serve();
    // The two are the answers to initialize and to the ping; the skipped line adds none.
    EXPECT_EQ(s.host.answers().size(), 2U);
    EXPECT_FALSE(s.host.answer(2).is_null());
}

// A bridge whose answers take a while: the calls run side by side, and one
// still running when input ends is answered within the drain limit.
TEST(Serving, CallsRunAtTheSameTimeAndAreAnsweredAfterInputEnds) {
    testing::SidecarOnFakeBridge fixture([](const LoopbackRequest&) {
        // always() returns a handler, which is called on the spot with an empty request to get the
        // usual reply; the delay is then added to that.
        LoopbackReply reply = FakeBridge::always(
            200, R"({"status":"ok","user_id":"u","mcp_session_id":"m"})")(LoopbackRequest{});
        reply.stall = 400ms;
        return reply;
    });
    std::vector<std::string> lines = {initialize_line("2025-11-25")};
    for (int id = 2; id < 6; ++id) {
        lines.push_back(request_line(id, "tools/call", {{"name", "get_health"}}));
    }
    // The cancellation names call 2, yet the loop below expects an answer to it like the others,
    // so cancelling does not suppress the answer.
    lines.push_back(
        R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":2}})");
    ScriptedHost host(lines);
    // The limit of 5 s lies far above the 400 ms of a call, so a slow machine does not turn this
    // into a timeout.
    McpSession session(fixture.sidecar, host.source(), host.sink(), {.drain_limit = 5s});
    ASSERT_TRUE(session.handshake());
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(session.serve(), DrainOutcome::Complete);
    auto took = std::chrono::steady_clock::now() - started;
    for (int id = 2; id < 6; ++id) EXPECT_FALSE(host.answer(id)["result"].is_null()) << id;
    EXPECT_LT(took, 1500ms);  // four 400 ms calls one after another would take 1.6 s
}

// A host that writes its lines while the session runs and waits for answers.
class LiveHost {
public:
    // Wakes all waiters, because the session waiting for a line and the test waiting for an answer
    // share one condition variable; waking a single one could reach the wrong side.
    void send(std::string line) {
        std::lock_guard lock(m_mutex);
        m_lines.push_back(std::move(line));
        m_changed.notify_all();
    }
    void end_input() {
        std::lock_guard lock(m_mutex);
        m_ended = true;
        m_changed.notify_all();
    }
    // True once an answer with that id has been written, false at the limit.
    bool wait_for_answer(int id, std::chrono::milliseconds limit) {
        std::unique_lock lock(m_mutex);
        // The condition is tested before waiting, so an answer that came earlier is seen at once,
        // and a limit of 0 ms makes this a plain check.
        return m_changed.wait_for(lock, limit, [&] { return m_answered.contains(id); });
    }

    LineSource source() {
        return [this]() -> std::optional<std::string> {
            std::unique_lock lock(m_mutex);
            // Blocks until there is a line or the input has ended. Lines still queued are handed
            // out even after end_input(), as nullopt is returned only from an empty queue.
            m_changed.wait(lock, [&] { return !m_lines.empty() || m_ended; });
            if (m_lines.empty()) return std::nullopt;
            std::string line = std::move(m_lines.front());
            m_lines.pop_front();
            return line;
        };
    }
    LineSink sink() {
        return [this](std::string_view line) {
            std::lock_guard lock(m_mutex);
            // The id must be a whole number, or get throws; this host is meant for tests that send
            // nothing else.
            const int id = nlohmann::json::parse(line)["id"].get<int>();
            m_answered.insert(id);
            // The sink runs on the thread that writes the answer, so this records which thread
            // served the call.
            m_writer_of[id] = ::gettid();
            m_changed.notify_all();
            return true;
        };
    }
    // The threads that wrote the answers of ids `first` to `last`, by the
    // kernel's ids, which unlike a thread's handle no later thread is given.
    std::set<pid_t> writers(int first, int last) {
        std::lock_guard lock(m_mutex);
        std::set<pid_t> out;
        // An id without an answer would count as thread 0, so wait for the answers before asking.
        for (int id = first; id <= last; ++id) out.insert(m_writer_of[id]);
        return out;
    }

private:
    // Guards all the members below, which the test, the session's reader and the answering threads
    // share.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::string> m_lines;
    bool m_ended = false;
    std::set<int> m_answered;
    std::map<int, pid_t> m_writer_of;
};

// A bridge that holds every request until the test opens it, counting arrivals.
class HeldBridge {
public:
    testing::LoopbackHttpServer::Handler handler() {
        return [this](const LoopbackRequest&) {
            std::unique_lock lock(m_mutex);
            // Counted before the wait, so a request that is being held already shows in
            // wait_for_arrivals().
            ++m_arrived;
            m_changed.notify_all();
            // Waiting releases the lock, which lets further requests arrive and be counted while
            // this one is held.
            m_changed.wait(lock, [&] { return m_open; });
            return FakeBridge::always(
                200, R"({"status":"ok","user_id":"u","mcp_session_id":"m"})")(LoopbackRequest{});
        };
    }
    bool wait_for_arrivals(int count, std::chrono::milliseconds limit) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, limit, [&] { return m_arrived >= count; });
    }
    int arrived() {
        std::lock_guard lock(m_mutex);
        return m_arrived;
    }
    // Stays open from then on: the held requests go on, and later ones pass without waiting.
    void open() {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_arrived = 0;
    bool m_open = false;
};

// Twenty long tool calls in flight: every one of them reaches the bridge, and
// a ping sent behind them is answered at once, not after them.
TEST(Serving, APingIsAnsweredAtOnceBehindTwentyCallsInFlight) {
    constexpr int CALLS = 20;
    // Declared before the fixture, whose server calls a handler that points into this object, so
    // it is destroyed after the server.
    HeldBridge held;
    testing::SidecarOnFakeBridge fixture(held.handler());
    LiveHost host;
    McpSession session(fixture.sidecar, host.source(), host.sink());
    host.send(initialize_line("2025-11-25"));
    ASSERT_TRUE(session.handshake());
    // serve() returns only when the input has ended, so it gets its own thread while the test goes
    // on sending.
    std::thread serving([&] { session.serve(); });

    for (int id = 2; id < 2 + CALLS; ++id) {
        host.send(request_line(id, "tools/call", {{"name", "get_health"}}));
    }
    // The outcome is kept and checked after the join. A fatal check here would leave the test with
    // the thread still running, and destroying a joinable std::thread ends the whole program.
    const bool all_in_flight = held.wait_for_arrivals(CALLS, 5s);
    const auto sent = std::chrono::steady_clock::now();
    // Id 100 lies outside the calls' range of 2 to 21. All of those are still held now, so an
    // answer to it cannot have waited for them.
    host.send(request_line(100, "ping"));
    const bool pinged = host.wait_for_answer(100, 5s);
    const auto took = std::chrono::steady_clock::now() - sent;
    // Read before the bridge opens, so the failure message tells how many calls were in flight
    // during the ping.
    const int arrived = held.arrived();

    // Opening has to come before the join: serve() waits for the calls, and they wait for the
    // bridge.
    held.open();
    host.end_input();
    serving.join();
    EXPECT_TRUE(all_in_flight) << arrived << " of " << CALLS << " calls reached the bridge";
    ASSERT_TRUE(pinged);
    EXPECT_LT(took, 50ms);
    for (int id = 2; id < 2 + CALLS; ++id) EXPECT_TRUE(host.wait_for_answer(id, 0ms)) << id;
}

// A host that waits for each answer before its next call gets its calls
// answered by the threads of the calls before, a new one only where a call
// comes before the thread that answered the last is back waiting: a thread
// started for each call first waits a whole time slice on a busy machine,
// some 4 ms that every small call paid.
TEST(Serving, CallsOneAfterAnotherAreAnsweredByTheThreadsOfTheCallsBefore) {
    constexpr int CALLS = 20;
    testing::SidecarOnFakeBridge fixture(
        FakeBridge::always(200, R"({"status":"ok","user_id":"u","mcp_session_id":"m"})"));
    LiveHost host;
    McpSession session(fixture.sidecar, host.source(), host.sink());
    host.send(initialize_line("2025-11-25"));
    ASSERT_TRUE(session.handshake());
    std::thread serving([&] { session.serve(); });
    for (int id = 2; id < 2 + CALLS; ++id) {
        host.send(request_line(id, "tools/call", {{"name", "get_health"}}));
        // Waiting here is what makes the calls follow one another. The check is not fatal, so the
        // join below is reached even when an answer fails to come.
        EXPECT_TRUE(host.wait_for_answer(id, 5s)) << id;
    }
    host.end_input();
    serving.join();
    // The ids run from 2 to 21. A new thread for each call would give 20 writers; fewer than 10
    // shows that threads are reused, with room for the calls that overtake a returning thread.
    EXPECT_LT(host.writers(2, 1 + CALLS).size(), static_cast<std::size_t>(CALLS / 2));
}

// Half of a surrogate pair, as a JavaScript host may send one, reads as U+FFFD:
// the call goes on to the bridge and the session keeps serving.
TEST(Serving, ALoneSurrogateInAnArgumentReadsAsTheReplacementCharacter) {
    Session s(
        {initialize_line("2025-11-25"),
         R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"create_project","arguments":{"name":"Act \ud800 one"}}})",
         request_line(3, "ping")});
    ASSERT_TRUE(s.session.handshake());
    EXPECT_EQ(s.session.serve(), DrainOutcome::Complete);
    EXPECT_FALSE(s.host.answer(2).is_null());
    EXPECT_EQ(s.host.answer(3)["result"], nlohmann::json::object());
    auto requests = s.fixture.bridge.requests();
    ASSERT_EQ(requests.size(), 1U);
    // EF BF BD is U+FFFD in UTF-8. The body is compared byte for byte, so the text around the
    // replaced character must arrive unchanged.
    EXPECT_EQ(requests[0].body, "{\"name\":\"Act \xEF\xBF\xBD one\"}");
}

// The bridge takes 600 ms and the limit is 100 ms, so serve() gives up while the call is still
// running and reports that as TimedOut.
TEST(Serving, AnAnswerStillOwedAtTheDrainLimitIsNeverWritten) {
    testing::SidecarOnFakeBridge fixture([](const LoopbackRequest&) {
        LoopbackReply reply = FakeBridge::always(200, "{}")(LoopbackRequest{});
        reply.stall = 600ms;
        return reply;
    });
    ScriptedHost host(
        {initialize_line("2025-11-25"), request_line(2, "tools/call", {{"name", "get_health"}})});
    McpSession session(fixture.sidecar, host.source(), host.sink(), {.drain_limit = 100ms});
    ASSERT_TRUE(session.handshake());
    EXPECT_EQ(session.serve(), DrainOutcome::TimedOut);
    EXPECT_TRUE(host.answer(2).is_null());
}

}  // namespace
}  // namespace tolvane::mcp
