// The management client against the chat host in each of its modes: what a
// stock and a model-swapping server answer, the exact unload, and every
// failure as one line that names the request, with the missing route told by
// the answered status alone.

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "chat_host/management_routes.hpp"
#include "chat_host_peer.hpp"
#include "gpu_coordination/ollama_mgmt.hpp"

namespace tolvane::gpu_coordination {
namespace {

using standins::chat_host::ChatHostMode;
using standins::chat_host::MIB;

// Adds nothing to the peer fixture; it gives these tests a suite name of their own.
class ManagementClient : public ChatHostPeer {};

TEST_F(ManagementClient, ReadsAStockServer) {
    start({.path_prefix = "/ollama"});
    ASSERT_TRUE(m_host->models().load("writer:8b"));
    EXPECT_EQ(fetch_version(m_client, root()),
              std::string(standins::chat_host::STANDIN_CHAT_HOST_VERSION));
    // Both models appear although one was loaded: this catalogue comes from the tags route,
    // whereas the list below holds just what is resident.
    EXPECT_EQ(fetch_wake_sizes(m_client, root()),
              (WakeSizeCatalogue{{"writer:8b", 4608}, {"sketch:3b", 2048}}));
    const auto loaded = list_loaded_models(m_client, root());
    ASSERT_TRUE(loaded.has_value()) << loaded.error().message;
    ASSERT_EQ(loaded->size(), 1u);
    EXPECT_EQ((*loaded)[0].name, "writer:8b");
    EXPECT_EQ((*loaded)[0].size_vram_mb, 4608u);
    // The instant itself depends on the host's clock, so its presence is all that is checked.
    EXPECT_TRUE((*loaded)[0].expires_at.has_value());
    // A stock server says nothing of lifecycles, wake sizes or requests in flight.
    EXPECT_EQ((*loaded)[0].state, std::nullopt);
    EXPECT_EQ((*loaded)[0].wake_vram_mb, std::nullopt);
    EXPECT_EQ((*loaded)[0].in_flight, std::nullopt);
}

TEST_F(ManagementClient, ReadsAModelSwappingServer) {
    start({.mode = ChatHostMode::Swapping});
    ASSERT_TRUE(m_host->models().load("writer:8b"));
    ASSERT_TRUE(m_host->models().load("sketch:3b"));
    // A model has to be loaded before it can be put to sleep, and afterwards it is still listed,
    // with a smaller resident size.
    ASSERT_TRUE(m_host->models().put_to_sleep("sketch:3b"));
    ASSERT_TRUE(m_host->models().set_in_flight("writer:8b", 2));
    // The same models read 4608 and 2048 on a stock server. Here the wake figure is present and
    // takes precedence over the listed size.
    EXPECT_EQ(fetch_wake_sizes(m_client, root()),
              (WakeSizeCatalogue{{"writer:8b", 12288}, {"sketch:3b", 6144}}));
    const auto loaded = list_loaded_models(m_client, root());
    ASSERT_TRUE(loaded.has_value()) << loaded.error().message;
    // The two expiry instants are copied from the answer itself, which takes them out of the
    // comparison while all the other fields stay exact. For the sleeping model the resident 1024
    // MB and the 6144 MB it needs awake must not be mixed up.
    EXPECT_EQ(*loaded, (std::vector<LoadedModel>{{.name = "writer:8b",
                                                  .size_vram_mb = 12288,
                                                  .wake_vram_mb = 12288,
                                                  .state = "awake",
                                                  .expires_at = (*loaded)[0].expires_at,
                                                  .in_flight = 2},
                                                 {.name = "sketch:3b",
                                                  .size_vram_mb = 1024,
                                                  .wake_vram_mb = 6144,
                                                  .state = "asleep",
                                                  .expires_at = (*loaded)[1].expires_at,
                                                  .in_flight = 0}}));
    // The sleeping model is the one skipped; "awake" leaves the other to be attempted.
    EXPECT_EQ(split_by_residency(*loaded).skipped.size(), 1u);
}

TEST_F(ManagementClient, UnloadsWithTheExactBodyAndIsConfirmed) {
    start({.mode = ChatHostMode::Swapping});
    ASSERT_TRUE(m_host->models().load("writer:8b"));
    const BoundedClient unload_client = build_unload_client();
    EXPECT_EQ(request_unload(unload_client, root(), "writer:8b"), true);
    const auto received = m_host->unloads().entries();
    ASSERT_EQ(received.size(), 1u);
    // Compared as text, so the order of the keys matters too: nlohmann::json writes an object's
    // keys sorted, which puts keep_alive before messages and model.
    EXPECT_EQ(received[0].body, R"({"keep_alive":0,"messages":[],"model":"writer:8b"})");
    EXPECT_TRUE(received[0].exact);
    // On a swapping server an unload puts the model to sleep and keeps it in the resident list, so
    // the proof is its state and not its absence.
    EXPECT_EQ(m_host->models().resident().at(0).state, "asleep");
}

TEST_F(ManagementClient, AnUnloadAnsweredWithAnotherReasonIsNotConfirmed) {
    start();
    // The scripted answer has status 200 and valid JSON, so the call succeeds with false. That
    // differs from an error: the server was reached but did not say it unloaded.
    m_host->server().faults().set("POST", "/api/chat",
                                  {.status = 200, .body = R"({"done_reason":"stop"})"});
    EXPECT_EQ(request_unload(m_client, root(), "writer:8b"), false);
}

TEST_F(ManagementClient, TrailingSlashesOfTheRootLeaveOneBeforeTheRoute) {
    start({.path_prefix = "/ollama"});
    for (std::string_view slashes : {"", "/", "///"}) {
        EXPECT_TRUE(fetch_version(m_client, root() + std::string(slashes)).has_value());
    }
    // Three requests with one identical path show that no slash was doubled and that the prefix
    // survived the trimming.
    EXPECT_EQ(requested_paths(), (std::vector<std::string>(3, "/ollama/api/version")));
}

TEST_F(ManagementClient, CredentialsInTheRootAreNeitherSentNorQuoted) {
    // Without a ps route the call must fail, and that failure yields a message in which the
    // address is quoted.
    start({.mode = ChatHostMode::NoPs});
    std::string root_with_credentials = root();
    root_with_credentials.insert(std::string_view("http://").size(), "me:secret@");
    const auto loaded = list_loaded_models(m_client, root_with_credentials);
    ASSERT_FALSE(loaded.has_value());
    EXPECT_EQ(loaded.error().message, root() + "/api/ps answered 404 Not Found");
    // The teardown finds no Authorization header among the requests.
}

// The order matters: route_of uses these values as indexes into its table of routes.
enum class Operation { Version, Tags, Ps, Unload };

// Brings four calls with different results to one type, so a single parameterised test can check
// them all. A success keeps no more than the fact that it succeeded; an error passes through
// unchanged.
ManagementResult<bool> run(Operation operation, const BoundedClient& client,
                           const std::string& root) {
    const auto done = [](const auto& result) -> ManagementResult<bool> {
        if (!result) return std::unexpected(result.error());
        return true;
    };
    switch (operation) {
        case Operation::Version:
            return done(fetch_version(client, root));
        case Operation::Tags:
            return done(fetch_wake_sizes(client, root));
        case Operation::Ps:
            return done(list_loaded_models(client, root));
        case Operation::Unload:
            // Already a result of bool, so it is returned as it is, and false here means an unload
            // that was answered but not confirmed.
            return request_unload(client, root, "writer:8b");
    }
    return false;
}

std::string_view route_of(Operation operation) {
    // Must stay in step with the enumerators: Ps has the value 2 and picks "/api/ps". A new
    // operation needs its route at the same position, and the array size raised.
    constexpr std::array<std::string_view, 4> ROUTES{"/api/version", "/api/tags", "/api/ps",
                                                     "/api/chat"};
    return ROUTES[static_cast<std::size_t>(operation)];
}

struct FailureCase {
    std::string_view name;
    ChatHostMode mode;
    Operation operation;
    // Scripted on the operation's route when set.
    std::optional<standins::Fault> fault;
    // After the request address; a text ending in "*" is a prefix.
    std::string_view after_url;
    // The status the server really sent, kept even where the body was the trouble: a 200 with
    // unreadable JSON still records 200.
    int answered_status;
    bool missing_route;

