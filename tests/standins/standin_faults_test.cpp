// Scripted faults of the stand-in server, seen by a client on the wire.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "infra/http/http_client.hpp"
#include "shared/standin_server.hpp"

namespace tolvane::standins {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view BODY = R"({"word":"twelve bytes"})";  // 23 bytes, half is 11

// Sees the delays asked for without spending them.
class RecordingTimer final : public DelayTimer {
public:
    // Returns at once, so a scripted delay costs the test no time, and there is no wait for the
    // stop signal to cut short. The lock is needed because the server's threads call this while
    // the test may be reading.
    void wait(std::chrono::milliseconds delay, const StopSignal&) override {
        std::lock_guard lock(m_mutex);
        m_delays.push_back(delay);
    }
    // Returns a copy made under the lock, which the caller can compare while the server is still
    // running.
    std::vector<std::chrono::milliseconds> delays() {
        std::lock_guard lock(m_mutex);
        return m_delays;
    }

private:
    std::mutex m_mutex;
    std::vector<std::chrono::milliseconds> m_delays;
};

// Keeps the body apart from the result, so the bytes that came before a failure can still be
// checked.
struct Received {
    http::HttpResult<http::Response> result;
    std::string body;
};

class StandinFaults : public ::testing::Test {
protected:
    void SetUp() override {
        RouteTable routes;
        // The handler captures the fixture, so the server must not outlive it: m_server is the
        // last member and is destroyed first. The counter shows whether a fault let the route's
        // own handler run.
        routes.add("GET", "/word", [this](const StandinRequest&) {
            ++m_handler_calls;
            return StandinReply::json(200, std::string(BODY));
        });
        auto server = StandinServer::start(std::move(routes), {.delay_timer = m_timer});
        ASSERT_TRUE(server.has_value()) << server.error().display();
        m_server = std::move(*server);
    }

    // `arrived`, when given, counts the body's bytes as they come.
    Received get(std::string_view target, std::optional<std::chrono::milliseconds> timeout = 10s,
                 std::atomic<std::size_t>* arrived = nullptr) const {
        Received received;
        // With nullopt the request sets no time limit of its own, and the exchange lasts until the
        // server ends it.
        http::Request request{.url = m_server->url(target), .timeout = timeout};
        // Streaming hands over each chunk as it comes, so a cut or stalled answer still leaves its
        // first part in the body.
        received.result = http::HttpClient().send_streaming(
            request, [&](const http::Response&, std::string_view chunk) {
                received.body += chunk;
                if (arrived != nullptr) *arrived += chunk.size();
                return http::StreamControl::Continue;
            });
        return received;
    }

    std::shared_ptr<RecordingTimer> m_timer = std::make_shared<RecordingTimer>();
    // Atomic because the handler runs on the server's side while the test reads the count.
    std::atomic<int> m_handler_calls{0};
    std::unique_ptr<StandinServer> m_server;
};

// A row sets either status or error, never both: the test dereferences error whenever status is
// empty.
struct FaultCase {
    std::string name;
    Fault fault;
    std::optional<int> status;  // nullopt: the exchange fails
    std::optional<http::HttpErrorKind> error;
    std::string body;
    int handler_calls;

    friend void PrintTo(const FaultCase& fault_case, std::ostream* out) { *out << fault_case.name; }
};

// Adds the parameter to the plain fixture, which the single tests below use without one.
class StandinFaultTable : public StandinFaults, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(StandinFaultTable, ClientSeesTheScriptedAnswer) {
    const FaultCase& expected = GetParam();
    m_server->faults().set("GET", "/word", expected.fault);
    // A stalled or held body would wait for the server's stop; the client gives up first.
    const bool never_ends = expected.fault.break_answer == BreakAnswer::StallBody ||
                            expected.fault.break_answer == BreakAnswer::HoldOpen ||
                            expected.fault.break_answer == BreakAnswer::NeverAnswer;
    // For the answers that never end, running out of time is the expected result, so the limit is
    // short. The others get ten seconds, enough that a slow machine does not fail them.
    auto timeout = never_ends ? std::optional<std::chrono::milliseconds>(300ms)
                              : std::optional<std::chrono::milliseconds>(10s);
    Received received = get("/word", timeout);

