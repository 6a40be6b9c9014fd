// The web search against the stand-in: the request as sent, the decoding of
// the answer, every refusal and fault with its exact text, the time limit,
// and the key kept out of the log. The commands on top of it.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "infra/managed_state.hpp"
#include "infra/paths.hpp"
#include "research/brave_key_store.hpp"
#include "research/commands.hpp"
#include "research/web_search.hpp"
#include "support/captured_log.hpp"
#include "support/command_call.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"
#include "web_search/web_search_standin.hpp"

namespace tolvane::research {
namespace {

// Compared with EXPECT_EQ against the whole error, so a change of wording in the search breaks the
// test that runs without a key.
constexpr std::string_view NO_KEY_SENTENCE = "No Brave API key configured. Add one in Settings.";

namespace fs = std::filesystem;
using standins::Fault;
using standins::web_search::SearchFault;
using standins::web_search::WebSearchStandin;

constexpr std::string_view KEY = "BSA-test-key";

class WebSearch : public ::testing::Test {
protected:
    void SetUp() override {
        standins::web_search::WebSearchStandinOptions options;
        options.route.api_key = std::string(KEY);
        auto started = WebSearchStandin::start(std::move(options));
        ASSERT_TRUE(started);
        m_standin = std::move(*started);
        m_config = make_web_search_config(m_standin->base_url());
        ASSERT_TRUE(save_brave_api_key(auth::SecretText(std::string(KEY)), m_app_dir));
    }

    // Reads m_config and m_app_dir at the time of the call, so a test may shorten the time limit
    // or save another key first and the next search works with that.
    TextResult<std::vector<chat::WebResult>> search(std::string_view query = "harbour",
                                                    std::uint64_t count = 3) {
        return web_search(m_config, query, count, m_app_dir);
    }
    void answer(Fault fault) {
        m_standin->server().faults().set("GET", std::string(WEB_SEARCH_PATH), std::move(fault));
    }

