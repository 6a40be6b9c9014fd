// The sidecar's speech, narration and file tools against the real bridge: the
// windowless host with its speech stand-in, called the way a session calls.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

#include "answer_value.hpp"
#include "infra/json/generic_text.hpp"
#include "programs/tolvane-mcp/records/asset_records.hpp"
#include "programs/tolvane-mcp/records/file_records.hpp"
#include "programs/tolvane-mcp/records/project_records.hpp"
#include "programs/tolvane-mcp/records/shot_records.hpp"
#include "programs/tolvane-mcp/sidecar.hpp"
#include "programs/tolvane-mcp/sidecar_config.hpp"
#include "support/scoped_env.hpp"
#include "support/started_program.hpp"
#include "support/temp_dir.hpp"
#include "support/unix_http_client.hpp"

namespace tolvane::mcp {
namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

// Calls the sidecar's tools through answer_request, while the bridge host runs as a separate
// process and is reached at the socket named in its first line of output. A step that must succeed
// goes through call(), and one whose error the test examines through attempt(). The tests follow
// speech, narration and writes to the files they leave, then check the size limits and the form of
// the bridge's own answers. The last test starts a host of its own, because host and sidecar need
// different cache folders there.
class BridgeToolsTest : public ::testing::Test {
protected:
    // The members are built in the order of their declaration, which matters: the host takes
    // XDG_CACHE_HOME from this process as it starts, so m_cache comes before it, and the sidecar
    // needs the host's first line for its connection.
    BridgeToolsTest()
        : m_cache("XDG_CACHE_HOME", (m_root / "cache").string()),
          m_host(testing::start_program(
              {TOLVANE_BRIDGE_HOST, "--data-dir", m_root.path().string(), "--speech-stand-in"})),
          m_sidecar(
              std::make_shared<UdsClient>(m_host.first_line), "am_michael",
              std::make_shared<const OutputConfig>(OutputConfig{.output_dir = m_root / "out"})) {}
    // Runs before the members go, so the host has been stopped by the time its data folder is
    // removed.
    ~BridgeToolsTest() override { testing::stop_and_wait(m_host); }

    // The tool's structured result; a tool error fails the test.
    Json call(const std::string& tool, Json arguments) {
        auto answer = testing::answer_value(m_sidecar, "tools/call",
                                            {{"name", tool}, {"arguments", arguments}});
        // ADD_FAILURE does not leave the test, so the caller carries on with a null value.
        if (!answer) {
            ADD_FAILURE() << tool << ": " << answer.error().message;
            return {};
        }
        return (*answer)["structuredContent"];
    }
    // Keeps the error for the test to look at; a success is the whole answer, with the record
    // still under structuredContent.
    std::expected<Json, McpError> attempt(const std::string& tool, Json arguments) {
        return testing::answer_value(m_sidecar, "tools/call",
                                     {{"name", tool}, {"arguments", arguments}});
    }