    if (expected.status) {
        ASSERT_TRUE(received.result.has_value()) << received.result.error().message;
        EXPECT_EQ(received.result->status, *expected.status);
    } else {
        ASSERT_FALSE(received.result.has_value());
        EXPECT_EQ(received.result.error().kind, *expected.error) << received.result.error().message;
    }
    // Checked for failed exchanges too, where it holds what came through before the break.
    EXPECT_EQ(received.body, expected.body);
    EXPECT_EQ(m_handler_calls, expected.handler_calls);
    // The request is logged even when it gets no answer. A count of one also shows that the client
    // neither tried again nor followed the redirect.
    EXPECT_EQ(m_server->request_log().entries().size(), 1u);
}

// The last column is 0 where a fault scripts the status, drops the connection or never answers,
// and 1 where the handler's own reply is delayed, cut or held. Cut bodies are half the length,
// rounded down: 23 bytes leave 11, which is {"word":"tw, and the 7 bytes of {"e":1} leave 3. The
// last row combines two faults: the scripted body is cut just as the handler's would be.
INSTANTIATE_TEST_SUITE_P(
    Table, StandinFaultTable,
    ::testing::Values(
        FaultCase{"NoFault", {}, 200, {}, std::string(BODY), 1},
        FaultCase{"StatusOverride",
                  {.status = 503, .body = R"({"error":"down"})"},
                  503,
                  {},
                  R"({"error":"down"})",
                  0},
        FaultCase{"Delay", {.delay = 2500ms}, 200, {}, std::string(BODY), 1},
        FaultCase{"DroppedConnection",
                  {.break_answer = BreakAnswer::DropConnection},
                  {},
                  http::HttpErrorKind::Other,
                  "",
                  0},
        FaultCase{"TruncatedBody",
                  {.break_answer = BreakAnswer::TruncateBody},
                  {},
                  http::HttpErrorKind::Other,
                  std::string(BODY.substr(0, 11)),
                  1},
        FaultCase{"StalledBody",
                  {.break_answer = BreakAnswer::StallBody},
                  {},
                  http::HttpErrorKind::Timeout,
                  std::string(BODY.substr(0, 11)),
                  1},
        FaultCase{"HeldOpenAfterTheWholeBody",
                  {.break_answer = BreakAnswer::HoldOpen},
                  {},
                  http::HttpErrorKind::Timeout,
                  std::string(BODY),
                  1},
        // The client trusts the chunking: a whole answer, half the announced length.
        FaultCase{"WrongLength",
                  {.break_answer = BreakAnswer::WrongLength},
                  200,
                  {},
                  std::string(BODY.substr(0, 11)),
                  1},
        FaultCase{"NeverAnswered",
                  {.break_answer = BreakAnswer::NeverAnswer},
                  {},
                  http::HttpErrorKind::Timeout,
                  "",
                  0},
        FaultCase{"RedirectNotFollowed",
                  {.status = 302, .headers = {{"Location", "/elsewhere"}}},
                  302,
                  {},
                  "",
                  0},
        FaultCase{"TruncatedScriptedStatus",
                  {.status = 500, .body = R"({"e":1})", .break_answer = BreakAnswer::TruncateBody},
                  {},
                  http::HttpErrorKind::Other,
                  R"({"e)",
                  0}),
    [](const auto& test_case) { return test_case.param.name; });

TEST_F(StandinFaults, DelayGoesThroughTheInjectedTimer) {
    m_server->faults().set("GET", "/word", {.delay = 2500ms});
    EXPECT_EQ(get("/word").result->status, 200);
    // The recorded value shows that the delay reached the timer with its full length and was asked
    // for once.
    EXPECT_EQ(m_timer->delays(), std::vector<std::chrono::milliseconds>{2500ms});
}

