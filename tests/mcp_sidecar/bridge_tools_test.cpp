// The sidecar's speech, narration and file tools against the real bridge: the
// windowless host with its speech stand-in, called the way a session calls.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

#include "answer_value.hpp"
#include "programs/tolvane-mcp/sidecar.hpp"
#include "programs/tolvane-mcp/sidecar_config.hpp"
#include "support/scoped_env.hpp"
#include "support/started_program.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::mcp {
namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

class BridgeToolsTest : public ::testing::Test {
protected:
    BridgeToolsTest()
        : m_cache("XDG_CACHE_HOME", (m_root / "cache").string()),
          m_host(testing::start_program(
              {TOLVANE_BRIDGE_HOST, "--data-dir", m_root.path().string(), "--speech-stand-in"})),
          m_sidecar(
              std::make_shared<UdsClient>(m_host.first_line), "am_michael",
              std::make_shared<const OutputConfig>(OutputConfig{.output_dir = m_root / "out"})) {}
    ~BridgeToolsTest() override { testing::stop_and_wait(m_host); }

    // The tool's structured result; a tool error fails the test.
    Json call(const std::string& tool, Json arguments) {
        auto answer = testing::answer_value(m_sidecar, "tools/call",
                                            {{"name", tool}, {"arguments", arguments}});
        if (!answer) {
            ADD_FAILURE() << tool << ": " << answer.error().message;
            return {};
        }
        return (*answer)["structuredContent"];
    }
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
    EXPECT_EQ(spoken["voice"], "am_michael");
    EXPECT_EQ(spoken["duration_ms"], 300);
    const fs::path file = spoken["audio_path"].get<std::string>();
    EXPECT_EQ(file.parent_path(), m_root / "out");
    EXPECT_TRUE(fs::exists(file));

    auto too_long = attempt("text_to_speech", {{"text", std::string(25001, 'a')}});
    ASSERT_FALSE(too_long);
    EXPECT_EQ(too_long.error().data["error_code"], "text_too_long");
}

TEST_F(BridgeToolsTest, AFileIsNarratedAndPolledToTheEnd) {
    const std::string id = call("create_project", {{"name", "Tools"}})["id"];
    call("set_project_settings", {{"project_id", id}, {"enable_tts", true}});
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
    for (int attempt_number = 0; attempt_number < 2000; ++attempt_number) {
        narration = call("get_narration", {{"project_id", id}, {"file_path", "a.md"}});
        if (!narration.value("running", true)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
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
    auto refused = attempt(
        "write_file",
        {{"project_id", id}, {"file_path", "long.md"}, {"content", std::string(9'000'000, 'a')}});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, INTERNAL_ERROR);
    EXPECT_EQ(refused.error().message,
              "That request is too large for Tolvane Studio to accept. Send at most 8 MB at a "
              "time — for a long file, write it in smaller pieces.");
    EXPECT_EQ(refused.error().data.dump(),
              R"({"error_code":"request_too_large","limit_bytes":8388608})");
    EXPECT_FALSE(fs::exists(m_root / "projects" / id / "long.md"));

    const Json written = call(
        "write_file", {{"project_id", id}, {"file_path", "long.md"}, {"content", "Part one.\n"}});
    EXPECT_EQ(written["file_path"], "long.md") << written.dump();
}

// An agent host in a sandbox has a cache folder other than the application's:
// the speech is still taken from where the application wrote it.
TEST(SandboxedAgentHost, SpeechIsMovedFromTheApplicationsOwnSpeechFolder) {
    testing::TempDir root(testing::TempRoot::Short);
    testing::StartedProgram host;
    {
        testing::ScopedEnv application_cache("XDG_CACHE_HOME", (root / "app-cache").string());
        host = testing::start_program(
            {TOLVANE_BRIDGE_HOST, "--data-dir", root.path().string(), "--speech-stand-in"});
    }
    testing::ScopedEnv agent_cache("XDG_CACHE_HOME", (root / "agent-cache").string());
    testing::ScopedEnv output("TOLVANE_MCP_OUTPUT_DIR", (root / "out").string());
    const SidecarConfig config = SidecarConfig::from(SidecarEnvironment::from_process());
    Sidecar sidecar(std::make_shared<UdsClient>(host.first_line), config.default_voice,
                    std::make_shared<const OutputConfig>(config.output));

    auto spoken = testing::answer_value(
        sidecar, "tools/call", {{"name", "text_to_speech"}, {"arguments", {{"text", "Hello"}}}});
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