    // Must stay declared before m_app_dir, whose initializer calls m_dir.path(); members are
    // initialized in the order of their declaration.
    tolvane::testing::TempDir m_dir;
    fs::path m_app_dir = m_dir.path();
    std::unique_ptr<WebSearchStandin> m_standin;
    WebSearchConfig m_config;
};

TEST_F(WebSearch, SendsTheQueryCountAndKeyAndKeepsTheAnswersOrder) {
    auto results = search("harbour & boats/ünder 100%", 2);
    ASSERT_TRUE(results) << results.error();
    ASSERT_EQ(results->size(), 2u);
    EXPECT_EQ((*results)[0].title, "Result 1 for harbour & boats/ünder 100%");
    EXPECT_EQ((*results)[0].url, "https://search.example/1");
    EXPECT_EQ((*results)[0].snippet, "Page 1 about harbour & boats/ünder 100%.");
    EXPECT_EQ((*results)[1].url, "https://search.example/2");

    // Exactly one entry is expected, so a search that sent its request twice would fail here. The
    // count is compared as text because it travels in the query string.
    const auto searches = m_standin->searches().entries();
    ASSERT_EQ(searches.size(), 1u);
    EXPECT_EQ(searches[0].query, "harbour & boats/ünder 100%");
    EXPECT_EQ(searches[0].count, "2");
    EXPECT_EQ(searches[0].accept, "application/json");
    EXPECT_TRUE(searches[0].key_accepted);
    EXPECT_TRUE(searches[0].bearer_sent);
}

// Asks for one result while the scripted answer holds two, and expects both back: the count is a
// request to the service, not a limit applied to its answer. The extra fields "x" and "mixed" show
// that unknown members do not make the decoding fail.
TEST_F(WebSearch, ResultsAreNotCutToTheCountAskedFor) {
    answer({.status = 200,
            .body = R"({"web":{"results":[{"title":"a","url":"u1","description":"d1","x":1},)"
                    R"({"title":"b","url":"u2","description":"d2"}]},"mixed":{}})"});
    auto results = search("q", 1);
    ASSERT_TRUE(results) << results.error();
    ASSERT_EQ(results->size(), 2u);
    EXPECT_EQ((*results)[1].title, "b");
    EXPECT_EQ((*results)[1].snippet, "d2");
}

// The views point at string literals, which live as long as the program, so the cases can be
// copied freely. The body is turned into a std::string when the answer is scripted.
struct AnswerCase {
    std::string_view name;
    int status;
    std::string_view body;
    // Empty: success with no results.
    std::string_view error_prefix;
};

// WebSearch derives from plain Test, so the parameter comes in through WithParamInterface;
// deriving from TestWithParam as well would bring in a second Test base.
class WebSearchAnswers : public WebSearch, public ::testing::WithParamInterface<AnswerCase> {};

// The branch on an empty prefix is needed because starts_with("") holds for every string, so a
// success case could otherwise pass with an error. Prefixes are compared, not whole texts, so a
// case such as not_json need not fix the parser's own words that follow the colon.
TEST_P(WebSearchAnswers, EachAnswerHasItsResult) {
    answer({.status = GetParam().status, .body = std::string(GetParam().body)});
    auto results = search();
    if (GetParam().error_prefix.empty()) {
        ASSERT_TRUE(results) << results.error();
        EXPECT_TRUE(results->empty());
    } else {
        ASSERT_FALSE(results);
        EXPECT_TRUE(results.error().starts_with(GetParam().error_prefix)) << results.error();
    }
}

// An absent or null "web" counts as no results, but a "web" object without "results" is a decoding
// error. Status 203 is decoded just like 200. 299 + 300 gives 599, a status with no standard
// reason phrase, so the message carries a placeholder in its place. For other statuses than 401
// and 429 the body ends the message, as in "403 Forbidden: nope". The last argument names the
// tests, so the names must be unique and free of blanks and dashes.
INSTANTIATE_TEST_SUITE_P(
    Answers, WebSearchAnswers,
    ::testing::Values(
        AnswerCase{"no_web", 200, R"({"query":{"original":"q"}})", ""},
        AnswerCase{"null_web", 200, R"({"web":null})", ""},
        AnswerCase{"empty_results", 203, R"({"web":{"results":[]}})", ""},
        AnswerCase{"unauthorized", 401, "{}", "Invalid Brave API key"},
        AnswerCase{"rate_limited", 429, "{}", "Brave Search rate limit exceeded"},
        AnswerCase{"forbidden", 403, "nope", "Brave Search error 403 Forbidden: nope"},
        AnswerCase{"unknown_status", 299 + 300, "x",
                   "Brave Search error 599 <unknown status code>: x"},
        AnswerCase{"missing_description", 200, R"({"web":{"results":[{"title":"t","url":"u"}]}})",
                   "Failed to parse Brave response: missing field `description`"},
        AnswerCase{"web_without_results", 200, R"({"web":{}})",
                   "Failed to parse Brave response: missing field `results`"},
        AnswerCase{"not_json", 200, "<html>", "Failed to parse Brave response: "}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

struct NamedFaultCase {
    SearchFault fault;
    std::string_view error;
};

class WebSearchFaults : public WebSearch, public ::testing::WithParamInterface<NamedFaultCase> {};

TEST_P(WebSearchFaults, TheStandinsNamedFaults) {
    m_standin->script(GetParam().fault);
    auto results = search();
    ASSERT_FALSE(results);
    EXPECT_TRUE(results.error().starts_with(GetParam().error)) << results.error();
}

// No name function is given, so GoogleTest numbers these cases from 0 in the order of the list.
INSTANTIATE_TEST_SUITE_P(
    Faults, WebSearchFaults,
    ::testing::Values(
        NamedFaultCase{SearchFault::Unauthorized, "Invalid Brave API key"},
        NamedFaultCase{SearchFault::RateLimited, "Brave Search rate limit exceeded"},
        NamedFaultCase{SearchFault::ServerError,
                       "Brave Search error 500 Internal Server Error: search backend unavailable"},
        NamedFaultCase{SearchFault::Malformed, "Failed to parse Brave response: "}));

TEST_F(WebSearch, AWrongKeyIsRefusedByTheService) {
    ASSERT_TRUE(save_brave_api_key(auth::SecretText("other"), m_app_dir));
    auto results = search();
    ASSERT_FALSE(results);
    EXPECT_EQ(results.error(), "Invalid Brave API key");
    EXPECT_FALSE(m_standin->searches().entries().at(0).key_accepted);
}

TEST_F(WebSearch, ASlowAnswerEndsAtTheTimeLimit) {
    m_standin->script(SearchFault::Slow);
    m_config.time_limit = std::chrono::milliseconds(300);
    const auto started = std::chrono::steady_clock::now();
    auto results = search();
    ASSERT_FALSE(results);
    EXPECT_TRUE(results.error().starts_with("Brave Search request failed: ")) << results.error();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
}

TEST_F(WebSearch, NoAnswerAtAllIsARequestFailure) {
    m_config = make_web_search_config(m_standin->base_url());
    m_standin->stop();
    auto results = search();
    ASSERT_FALSE(results);
    EXPECT_TRUE(results.error().starts_with("Brave Search request failed: ")) << results.error();
}

// Saving a blank key succeeds and takes the place of the one from SetUp, and the search then
// treats it as no key. The empty list of searches proves that the refusal comes before any
// request.
TEST_F(WebSearch, WithoutAKeyNothingIsSent) {
    ASSERT_TRUE(save_brave_api_key(auth::SecretText(" "), m_app_dir));
    auto results = search();
    ASSERT_FALSE(results);
    EXPECT_EQ(results.error(), NO_KEY_SENTENCE);
    EXPECT_TRUE(m_standin->searches().entries().empty());
}

TEST_F(WebSearch, TheKeyReachesNoLogLine) {
    tolvane::testing::CapturedLog log("trace");
    ASSERT_TRUE(search());
    m_standin->script(SearchFault::ServerError);
    ASSERT_FALSE(search());
    EXPECT_EQ(log.text().find(KEY), std::string::npos) << log.text();
    for (const auto& request : m_standin->server().request_log().entries()) {
        for (const auto& [name, value] : request.headers) {
            EXPECT_EQ(value.find(KEY), std::string::npos) << name;
        }
    }
}

TEST(WebSearchConfigTest, TheServiceAddressUnlessAnotherIsNamed) {
    EXPECT_EQ(make_web_search_config(std::nullopt).base_url, "https://api.search.brave.com");
    EXPECT_EQ(make_web_search_config("  ").base_url, "https://api.search.brave.com");
    EXPECT_EQ(make_web_search_config("http://127.0.0.1:9/").base_url, "http://127.0.0.1:9");
    EXPECT_EQ(make_web_search_config(std::nullopt).time_limit, std::chrono::seconds(15));
}

// Runs the same searches through the command table, with JSON text going in and reply text coming
// out. The commands get the config from m_managed, not from the fixture's search().
class WebSearchCommands : public WebSearch {
protected:
    tolvane::testing::CommandReply call(std::string_view name, std::string arguments) {
        return tolvane::testing::call_command(
            tolvane::testing::command_named(command_table(), name), std::move(arguments),
            m_managed);
    }
    // app_data_dir() has to be asked before the base SetUp, which saves the key into m_app_dir;
    // the commands would otherwise look for it in another folder. The config is shared after the
    // base SetUp has filled it, and as a copy, so later changes to m_config do not reach the
    // commands.
    void SetUp() override {
        m_app_dir = paths::app_data_dir();
        WebSearch::SetUp();
        m_managed.manage(std::make_shared<WebSearchConfig>(m_config));
    }

    // Set while the fixture is constructed, thus after m_dir in the base class exists and before
    // SetUp asks for the data folder.
    tolvane::testing::ScopedEnv m_data_home{"XDG_DATA_HOME", m_dir.path().string()};
    ManagedState m_managed;
};

// The first check confirms that the data folder lies inside the temporary one, so the key commands
// below do not touch the user's own key. A blank key is accepted with the reply "null", yet the
// status is then false, although SetUp had stored a valid key.
TEST_F(WebSearchCommands, KeyCommandsStoreTrimmedAndReportStatus) {
    ASSERT_TRUE(m_app_dir.string().starts_with(m_dir.path().string()));
    EXPECT_EQ(call("save_brave_api_key", R"({"key":"   "})").text, "null");
    EXPECT_EQ(call("get_brave_api_key_status", "{}").text, "false");
    auto saved = call("save_brave_api_key", R"({"key":"  BSA-test-key "})");
    EXPECT_TRUE(saved.ok) << saved.text;
    EXPECT_EQ(call("get_brave_api_key_status", "{}").text, "true");
}

TEST_F(WebSearchCommands, WebSearchAsksForFiveUnlessToldOtherwise) {
    auto five = call("web_search", R"({"query":"harbour"})");
    ASSERT_TRUE(five.ok) << five.text;
    auto none = call("web_search", R"({"query":"harbour","maxResults":0})");
    ASSERT_TRUE(none.ok) << none.text;
    EXPECT_EQ(none.text, "[]");
    const auto searches = m_standin->searches().entries();
    ASSERT_EQ(searches.size(), 2u);
    EXPECT_EQ(searches[0].count, "5");
    EXPECT_EQ(searches[1].count, "0");
    EXPECT_TRUE(five.text.starts_with(R"([{"title":"Result 1 for harbour",)"
                                      R"("url":"https://search.example/1",)"
                                      R"("snippet":"Page 1 about harbour."},)"))
        << five.text;
}

// The reply holds the bare sentence, without JSON quotes or a wrapping object, unlike the JSON
// text of a successful search.
TEST_F(WebSearchCommands, ErrorsReachTheInterfaceAsTheirText) {
    m_standin->script(SearchFault::RateLimited);
    auto reply = call("web_search", R"({"query":"harbour"})");
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.text, "Brave Search rate limit exceeded");
}

}  // namespace
}  // namespace tolvane::research