TEST_F(StandinFaults, CountedFaultSpendsItselfAndClearedFaultsStop) {
    // The count is used up by requests: two of them meet the 503 and the third reaches the
    // handler.
    m_server->faults().set("GET", "/word", {.status = 503, .count = 2});
    EXPECT_EQ(get("/word").result->status, 503);
    EXPECT_EQ(get("/word").result->status, 503);
    EXPECT_EQ(get("/word").result->status, 200);

    // Without a count the fault does not wear out, so it lasts until clear removes it.
    m_server->faults().set("GET", "/word", {.status = 502});
    EXPECT_EQ(get("/word").result->status, 502);
    EXPECT_EQ(get("/word").result->status, 502);
    m_server->faults().clear();
    EXPECT_EQ(get("/word").result->status, 200);
}

TEST_F(StandinFaults, QueuedFaultsAreMetInTurn) {
    // The fault in front stays until its count is spent, then the next takes over: one 503, two
    // 429, then the route's own 200.
    m_server->faults().queue("GET", "/word", {.status = 503, .count = 1});
    m_server->faults().queue("GET", "/word", {.status = 429, .count = 2});
    EXPECT_EQ(get("/word").result->status, 503);
    EXPECT_EQ(get("/word").result->status, 429);
    EXPECT_EQ(get("/word").result->status, 429);
    EXPECT_EQ(get("/word").result->status, 200);

    // set() replaces whatever the route still had queued.
    m_server->faults().queue("GET", "/word", {.status = 503, .count = 1});
    // Had the queued 503 survived, it would be met here before or after the 502.
    m_server->faults().set("GET", "/word", {.status = 502, .count = 1});
    EXPECT_EQ(get("/word").result->status, 502);
    EXPECT_EQ(get("/word").result->status, 200);
}

TEST_F(StandinFaults, ScriptedHeaderReplacesTheRoutesOwn) {
    // The name is in lower case on purpose: it must replace the reply's own Content-Type whatever
    // the case. A fault with nothing but headers leaves status and body to the handler.
    m_server->faults().set("GET", "/word", {.headers = {{"content-type", "text/plain"}}});
    auto response = http::HttpClient().send({.url = m_server->url("/word")});
    ASSERT_TRUE(response.has_value());
    EXPECT_EQ(response->body, BODY);  // the handler still answers
    EXPECT_EQ(m_handler_calls, 1);
    EXPECT_EQ(response->header("Content-Type"), "text/plain");
    // Counts the headers of that name, since a lookup by name would not reveal a second one. Each
    // name is wrapped in a StandinRequest to borrow its lookup, which ignores case.
    EXPECT_EQ(std::ranges::count_if(response->headers,
                                    [](const http::Header& header) {
                                        return StandinRequest{.headers = {{header.name, ""}}}
                                            .header("content-type")
                                            .has_value();
                                    }),
              1);
}

// A fault belongs to a method and a path together: one of these shares the method and the other
// the path, and neither touches GET /word.
TEST_F(StandinFaults, FaultStaysOnItsRoute) {
    m_server->faults().set("GET", "/other", {.status = 503});
    m_server->faults().set("POST", "/word", {.status = 503});
    EXPECT_EQ(get("/word").result->status, 200);
}

TEST_F(StandinFaults, StopEndsAStalledAnswer) {
    m_server->faults().set("GET", "/word", {.break_answer = BreakAnswer::StallBody});
    // Declared before the future, whose destructor waits for the thread that writes to this
    // counter.
    std::atomic<std::size_t> arrived{0};
    // The async policy makes the request start now on its own thread; a deferred one would not
    // begin until get(), after the stop. With no time limit, the client cannot end the exchange
    // itself.
    auto pending = std::async(std::launch::async,
                              [this, &arrived] { return get("/word", std::nullopt, &arrived); });
    // Stopped once the answer has stalled, its first part with the client.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // Eleven bytes are the half that a stalled answer sends. The deadline keeps the loop from
    // running forever if they never come.
    while (arrived < 11 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }

    // Must come before pending.get(), which would otherwise wait for an answer that does not end.
    m_server->stop();
    Received received = pending.get();
    // The stop reaches the client as a failed exchange, not as a short but complete answer.
    ASSERT_FALSE(received.result.has_value());
    EXPECT_EQ(received.body, BODY.substr(0, 11));
}

