// The guards every route runs, seen through the socket: the bare 404 and 405,
// the signed-in refusal before anything else, the body limit, the usage
// sentences, the project lookup, the session ids and the telemetry.

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "bridge_fixture.hpp"

namespace tolvane::mcp_socket {
namespace {

using Json = nlohmann::json;

// One request and the status it must get: 404 when the path is unknown, 405 when the path exists
// but not with that method.
struct RouteCase {
    std::string method;
    std::string target;
    int status;
};

class UnroutedTest : public BridgeTest, public ::testing::WithParamInterface<RouteCase> {};

// These requests reach no tool, so there is no error body to explain them and nothing to count:
// neither an event nor a breadcrumb is left behind.
TEST_P(UnroutedTest, AnswersABareStatusWithoutTelemetry) {
    const auto reply = call(GetParam().method, GetParam().target);
    EXPECT_EQ(reply.status, GetParam().status);
    EXPECT_EQ(reply.body, "");
    EXPECT_FALSE(reply.header("content-type").has_value());
    EXPECT_TRUE(m_reports->events().empty());
    EXPECT_TRUE(m_reports->breadcrumbs().empty());
}

// Paths are matched exactly, so a trailing slash makes /v1/projects/ an unknown path, while
// /v1/projects/settings is known and simply has no GET.
INSTANTIATE_TEST_SUITE_P(Routes, UnroutedTest,
                         ::testing::Values(RouteCase{"GET", "/v1/projects/", 404},
                                           RouteCase{"GET", "/v1/project", 404},
                                           RouteCase{"POST", "/healthz", 405},
                                           RouteCase{"PUT", "/v1/projects", 405},
                                           RouteCase{"GET", "/v1/projects/settings", 405},
                                           // Known routes asked with a method they do not serve.
                                           RouteCase{"PUT", "/v1/narration", 405},
                                           RouteCase{"GET", "/v1/tts/synthesize", 405},
                                           RouteCase{"PATCH", "/v1/storyboard/shots", 405},
                                           RouteCase{"GET", "/v1/imagegen/shot", 405},
                                           RouteCase{"GET", "/v1/imagegen/asset-reference", 405}));

// A route together with the tool name under which its telemetry must appear.
struct GuardedRoute {
    std::string method;
    std::string target;
    std::string tool;
};

class SignedOutTest : public BridgeTest, public ::testing::WithParamInterface<GuardedRoute> {};

// The sign-in check has to come before anything reads the request. The broken JSON body would
// otherwise give a 400, so a 401 shows that it was never judged.
TEST_P(SignedOutTest, RefusesWithAnEmptyBodyWhateverTheRequestHolds) {
    const std::string id = make_project();
    // Signing out comes after the project is made, so that there is something on disk that a
    // refused call could have harmed.
    sign_out();
    const bool has_body = GetParam().method != "GET";
    // The two client headers are spelled in different cases on purpose; HTTP header names ignore
    // case, and both must turn up in the tags below.
    const auto reply = call(GetParam().method, GetParam().target,
                            has_body ? std::optional<std::string>("{not json") : std::nullopt,
                            {{"X-MCP-Client-Name", "host"}, {"x-mcp-client-version", "1.2"}});
    EXPECT_EQ(reply.status, 401);
    EXPECT_EQ(reply.body, "");
    EXPECT_FALSE(reply.header("content-type").has_value());
    EXPECT_TRUE(m_host->changes().empty());
    const auto events = m_reports->events();
    // Stops the test when there is no event, since the lines below read the first one.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].message, "not_signed_in");
    EXPECT_EQ(events[0].level, "error");
    // The tags are compared as a list of pairs, so their order counts as well as their values, and
    // an extra tag would fail.
    const std::vector<std::pair<std::string, std::string>> tags = {
        {"mcp.tool_name", GetParam().tool},
        {"mcp.error_code", "not_signed_in"},
        {"mcp.client_name", "host"},
        {"mcp.client_version", "1.2"}};
    EXPECT_EQ(events[0].tags, tags);
    EXPECT_EQ(events[0].extras.at("mcp.user_message"), "Signed out; request refused.");
    // The agent gets an empty body, yet the report still carries a session id of 36 characters,
    // the length of a UUID in text form.
    EXPECT_EQ(events[0].extras.at("mcp.session_id").size(), 36u);
    EXPECT_TRUE(std::filesystem::exists(project_folder(id)));
}

// The repeated and unknown query parameters on /v1/projects would be a usage error for a signed-in
// caller; here they must change nothing.
INSTANTIATE_TEST_SUITE_P(
    Routes, SignedOutTest,
    ::testing::Values(GuardedRoute{"GET", "/healthz", "get_health"},
                      GuardedRoute{"GET", "/v1/tts/voices", "list_voices"},
                      GuardedRoute{"GET", "/v1/projects?bad=1&bad=2", "list_projects"},
                      GuardedRoute{"POST", "/v1/projects", "create_project"},
                      GuardedRoute{"PATCH", "/v1/projects", "update_project"},
                      GuardedRoute{"DELETE", "/v1/projects", "delete_project"},
                      GuardedRoute{"PATCH", "/v1/projects/settings", "set_project_settings"},
                      GuardedRoute{"GET", "/v1/files", "read_file"},
                      GuardedRoute{"PUT", "/v1/files", "write_file"},
                      GuardedRoute{"DELETE", "/v1/files", "delete_path"},
                      GuardedRoute{"GET", "/v1/narration", "get_narration"},
                      GuardedRoute{"POST", "/v1/narration/jobs", "narrate_file"},
                      GuardedRoute{"DELETE", "/v1/narration", "delete_narration"},
                      GuardedRoute{"POST", "/v1/narration/speakers", "upsert_speaker"},
                      GuardedRoute{"GET", "/v1/storyboard/shots", "list_shots"},
                      GuardedRoute{"POST", "/v1/storyboard/shots", "upsert_shot"},
                      GuardedRoute{"DELETE", "/v1/storyboard/shots", "delete_shot"},
                      GuardedRoute{"GET", "/v1/storyboard/assets", "list_assets"},
                      GuardedRoute{"POST", "/v1/storyboard/assets", "upsert_asset"},
                      GuardedRoute{"DELETE", "/v1/storyboard/assets", "delete_asset"},
                      GuardedRoute{"PATCH", "/v1/storyboard/style-bible", "set_style_bible"},
                      GuardedRoute{"POST", "/v1/imagegen/shot", "generate_shot_image"},
                      GuardedRoute{"POST", "/v1/imagegen/asset-reference",
                                   "generate_asset_reference"}));

// Builds a valid write request of exactly the given size by padding the content; the 2 stands for
// the closing quote and brace. The head is 52 bytes, so 8,388,608 gives 8,388,554 padding
// characters. A size below 54 would wrap the unsigned subtraction, so callers must stay above
// that.
std::string body_of_size(std::size_t size) {
    const std::string head = R"({"project_id":"nope","file_path":"a.txt","content":")";
    std::string body = head + std::string(size - head.size() - 2, 'x') + "\"}";
    return body;
}

// Fixes the order of the first guards: sign-in, then size, then the body itself. Each call is made
// so that the next guard would give a different answer.
TEST_F(BridgeTest, TheBodyLimitIsCheckedAfterTheSignedInCheck) {
    // One byte more than 8 * 1024 * 1024, the smallest body that must be refused.
    const auto over = call("PUT", "/v1/files", body_of_size(8388609));
    EXPECT_EQ(over.status, 413);
    // Both sides are parsed before they are compared, so the line breaks in the expected text do
    // not matter.
    EXPECT_EQ(Json::parse(over.body),
              Json::parse(R"({"error":"request_too_large","error_code":"request_too_large",
                  "message":"That request is too large for Tolvane Studio to accept. Send at most 8 MB at a time — for a long file, write it in smaller pieces.",
                  "data":{"limit_bytes":8388608}})"));
    // Exactly the limit is read and decoded: the project lookup answers.
    EXPECT_EQ(call("PUT", "/v1/files", body_of_size(8388608)).status, 404);
    sign_out();
    // This body is over the limit as well, so getting 401 instead of 413 shows that the sign-in
    // check runs first.
    EXPECT_EQ(call("PUT", "/v1/files", body_of_size(9000000)).status, 401);
}

// A request that is wrong in its form and the one sentence its route must answer with, whatever
// the particular mistake was.
struct UsageCase {
    std::string method;
    std::string target;
    // No value means that the request has no body at all, which is not the same as an empty one.
    std::optional<std::string> body;
    std::string content_type;
    std::string usage;
};

class UsageTest : public BridgeTest, public ::testing::WithParamInterface<UsageCase> {};

// The sentence depends on the route and not on the mistake, so the agent is told what the tool
// needs instead of where the parsing stopped.
TEST_P(UsageTest, AnUnusableRequestGetsTheRouteUsageSentence) {
    const auto reply = call(GetParam().method, GetParam().target, GetParam().body,
                            {{"Content-Type", GetParam().content_type}});
    ASSERT_EQ(reply.status, 400) << reply.body;
    const Json body = Json::parse(reply.body);
    EXPECT_EQ(body["error_code"], "invalid_input");
    EXPECT_EQ(body["message"], GetParam().usage);
    EXPECT_FALSE(body.contains("data"));
    ASSERT_EQ(m_reports->events().size(), 1u);
    EXPECT_EQ(m_reports->events()[0].message, "invalid_input");
    // The report gets just the code as its message; the sentence shown to the agent is not copied
    // into it.
    EXPECT_EQ(m_reports->events()[0].extras.at("mcp.user_message"), "invalid_input");
}

// Each case breaks one rule: a missing parameter, a repeated one, camel-case keys, a JSON body
// sent as text/plain, text after the JSON, a repeated key, a string where a boolean belongs, no
// body. Their project ids name nothing, so a 400 instead of a 404 also shows that the form is
// checked before the project is looked up.
INSTANTIATE_TEST_SUITE_P(
    Routes, UsageTest,
    ::testing::Values(
        UsageCase{"GET", "/v1/files?project_id=p", std::nullopt, "application/json",
                  "read_file needs both a project_id and a file_path."},
        UsageCase{"GET", "/v1/projects?project_id=a&project_id=b", std::nullopt, "application/json",
                  "list_projects takes one optional project_id and nothing else."},
        UsageCase{"PUT", "/v1/files", R"({"projectId":"p","filePath":"a","content":""})",
                  "application/json",
                  "write_file needs a JSON body holding a project_id, a file_path, and the file's "
                  "content."},
        UsageCase{"DELETE", "/v1/files", R"({"project_id":"p","path":"a"})", "text/plain",
                  "delete_path needs a JSON body holding a project_id and the path to remove."},
        UsageCase{"POST", "/v1/projects", R"({"name":"n"} x)", "application/json",
                  "create_project needs a JSON body holding the new project's name."},
        UsageCase{"PATCH", "/v1/projects", R"({"project_id":"a","project_id":"b","name":"n"})",
                  "application/json",
                  "update_project needs a JSON body holding a project_id and the project's new "
                  "name."},
        UsageCase{"DELETE", "/v1/projects", R"({"project_id":"p","confirm":"yes"})",
                  "application/json",
                  "delete_project needs a JSON body holding a project_id, plus confirm: true to "
                  "actually delete it."},
        UsageCase{"PATCH", "/v1/projects/settings", std::nullopt, "application/json",
                  "set_project_settings needs a JSON body holding a project_id and at least one "
                  "setting to change."}));

// The parameter is a project id as an agent might send it, whether or not it could be the name of
// a folder.
class ProjectLookupTest : public BridgeTest, public ::testing::WithParamInterface<std::string> {};

// An id is not to be treated as a path. "." or ".." joined to a folder would name a directory that
// does exist, so finding a directory cannot be enough to accept the id.
TEST_P(ProjectLookupTest, AnIdThatNamesNoProjectIsEchoedIn404) {
    const Json body = {{"project_id", GetParam()}, {"path", "a.md"}};
    const auto reply = call("DELETE", "/v1/files", body.dump());
    ASSERT_EQ(reply.status, 404);
    // The whole body is compared as text, which fixes the order of the keys. The id goes through
    // the JSON writer, so that it is quoted just as in a real reply.
    const std::string expected =
        R"({"error":"project_not_found","error_code":"project_not_found","message":"No project with that id exists in Tolvane Studio. Call list_projects to see the projects on this machine and their ids.","data":)" +
        Json{{"project_id", GetParam()}}.dump() + "}";
    EXPECT_EQ(reply.body, expected);
}

// No name generator is given, so the tests are numbered; ids such as ".." or "a/b" could not be
// part of a test name.
INSTANTIATE_TEST_SUITE_P(Ids, ProjectLookupTest,
                         ::testing::Values("", ".", "..", "a/b", "/abc", "abc/",
                                           "no-such-project"));

// Even a folder that has its .studio directory is not a project until the record inside it exists.
TEST_F(BridgeTest, AFolderWithoutProjectJsonIsNoProject) {
    std::filesystem::create_directories(project_folder("bare") / ".studio");
    EXPECT_EQ(call("GET", "/v1/projects?project_id=bare").status, 404);
}

TEST_F(BridgeTest, HealthAnswersWithAFreshSessionIdAndRecordsABreadcrumb) {
    // The first client name holds an accented letter, sent as two bytes above 0x7E, and the second
    // a tab. The two calls between them cover both sides of the rule for header values.
    const auto first = call("GET", "/healthz", std::nullopt, {{"x-mcp-client-name", "h\xc3\xa9"}});
    const auto second = call("GET", "/healthz", std::nullopt, {{"x-mcp-client-name", "a\tb"}});
    ASSERT_EQ(first.status, 200);
    const Json health = Json::parse(first.body);
    // The raw text is compared because parsing would lose the order of the keys. The 35 characters
    // run from the opening brace to the comma after the user id.
    EXPECT_EQ(first.body.substr(0, 35), R"({"status":"ok","user_id":"user-42",)");
    EXPECT_EQ(health["default_voice"], "am_michael");
    EXPECT_EQ(health["engine_ready"], false);
    EXPECT_EQ(health["capabilities"],
              Json::parse(R"(["tts","projects","files","narration","storyboard","imagegen"])"));
    const std::string session = health["mcp_session_id"];
    ASSERT_EQ(session.size(), 36u);
    // In a UUID's text the digit at index 14, after eight digits, a dash, four digits and another
    // dash, is the version; 4 marks a random one.
    EXPECT_EQ(session[14], '4');
    // The id belongs to the call and not to the server or the connection, so two calls in a row
    // must differ.
    EXPECT_NE(session, Json::parse(second.body)["mcp_session_id"]);

    const auto crumbs = m_reports->breadcrumbs();
    ASSERT_EQ(crumbs.size(), 2u);
    EXPECT_EQ(crumbs[0].category, "mcp.tool_call");
    // A name with a byte above 0x7E counts as absent; a tab is accepted.
    EXPECT_FALSE(crumbs[0].data.contains("client_name"));
    EXPECT_EQ(crumbs[1].data.at("client_name"), "a\tb");
    // The id in the answer is the id in the breadcrumb, which lets a call seen by the client be
    // matched with its telemetry.
    EXPECT_EQ(crumbs[0].data.at("mcp_session_id"), session);
}

// The order of the list is fixed along with its length: the first, the last and the one at index
// 16, which is also the default voice that the health route reports.
TEST_F(BridgeTest, VoicesListsTheTwentyEightStandardVoices) {
    const auto reply = call("GET", "/v1/tts/voices");
    ASSERT_EQ(reply.status, 200);
    const Json voices = Json::parse(reply.body)["voices"];
    ASSERT_EQ(voices.size(), 28u);
    EXPECT_EQ(voices.front(), "af_alloy");
    EXPECT_EQ(voices[16], "am_michael");
    EXPECT_EQ(voices.back(), "bm_lewis");
}

TEST(TelemetryTest, DurationIsWholeMillisecondsAndAnInactiveClientKeepsNothing) {
    RecordingCrashReportClient active(true);
    CallContext context{"id", std::nullopt, std::nullopt, McpTool::ReadFile};
    // 1,999,900,000 nanoseconds are 1,999.9 milliseconds, so the expected 1999 shows that the
    // fraction is dropped and not rounded up to 2000.
    record_tool_call(active, context, {.duration = std::chrono::nanoseconds(1'999'900'000)});
    const auto crumbs = active.breadcrumbs();
    ASSERT_EQ(crumbs.size(), 1u);
    std::vector<std::string> keys;
    for (const auto& [key, value] : crumbs[0].data) keys.push_back(key);
    // The list must match in full, so an absent client name or version leaves its key out
    // altogether instead of recording an empty value.
    EXPECT_EQ(keys, (std::vector<std::string>{"duration_ms", "mcp_session_id", "tool_name"}));
    EXPECT_EQ(crumbs[0].data.at("duration_ms"), 1999);

    // A client made inactive must drop both kinds of record, although the same two functions are
    // called on it as on an active one.
    RecordingCrashReportClient off(false);
    record_tool_call(off, context, {});
    report_tool_failure(off, context, "busy", "busy", "busy");
    EXPECT_TRUE(off.breadcrumbs().empty());
    EXPECT_TRUE(off.events().empty());
}

// The 250 calls are numbered from 0 to 249. Keeping the last 100 leaves 150 to 249, so the two
// ends show both that the oldest were dropped and that the order was kept.
TEST(TelemetryTest, TheApplicationsClientKeepsTheLastHundredBreadcrumbsAndNoEvents) {
    RecentBreadcrumbsClient client(true);
    for (int call = 0; call < 250; ++call) {
        const CallContext context{std::to_string(call), std::nullopt, std::nullopt,
                                  McpTool::ReadFile};
        record_tool_call(client, context, {});
        // A failure is reported after each breadcrumb so that failures are shown to take no place
        // in the window; if they did, the oldest id left would be later than 150.
        report_tool_failure(client, context, "busy", "busy", "busy");
    }
    const auto crumbs = client.breadcrumbs();
    ASSERT_EQ(crumbs.size(), RecentBreadcrumbsClient::DEFAULT_CAPACITY);
    EXPECT_EQ(crumbs.front().data.at("mcp_session_id"), "150");
    EXPECT_EQ(crumbs.back().data.at("mcp_session_id"), "249");

    RecentBreadcrumbsClient off(false);
    record_tool_call(off, {}, {});
    EXPECT_TRUE(off.breadcrumbs().empty());
}

// The memory this process holds in RAM, read from Linux's statm, whose first two fields are the
// total and the resident size in pages. With pages of 4,096 bytes, 2,500 resident pages give
// 10,240,000. If the file cannot be read the result is 0.
std::size_t resident_bytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    std::size_t resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// Every bridge call leaves a breadcrumb, and a failing one an event too; with
// consent (the default) the application's client must not keep them all.
TEST(TelemetryTest, TheApplicationsClientStaysFlatOverAHundredThousandCalls) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's allocator keeps freed memory in quarantine";
#endif
    // The client comes from the factory and not from a named class, so the test covers whatever
    // the factory hands out when consent is given.
    const std::shared_ptr<CrashReportClient> client = make_crash_report_client(true);
    // An inactive client keeps nothing and would pass the memory check without showing anything.
    ASSERT_TRUE(client->is_active());
    const std::size_t before = resident_bytes();
    for (int call = 0; call < 100'000; ++call) {
        // Each id is different and 36 characters long, 24 of prefix and 12 digits, so the records
        // have the size of real ones and cannot be shared or merged.
        const CallContext context{
            "00000000-0000-4000-8000-" + std::to_string(100'000'000'000 + call), "agent", "1.0",
            McpTool::ReadFile};
        record_tool_call(*client, context, {.char_count = 12, .voice = "am_michael"});
        report_tool_failure(*client, context, "not_found", "File not found", "not_found");
    }
    // Both figures are made signed before subtracting, because resident memory can also shrink and
    // an unsigned difference would then wrap to a huge number.
    const auto growth_kib =
        (static_cast<long long>(resident_bytes()) - static_cast<long long>(before)) / 1024;
    // Stored with the test's results, so the figure can be followed over time even while the test
    // passes.
    RecordProperty("resident_growth_kib", std::to_string(growth_kib));
    // 16 MiB over 100,000 calls is about 167 bytes a call. That leaves room for the allocator's
    // own noise, while keeping a breadcrumb and an event for each call, with their ids, tags and
    // messages, would be expected to go past it.
    EXPECT_LT(growth_kib, 16 * 1024);
}

}  // namespace
}  // namespace tolvane::mcp_socket
