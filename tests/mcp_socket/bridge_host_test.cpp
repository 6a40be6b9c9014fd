// The windowless host the sidecar's end-to-end tests drive: it prints its
// socket path, serves the real routes, prints each change notification, and
// ends cleanly (its socket removed) on stdin close and on SIGTERM.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <thread>

#include <nlohmann/json.hpp>

#include "bridge_host_process.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"
#include "support/unix_http_client.hpp"

namespace tolvane::mcp_socket {
namespace {

using Json = nlohmann::json;

enum class Ending { StdinClosed, Terminated };

// Each test written against this fixture runs once per ending, each time with a host process of
// its own.
class BridgeHostProgram : public ::testing::TestWithParam<Ending> {};

TEST_P(BridgeHostProgram, ServesTheRealRoutesAndEndsCleanly) {
    testing::TempDir root(testing::TempRoot::Short);
    HostProcess host = spawn_host(root.path());
    const std::filesystem::path socket = host.line();
    // line() gives an empty string at the end of output, so a host that ends before it has printed
    // its path fails here, before any request is sent.
    ASSERT_EQ(socket, root / "run" / "mcp.sock");

    const auto health = testing::send_once(socket, {"GET", "/healthz"});
    ASSERT_EQ(health.status, 200);
    EXPECT_EQ(Json::parse(health.body)["user_id"], "bridge-host-user");
    const auto created = testing::send_once(socket, {"POST", "/v1/projects", R"({"name":"E2E"})"});
    ASSERT_EQ(created.status, 200);
    const std::string id = Json::parse(created.body)["id"];
    // This line is read straight after the socket path, so it also shows that the health request
    // printed nothing and that the creation was announced with the id from its reply.
    EXPECT_EQ(host.line(), R"(mcp-data-changed {"projectId":")" + id + R"(","domain":"project"})");

    if (GetParam() == Ending::StdinClosed) {
        ::close(host.stdin_fd);
        // The descriptor number is free for reuse once closed; -1 is the struct's value for
        // holding none.
        host.stdin_fd = -1;
    } else {
        ::kill(host.pid, SIGTERM);
    }
    int status = -1;
    // waitpid returns once the host has ended, so the check for the socket file below sees what
    // the host left behind. It also reaps the child, which is why the pid is reset after it.
    ASSERT_EQ(::waitpid(host.pid, &status, 0), host.pid);
    host.pid = -1;
    // A process killed by an unhandled SIGTERM would make WIFEXITED false, so the Terminated run
    // passes only when the host catches the signal and exits by itself with 0.
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(std::filesystem::exists(socket));
}

INSTANTIATE_TEST_SUITE_P(Endings, BridgeHostProgram,
                         ::testing::Values(Ending::StdinClosed, Ending::Terminated));

// With its speech stand-in the host narrates and synthesises through the real
// routes, so the sidecar's tests can drive those tools end to end.
TEST(BridgeHostSpeech, NarratesAFileAndSynthesisesWithTheStandIn) {
    testing::TempDir root(testing::TempRoot::Short);
    // Set before the spawn because a child gets its environment when it starts; the last check
    // expects the audio below this folder.
    testing::ScopedEnv cache("XDG_CACHE_HOME", (root / "cache").string());
    HostProcess host = spawn_host(root.path(), {"--speech-stand-in"});
    const std::filesystem::path socket = host.line();
    // Only after the socket path has been read: from here on the thread consumes standard output,
    // and line() has nothing dependable left to return.
    host.discard_output();
    auto send = [&](std::string method, std::string target,
                    std::optional<Json> body = std::nullopt) {
        const auto reply = testing::send_once(
            socket, {std::move(method), std::move(target),
                     body ? std::optional<std::string>(body->dump()) : std::nullopt});
        EXPECT_EQ(reply.status, 200) << target << ": " << reply.body;
        // A reply other than 200 is recorded as a failure and becomes a null Json. Reading an id
        // from that as a string throws, which ends the test at the first step that needs the
        // missing value.
        return reply.status == 200 ? Json::parse(reply.body) : Json();
    };
    EXPECT_EQ(send("GET", "/healthz")["engine_ready"], true);
    const std::string id = send("POST", "/v1/projects", Json{{"name", "Speech"}})["id"];
    send("PATCH", "/v1/projects/settings", Json{{"project_id", id}, {"enable_tts", true}});
    send("PUT", "/v1/files",
         Json{{"project_id", id},
              {"file_path", "a.md"},
              {"content", "Two words.\n\nThree more words.\n"}});
    const std::string speaker =
        send("POST", "/v1/narration/speakers",
             Json{{"project_id", id}, {"name", "N"}, {"voice", "am_adam"}})["speaker_id"];
    // The blank line in a.md separates two paragraphs, and each is queued as one job.
    EXPECT_EQ(
        send("POST", "/v1/narration/jobs",
             Json{{"project_id", id}, {"file_path", "a.md"}, {"speaker_id", speaker}})["queued"],
        2);
    Json status;
    // Up to 2000 polls with 5 ms between them give the rendering at least 10 s before the checks
    // below judge the last status seen.
    for (int attempt = 0; attempt < 2000; ++attempt) {
        status = send("GET", "/v1/narration?project_id=" + id + "&file_path=a.md");
        // A reply without "running" counts as still running, so the loop never stops early on an
        // incomplete status.
        if (!status.value("running", true)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(status["paragraphs"].size(), 2u) << status.dump();
    EXPECT_EQ(status["paragraphs"][1]["status"], "rendered");
    // Index 1 is "Three more words.": three words last 0.3 s here, and the two words of "Hello
    // there" last 200 ms below, so both routes agree on 100 ms a word.
    EXPECT_EQ(status["paragraphs"][1]["duration_secs"], 0.3);

    const Json spoken =
        send("POST", "/v1/tts/synthesize", Json{{"text", "Hello there"}, {"voice", "am_adam"}});
    EXPECT_EQ(spoken["duration_ms"], 200);
    EXPECT_TRUE(std::filesystem::path(spoken["audio_path"].get<std::string>())
                    .string()
                    .starts_with((root / "cache" / "com.tolvane.studio" / "tts_mcp").string()));
}

}  // namespace
}  // namespace tolvane::mcp_socket