    friend void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }
};

class ManagementFailures : public ChatHostPeer,
                           public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ManagementFailures, AreOneLineNamingTheRequest) {
    const FailureCase& c = GetParam();
    start({.mode = c.mode});
    if (c.fault) {
        // Faults are keyed by method and path, and unloading is the one operation that posts.
        // Under the wrong method the fault would not meet the request.
        m_host->server().faults().set(c.operation == Operation::Unload ? "POST" : "GET",
                                      std::string(route_of(c.operation)), *c.fault);
    }
    const auto result = run(c.operation, m_client, root());
    ASSERT_FALSE(result.has_value());
    // For the ps route on a server without it this gives the root followed by "/api/ps answered
    // 404 Not Found".
    const std::string expected =
        root() + std::string(route_of(c.operation)) + " " + std::string(c.after_url);
    const std::string& message = result.error().message;
    if (expected.ends_with('*')) {
        // The star itself is cut off before comparing. It marks texts that end in the JSON
        // parser's own words, which the table does not pin down.
        const std::string prefix = expected.substr(0, expected.size() - 1);
        EXPECT_TRUE(message.starts_with(prefix)) << message;
    } else {
        EXPECT_EQ(message, expected);
    }
    // Checked apart from the text, since a prefix match would not notice a line break in the part
    // after it.
    EXPECT_EQ(message.find('\n'), std::string::npos);
    EXPECT_EQ(result.error().answered_status, c.answered_status);
    EXPECT_EQ(is_missing_route(result.error()), c.missing_route);
}