    testing::TempDir m_root{testing::TempRoot::Short};
    testing::ScopedEnv m_cache;
    testing::StartedProgram m_host;
    Sidecar m_sidecar;
};

TEST_F(BridgeToolsTest, SpeechIsMovedToTheOutputFolderAndRefusalsKeepTheirCode) {
    const Json spoken = call("text_to_speech", {{"text", "Three short words"}});
    // The request names no voice, so this is the default given to the sidecar in the constructor.
    EXPECT_EQ(spoken["voice"], "am_michael");
    EXPECT_EQ(spoken["duration_ms"], 300);
    const fs::path file = spoken["audio_path"].get<std::string>();
    EXPECT_EQ(file.parent_path(), m_root / "out");
    EXPECT_TRUE(fs::exists(file));

    // One character over the 25000 that speech takes, yet far below the body limit, so the code is
    // text_too_long; ten megabytes of text are answered with request_too_large in a later test.
    auto too_long = attempt("text_to_speech", {{"text", std::string(25001, 'a')}});
    ASSERT_FALSE(too_long);
    EXPECT_EQ(too_long.error().data["error_code"], "text_too_long");
}

TEST_F(BridgeToolsTest, AFileIsNarratedAndPolledToTheEnd) {
    const std::string id = call("create_project", {{"name", "Tools"}})["id"];
    call("set_project_settings", {{"project_id", id}, {"enable_tts", true}});
    // The blank line parts the text into two paragraphs, the 2 that the queued, listed and deleted
    // counts below come from.
    call("write_file",
         {{"project_id", id}, {"file_path", "a.md"}, {"content", "One two.\n\nThree.\n"}});
    const std::string speaker =
        call("upsert_speaker",
             {{"project_id", id}, {"name", "Narrator"}, {"voice", "af_bella"}})["speaker_id"];
    const Json job =
        call("narrate_file", {{"project_id", id}, {"file_path", "a.md"}, {"speaker_id", speaker}});
    EXPECT_EQ(job["status"], "started");
    EXPECT_EQ(job["queued"], 2);
    Json narration;
    // Waits at most 2000 times 5 ms, ten seconds of sleep besides the calls themselves. An answer
    // without running counts as still running, so it does not end the wait early.
    for (int attempt_number = 0; attempt_number < 2000; ++attempt_number) {
        narration = call("get_narration", {{"project_id", id}, {"file_path", "a.md"}});
        if (!narration.value("running", true)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Checked before the loop, which would pass without looking at anything if the list were
    // empty.
    ASSERT_EQ(narration["paragraphs"].size(), 2u) << narration.dump();
    for (const Json& paragraph : narration["paragraphs"]) {
        EXPECT_EQ(paragraph["status"], "rendered");
        EXPECT_TRUE(fs::exists(paragraph["audio_path"].get<std::string>()));
    }
    EXPECT_EQ(narration["speakers"][0]["name"], "Narrator");
    EXPECT_EQ(call("delete_narration", {{"project_id", id}, {"file_path", "a.md"}})["deleted"], 2);

    auto unknown = attempt("narrate_file",
                           {{"project_id", id}, {"file_path", "a.md"}, {"speaker_id", "nobody"}});
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error().data["error_code"], "speaker_not_found");
}

// The bridge refuses a body over its limit from the head and closes without
// reading the rest; the sidecar still reads that refusal, so the agent learns
// to write in parts, and the next call goes through.
TEST_F(BridgeToolsTest, AWriteOverTheBodyLimitIsRefusedAsTooLargeWithTheLimit) {
    const std::string id = call("create_project", {{"name", "Large"}})["id"];
    // 9,000,000 bytes of content pass the limit of 8 * 1024 * 1024 = 8,388,608 before the rest of
    // the body is counted.
    auto refused = attempt(
        "write_file",
        {{"project_id", id}, {"file_path", "long.md"}, {"content", std::string(9'000'000, 'a')}});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, INTERNAL_ERROR);
    EXPECT_EQ(refused.error().message,
              "That request is too large for Tolvane Studio to accept. Send at most 8 MB at a "
              "time — for a long file, write it in smaller pieces.");
    // Json keeps its keys sorted, so error_code stands before limit_bytes whatever order they were
    // added in, and the text can be compared.
    EXPECT_EQ(refused.error().data.dump(),
              R"({"error_code":"request_too_large","limit_bytes":8388608})");
    EXPECT_FALSE(fs::exists(m_root / "projects" / id / "long.md"));

    const Json written = call(
        "write_file", {{"project_id", id}, {"file_path", "long.md"}, {"content", "Part one.\n"}});
    EXPECT_EQ(written["file_path"], "long.md") << written.dump();
}

struct OversizedCase {
    const char* tool;
    const char* key;  // the argument that carries ten megabytes
    Json others;
    Json limit;  // the error's data beside its code
};

constexpr std::uint64_t HEAD_LIMIT = 8192;     // a GET's values travel in its head
constexpr std::uint64_t BODY_LIMIT = 8388608;  // the bridge's body limit
const Json HEAD_LIMIT_DATA = {{"limit_bytes", HEAD_LIMIT}};
const Json BODY_LIMIT_DATA = {{"limit_bytes", BODY_LIMIT}};
const Json SPEECH_LIMIT_DATA = {{"limit_characters", 25000}};  // what the speech route speaks

// Every tool that takes an argument, given one ten times too large for any
// limit: each says it is too large and which limit it passed, and the next
// call goes through as ever.
TEST_F(BridgeToolsTest, EveryToolGivenOneOversizedArgumentIsRefusedAsTooLargeWithItsLimit) {
    const std::string id = call("create_project", {{"name", "Oversized"}})["id"];
    // The limit follows from how a tool's values travel: the first five rows send them in the head
    // of a GET and meet 8192 bytes, the rows after them send a body and meet 8,388,608, and
    // text_to_speech in the last row is held to 25000 characters. A new tool needs a row here to
    // be covered.
    const std::vector<OversizedCase> cases = {
        {"list_projects", "project_id", Json::object(), HEAD_LIMIT_DATA},
        {"read_file", "file_path", {{"project_id", id}}, HEAD_LIMIT_DATA},
        {"get_narration", "file_path", {{"project_id", id}}, HEAD_LIMIT_DATA},
        {"list_shots", "file_path", {{"project_id", id}}, HEAD_LIMIT_DATA},
        {"list_assets", "asset_id", {{"project_id", id}}, HEAD_LIMIT_DATA},
        {"create_project", "name", Json::object(), BODY_LIMIT_DATA},
        {"update_project", "name", {{"project_id", id}}, BODY_LIMIT_DATA},
        {"delete_project", "project_id", Json::object(), BODY_LIMIT_DATA},
        {"set_project_settings", "description", {{"project_id", id}}, BODY_LIMIT_DATA},
        {"write_file", "content", {{"project_id", id}, {"file_path", "a.md"}}, BODY_LIMIT_DATA},
        {"delete_path", "path", {{"project_id", id}}, BODY_LIMIT_DATA},
        {"narrate_file",
         "speaker_id",
         {{"project_id", id}, {"file_path", "a.md"}},
         BODY_LIMIT_DATA},
        {"delete_narration", "file_path", {{"project_id", id}}, BODY_LIMIT_DATA},
        {"upsert_speaker", "name", {{"project_id", id}}, BODY_LIMIT_DATA},
        {"upsert_shot", "beat_description", {{"project_id", id}}, BODY_LIMIT_DATA},
        {"delete_shot", "shot_id", {{"project_id", id}}, BODY_LIMIT_DATA},
        {"upsert_asset",
         "name",
         {{"project_id", id}, {"asset_type", "character"}},
         BODY_LIMIT_DATA},
        {"delete_asset", "asset_id", {{"project_id", id}}, BODY_LIMIT_DATA},
        {"set_style_bible", "medium", {{"project_id", id}}, BODY_LIMIT_DATA},
        {"generate_shot_image", "prompt", {{"project_id", id}, {"shot_id", "s"}}, BODY_LIMIT_DATA},
        {"generate_asset_reference",
         "prompt_override",
         {{"project_id", id}, {"asset_version_id", "v"}},
         BODY_LIMIT_DATA},
        {"text_to_speech", "text", Json::object(), SPEECH_LIMIT_DATA},
    };
    const std::string ten_megabytes(10'000'000, 'a');
    for (const OversizedCase& c : cases) {
        SCOPED_TRACE(c.tool);
        Json arguments = c.others;
        arguments[c.key] = ten_megabytes;
        auto refused = attempt(c.tool, arguments);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().code, INTERNAL_ERROR);
        // The expected data are put together from the row's limit and the common code, and
        // compared as values, so the order of keys does not matter.
        Json data = c.limit;
        data["error_code"] = "request_too_large";
        EXPECT_EQ(refused.error().data, data) << refused.error().message;
        EXPECT_TRUE(refused.error().message.starts_with(
            "That request is too large for Tolvane Studio to accept."))
            << refused.error().message;
        EXPECT_EQ(call("get_health", Json::object())["user_id"].is_string(), true);
    }
    // The refused update named this project, and its name is still the one it was created with.
    EXPECT_EQ(call("list_projects", {{"project_id", id}})["projects"][0]["name"], "Oversized");
}