TEST_F(StandinFaults, LogKeepsThePathWithoutQueryAndHidesCredentials) {
    // Puts a secret in the query and in two headers, with a harmless third header to show that
    // hiding is selective.
    http::Request request{
        .url = m_server->url("/word?token=abc"),
        .headers = {
            {"X-Api-Key", "key-value"}, {"Authorization", "Bearer tok"}, {"X-Trace", "seen"}}};
    ASSERT_TRUE(http::HttpClient().send(request).has_value());

    auto entries = m_server->request_log().entries();
    // Fatal, because the lines below index the first entry.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].path, "/word");
    // Compares names exactly as they were sent. A header that was not logged gives "(absent)", so
    // a dropped one is not mistaken for a hidden one.
    auto value_of = [&](std::string_view name) {
        for (const auto& [key, value] : entries[0].headers) {
            if (key == name) return value;
        }
        return std::string("(absent)");
    };
    // The header stays in the log under its name and just the value is replaced.
    EXPECT_EQ(value_of("X-Api-Key"), HIDDEN_HEADER_VALUE);
    EXPECT_EQ(value_of("Authorization"), HIDDEN_HEADER_VALUE);
    EXPECT_EQ(value_of("X-Trace"), "seen");
}

struct PatternCase {
    std::string method;
    std::string path;
    int status;
    std::string body;  // the serving route's name, or empty for a refusal
};

class StandinPatternRoutes : public ::testing::TestWithParam<PatternCase> {};

// Starts a server of its own for each case, with routes that answer their own names so that the
// body shows which one was chosen.
TEST_P(StandinPatternRoutes, StarMatchesOneSegmentAndExactRoutesWin) {
    RouteTable routes;
    // The name is captured by value, as the handler outlives this call.
    auto named = [](std::string name) {
        return [name](const StandinRequest&) { return StandinReply{200, {}, name}; };
    };
    // Registered before the exact route it overlaps, so "fixed" cannot win merely by having been
    // added first.
    routes.add("GET", "/jobs/*/stream", named("stream"));
    routes.add("GET", "/jobs/fixed/stream", named("fixed"));
    routes.add("GET", "/jobs/*", named("job"));
    auto server = StandinServer::start(std::move(routes));
    ASSERT_TRUE(server.has_value()) << server.error().display();

    const PatternCase& expected = GetParam();
    // Any method other than "POST" is sent as a GET, so a row with a third method needs a change
    // here.
    http::Request request{
        .method = expected.method == "POST" ? http::Method::Post : http::Method::Get,
        .url = (*server)->url(expected.path)};
    auto response = http::HttpClient().send(request);
    ASSERT_TRUE(response.has_value()) << response.error().message;
    EXPECT_EQ(response->status, expected.status);
    // An empty body in the table means that the refusal's text is left unchecked.
    if (!expected.body.empty()) {
        EXPECT_EQ(response->body, expected.body);
    }
}

// The star takes exactly one segment, which may be empty: "/jobs//stream" still reaches "stream",
// while a segment too many or too few gives 404. A path that is known under another method gives
// 405 instead.
INSTANTIATE_TEST_SUITE_P(Table, StandinPatternRoutes,
                         ::testing::Values(PatternCase{"GET", "/jobs/a1/stream", 200, "stream"},
                                           PatternCase{"GET", "/jobs/fixed/stream", 200, "fixed"},
                                           PatternCase{"GET", "/jobs/a1", 200, "job"},
                                           PatternCase{"GET", "/jobs//stream", 200, "stream"},
                                           PatternCase{"GET", "/jobs/a1/stream/x", 404, ""},
                                           PatternCase{"GET", "/jobs/a1/audio", 404, ""},
                                           PatternCase{"GET", "/jobs", 404, ""},
                                           PatternCase{"POST", "/jobs/a1/stream", 405, ""}));

TEST(StandinServerStart, BusyPortIsAnError) {
    auto first = StandinServer::start({});
    ASSERT_TRUE(first.has_value());
    // The first server is still in scope and holds its port, so asking for the same number must
    // fail.
    auto second = StandinServer::start({}, {.port = (*first)->port()});
    ASSERT_FALSE(second.has_value());
    // Looks for a fragment of the message, leaving the rest of its wording free.
    EXPECT_NE(second.error().display().find("in use"), std::string::npos)
        << second.error().display();
}

}  // namespace
}  // namespace tolvane::standins