// The default body is valid JSON, so a case that scripts a status alone fails because of that
// status and not over parsing.
standins::Fault answer(int status, std::string body = "{}") {
    return {.status = status, .body = std::move(body)};
}

// Statuses 404 and 405 both count as a missing route, whether the host's mode or a scripted fault
// gives them; 301, 500 and 599 do not. A redirect is reported under its own status, which shows
// that it was not followed. The last four cases answer 200 and fail over the body, two for not
// being JSON and two for lacking a usable version.
INSTANTIATE_TEST_SUITE_P(
    Table, ManagementFailures,
    ::testing::Values(
        FailureCase{"opaque_has_no_ps", ChatHostMode::Opaque, Operation::Ps, std::nullopt,
                    "answered 404 Not Found", 404, true},
        FailureCase{"no_ps", ChatHostMode::NoPs, Operation::Ps, std::nullopt,
                    "answered 404 Not Found", 404, true},
        FailureCase{"no_unload", ChatHostMode::NoUnload, Operation::Unload, std::nullopt,
                    "answered 404 Not Found", 404, true},
        FailureCase{"unload_method_refused", ChatHostMode::Stock, Operation::Unload, answer(405),
                    "answered 405 Method Not Allowed", 405, true},
        FailureCase{"server_error_is_no_missing_route", ChatHostMode::Stock, Operation::Ps,
                    answer(500), "answered 500 Internal Server Error", 500, false},
        FailureCase{"status_without_a_phrase", ChatHostMode::Stock, Operation::Tags, answer(599),
                    "answered 599 <unknown status code>", 599, false},
        FailureCase{"redirect_not_followed", ChatHostMode::Redirect, Operation::Version,
                    std::nullopt, "answered 301 Moved Permanently", 301, false},
        FailureCase{"unload_redirect_not_followed", ChatHostMode::Redirect, Operation::Unload,
                    std::nullopt, "answered 301 Moved Permanently", 301, false},
        FailureCase{"not_json", ChatHostMode::Stock, Operation::Ps, answer(200, "models: none"),
                    "did not return JSON: *", 200, false},
        FailureCase{"unload_answer_not_json", ChatHostMode::Stock, Operation::Unload,
                    answer(200, "unloaded"), "did not return JSON: *", 200, false},
        FailureCase{"version_a_number", ChatHostMode::Stock, Operation::Version,
                    answer(200, R"({"version":96})"), "returned no version field", 200, false},
        FailureCase{"version_blank", ChatHostMode::Stock, Operation::Version,
                    answer(200, R"({"version":"  "})"), "returned no version field", 200, false}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(ManagementClient, ASilentServerCostsAReadItsLimitAndAnUnloadItsOwnSentence) {
    start({.mode = ChatHostMode::Silent});
    const auto read = list_loaded_models(m_client, root());
    ASSERT_FALSE(read.has_value());
    // The kind separates a server that stays silent from one that refuses the connection, though
    // both messages begin with "could not reach".
    EXPECT_EQ(read.error().kind, http::HttpErrorKind::Timeout);
    EXPECT_TRUE(read.error().message.starts_with("could not reach " + root() + "/api/ps: "))
        << read.error().message;
    // The unload client is built with limits of its own, so this test does not sit through the
    // long wait that the sentence speaks of. That sentence replaces the "could not reach" wording
    // used for reads.
    const auto unload = request_unload(build_unload_client(SHORT_LIMITS), root(), "writer:8b");
    ASSERT_FALSE(unload.has_value());
    EXPECT_EQ(unload.error().message,
              root() + "/api/chat did not answer within 120s — the backend may be mid-swap.");
    EXPECT_FALSE(is_missing_route(unload.error()));
}

TEST_F(ManagementClient, NoConnectionIsCouldNotReach) {
    start();
    // The address is copied while the host still runs, because it is needed once the host has
    // stopped.
    const std::string gone = root();
    m_host->stop();
    const auto read = fetch_version(m_client, gone);
    ASSERT_FALSE(read.has_value());
    EXPECT_TRUE(read.error().message.starts_with("could not reach " + gone + "/api/version: "));
    // Zero stands for no answer at all, so a failed connection cannot be taken for an HTTP status.
    EXPECT_EQ(read.error().answered_status, 0);
}

// Port 14045 puts "404" into every message of the host; only an answered 404
// or 405 means the route is missing.
class PortWithFourOhFour : public ChatHostPeer {
protected:
    // Starts the host itself because the port is part of the test. GoogleTest skips the test body
    // after a fatal failure here, so the body can rely on a running host.
    void SetUp() override {
        // Another suite may hold the port for a moment; try for a few seconds.
        for (int attempt = 0; attempt < 50 && !m_host; ++attempt) {
            auto host = standins::chat_host::ChatHost::start({.port = 14045, .clock = &m_clock});
            if (host) {
                m_host = std::move(*host);
            } else {
                // Real time, not the virtual clock, since the port belongs to the machine. Fifty
                // attempts with 100 ms between them give up after about 5 s.
                std::this_thread::sleep_for(100ms);
            }
        }
        ASSERT_TRUE(m_host) << "port 14045 stayed taken";
    }
};

TEST_F(PortWithFourOhFour, ATextWithTheDigitsIsNoMissingRoute) {
    // The read gets a 500 whose message still holds "404" through the port, and the unload gets a
    // true 404. A search of the text would call both a missing route.
    m_host->server().faults().set("GET", "/api/ps", answer(500));
    m_host->server().faults().set("POST", "/api/chat", answer(404));
    const auto listed = list_loaded_models(m_client, root());
    ASSERT_FALSE(listed.has_value());
    // Proves the trap is set: the digits are in the message, so the next check means something.
    EXPECT_NE(listed.error().message.find("404"), std::string::npos);
    EXPECT_FALSE(is_missing_route(listed.error()));
    const auto unload = request_unload(m_client, root(), "writer:8b");
    ASSERT_FALSE(unload.has_value());
    EXPECT_TRUE(is_missing_route(unload.error()));
}

}  // namespace
}  // namespace tolvane::gpu_coordination