// The sidecar refuses a head the bridge would not read and sends every other:
// one of exactly the limit is served, one byte more is refused unsent.
TEST_F(BridgeToolsTest, AHeadOfExactlyTheLimitIsServedAndOneByteMoreIsTooLarge) {
    const std::string id = call("create_project", {{"name", "Heads"}})["id"];
    // "GET {target} HTTP/1.1\r\nHost: localhost\r\n\r\n": the head around the target.
    const std::size_t around_target = 34;
    const std::string base = "/v1/storyboard/assets?project_id=" + id + "&asset_id=";
    // Fills the head to exactly 8192 bytes. The 34 are 4 for GET and its space, 11 from the space
    // before HTTP/1.1 to the line's end, 17 for the Host line and 2 for the empty line; the letter
    // a needs no escaping, so a character is a byte in the target.
    const std::string asset_id(HEAD_LIMIT - around_target - base.size(), 'a');

    // Served means that the request reached the bridge: its answer is not_found, as no asset has
    // this id, and not request_too_large.
    auto served = attempt("list_assets", {{"project_id", id}, {"asset_id", asset_id}});
    ASSERT_FALSE(served);
    EXPECT_EQ(served.error().data["error_code"], "not_found") << served.error().message;
    auto refused = attempt("list_assets", {{"project_id", id}, {"asset_id", asset_id + "a"}});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().data.dump(),
              R"({"error_code":"request_too_large","limit_bytes":8192})");
}

