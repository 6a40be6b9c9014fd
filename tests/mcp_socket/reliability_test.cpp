// Many agents at once: 1,000 calls from 50 connections, reads mixed with
// 1 MB writes. Every call is answered exactly once and no file is ever seen
// half-written; the bridge's own process gives the load's memory back.

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iostream>
#include <thread>

#include <nlohmann/json.hpp>

#include "bridge_fixture.hpp"
#include "bridge_host_process.hpp"

namespace tolvane::mcp_socket {
namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

constexpr int CONNECTIONS = 50;
constexpr int CALLS_EACH = 20;
constexpr int FILES = 5;
constexpr std::size_t MIB = 1024 * 1024;

std::string file_name(int file) {
    return "f" + std::to_string(file) + ".txt";
}

// A file is whole when it is one of the contents written to it, all of it.
bool is_whole(const std::string& text) {
    return text.size() == MIB && text.find_first_not_of(text.front()) == std::string::npos;
}

testing::HttpCall write_call(const std::string& project_id, const std::string& file,
                             std::string content) {
    return {"PUT", "/v1/files",
            Json{{"project_id", project_id}, {"file_path", file}, {"content", std::move(content)}}
                .dump()};
}

struct LoadTally {
    int answered = 0;
    int failures = 0;
    int torn_reads = 0;
};

// Every agent on a keep-alive connection of its own; all connections are
// closed when this returns.
LoadTally run_agents(const fs::path& socket, const std::string& project_id) {
    std::atomic<int> answered{0};
    std::atomic<int> failures{0};
    std::atomic<int> torn_reads{0};
    std::vector<std::thread> agents;
    for (int agent = 0; agent < CONNECTIONS; ++agent) {
        agents.emplace_back([&, agent] {
            testing::UnixHttpClient client(socket);
            for (int i = 0; i < CALLS_EACH; ++i) {
                const std::string file = file_name((agent + i) % FILES);
                testing::HttpReply reply;
                if (i % 4 == 0) {
                    const char fill = static_cast<char>('b' + (agent + i) % 20);
                    reply = client.send(write_call(project_id, file, std::string(MIB, fill)));
                } else if (i % 4 == 1) {
                    reply = client.send({"GET", "/healthz"});
                } else {
                    reply = client.send(
                        {"GET", "/v1/files?project_id=" + project_id + "&file_path=" + file});
                    if (reply.status == 200 && !is_whole(Json::parse(reply.body)["content"])) {
                        ++torn_reads;
                    }
                }
                if (reply.status == 200) ++answered;
                else ++failures;
            }
        });
    }
    for (auto& agent : agents) agent.join();
    return {answered.load(), failures.load(), torn_reads.load()};
}

void expect_every_call_answered(const LoadTally& tally) {
    EXPECT_EQ(tally.answered, CONNECTIONS * CALLS_EACH);
    EXPECT_EQ(tally.failures, 0);
    EXPECT_EQ(tally.torn_reads, 0);
}

TEST_F(BridgeTest, ThousandConcurrentCallsAreEachAnsweredOnceAndFilesStayWhole) {
    const std::string id = make_project();
    for (int file = 0; file < FILES; ++file) {
        testing::write_file(project_folder(id) / file_name(file), std::string(MIB, 'a'));
    }
    expect_every_call_answered(run_agents(m_server->socket_path(), id));
    for (int file = 0; file < FILES; ++file) {
        EXPECT_TRUE(is_whole(testing::read_file(project_folder(id) / file_name(file))));
    }
    // Every call made one breadcrumb: none was answered twice or lost.
    EXPECT_EQ(m_reports->breadcrumbs().size(), static_cast<std::size_t>(CONNECTIONS * CALLS_EACH));
}

long resident_kib(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
    }
    return -1;
}

// Measured in the host program, so that the agents' own buffers are not counted.
TEST(BridgeMemory, TheBridgeProcessIsBackNearItsStartAfterTheLoad) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's allocator keeps freed memory in quarantine";
#endif
    // The load's peak is about 100 MB over the start; what stays after it is
    // what the worker pool's two arenas keep, 25 to 45 MB here. A thread per
    // connection kept over 250 MB.
    constexpr long MARGIN_KIB = 64 * 1024;
    testing::TempDir root(testing::TempRoot::Short);
    HostProcess host = spawn_host(root.path());
    const fs::path socket = host.line();
    ASSERT_FALSE(socket.empty());
    host.discard_output();
    testing::UnixHttpClient setup(socket);
    const auto created = setup.send({"POST", "/v1/projects", R"({"name":"Load"})"});
    ASSERT_EQ(created.status, 200);
    const std::string id = Json::parse(created.body)["id"];
    for (int file = 0; file < FILES; ++file) {
        ASSERT_EQ(setup.send(write_call(id, file_name(file), std::string(MIB, 'a'))).status, 200);
    }
    // One large write first, as an application that has run a while has seen:
    // once a block of several megabytes is freed, the allocator serves blocks
    // of a megabyte from the threads' arenas instead of mappings of their own,
    // so what those arenas keep shows in the resident size.
    ASSERT_EQ(setup.send(write_call(id, "large.txt", std::string(6 * MIB, 'z'))).status, 200);
    const long rss_before = resident_kib(host.pid);

    expect_every_call_answered(run_agents(socket, id));
    ASSERT_EQ(setup.send({"GET", "/healthz"}).status, 200);
    const long rss_after = resident_kib(host.pid);
    RecordProperty("rss_before_kib", std::to_string(rss_before));
    RecordProperty("rss_after_kib", std::to_string(rss_after));
    std::cout << "bridge RSS before " << rss_before << " KiB, after " << rss_after << " KiB\n";
    EXPECT_LE(rss_after, rss_before + MARGIN_KIB);

}

}  // namespace
}  // namespace tolvane::mcp_socket