// The sidecar forwards an answer without reading it where it is exactly what
// the writer of the sidecar's record writes: the bridge's listings and reads
// are, so they never take the slower way.
TEST_F(BridgeToolsTest, TheBridgesListingsAndReadsAreForwardedWithoutBeingRead) {
    const std::string id = call("create_project", {{"name", "Forwarded"}})["id"];
    // The quotes and the tab have to be escaped in JSON, so the texts are also compared where two
    // writers could differ.
    const Json written = call(
        "write_file",
        {{"project_id", id}, {"file_path", "a.md"}, {"content", "One \"two\".\n\nThree\tfour.\n"}});
    const std::string paragraph = written["paragraphs"][0]["id"];
    // A shot and an asset are added so that the listings below hold an entry and are not compared
    // empty.
    call("upsert_shot", {{"project_id", id},
                         {"file_path", "a.md"},
                         {"start_paragraph_id", paragraph},
                         {"end_paragraph_id", paragraph}});
    call("upsert_asset", {{"project_id", id}, {"asset_type", "character"}, {"name", "Hero"}});

    // Speaks to the bridge directly, so the texts below are the bridge's own and have not passed
    // through the sidecar.
    testing::UnixHttpClient bridge(m_host.first_line);
    const auto answer = [&](const std::string& target) {
        const testing::HttpReply reply = bridge.send({"GET", target, {}, {}});
        EXPECT_EQ(reply.status, 200) << target << ": " << reply.body;
        return reply.body;
    };
    const std::string project = "?project_id=" + id;
    EXPECT_TRUE(json::written_text_as_generic<records::ProjectsResult>(answer("/v1/projects")));
    EXPECT_TRUE(json::written_text_as_generic<records::ReadFileResult>(
        answer("/v1/files" + project + "&file_path=a.md&include_paragraphs=true")));
    EXPECT_TRUE(json::written_text_as_generic<records::ShotsResult>(
        answer("/v1/storyboard/shots" + project + "&include_generations=true")));
    EXPECT_TRUE(json::written_text_as_generic<records::AssetsResult>(
        answer("/v1/storyboard/assets" + project + "&include_reference_images=true")));
}

// An agent host in a sandbox has a cache folder other than the application's:
// the speech is still taken from where the application wrote it.
TEST(SandboxedAgentHost, SpeechIsMovedFromTheApplicationsOwnSpeechFolder) {
    testing::TempDir root(testing::TempRoot::Short);
    testing::StartedProgram host;
    {
        // Lasts just for the start: the host keeps the environment it was started with, and this
        // process gets another cache folder below.
        testing::ScopedEnv application_cache("XDG_CACHE_HOME", (root / "app-cache").string());
        host = testing::start_program(
            {TOLVANE_BRIDGE_HOST, "--data-dir", root.path().string(), "--speech-stand-in"});
    }
    // Both variables are set before the configuration is read from the process, or the sidecar
    // would not get this output folder.
    testing::ScopedEnv agent_cache("XDG_CACHE_HOME", (root / "agent-cache").string());
    testing::ScopedEnv output("TOLVANE_MCP_OUTPUT_DIR", (root / "out").string());
    const SidecarConfig config = SidecarConfig::from(SidecarEnvironment::from_process());
    Sidecar sidecar(std::make_shared<UdsClient>(host.first_line), config.default_voice,
                    std::make_shared<const OutputConfig>(config.output));

    auto spoken = testing::answer_value(
        sidecar, "tools/call", {{"name", "text_to_speech"}, {"arguments", {{"text", "Hello"}}}});
    // Stopped before the checks, because a failed ASSERT leaves the test at once and would skip a
    // stop placed after it.
    testing::stop_and_wait(host);
    ASSERT_TRUE(spoken) << spoken.error().message;
    const fs::path file = (*spoken)["structuredContent"]["audio_path"].get<std::string>();
    EXPECT_EQ(file.parent_path(), root / "out");
    EXPECT_TRUE(fs::is_regular_file(file));
    EXPECT_FALSE(
        fs::exists(root / "app-cache" / "com.tolvane.studio" / "tts_mcp" / file.filename()));
}

}  // namespace
}  // namespace tolvane::mcp
