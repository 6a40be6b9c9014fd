// Many agents at once: 1,000 calls from 50 connections, reads mixed with
// 1 MB writes. Every call is answered exactly once and no file is ever seen
// half-written. The resident memory before and after is reported.

#include <malloc.h>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iostream>
#include <thread>

#include <nlohmann/json.hpp>

#include "bridge_fixture.hpp"

namespace tolvane::mcp_socket {
namespace {

using Json = nlohmann::json;

long resident_kib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
    }
    return -1;
}

// A file is whole when it is one of the contents written to it, all of it.
bool is_whole(const std::string& text) {
    return text.size() == 1024 * 1024 && text.find_first_not_of(text.front()) == std::string::npos;
}

TEST_F(BridgeTest, ThousandConcurrentCallsAreEachAnsweredOnceAndFilesStayWhole) {
    constexpr int CONNECTIONS = 50;
    constexpr int CALLS_EACH = 20;
    const std::string id = make_project();
    for (int file = 0; file < 5; ++file) {
        testing::write_file(project_folder(id) / ("f" + std::to_string(file) + ".txt"),
                            std::string(1024 * 1024, 'a'));
    }
    const long rss_before = resident_kib();

    std::atomic<int> answered{0};
    std::atomic<int> failures{0};
    std::atomic<int> torn_reads{0};
    std::vector<std::thread> agents;
    for (int agent = 0; agent < CONNECTIONS; ++agent) {
        agents.emplace_back([&, agent] {
            testing::UnixHttpClient client(m_server->socket_path());
            for (int i = 0; i < CALLS_EACH; ++i) {
                const std::string file = "f" + std::to_string((agent + i) % 5) + ".txt";
                testing::HttpReply reply;
                if (i % 4 == 0) {
                    const char fill = static_cast<char>('b' + (agent + i) % 20);
                    reply = client.send({"PUT", "/v1/files",
                                         Json{{"project_id", id},
                                              {"file_path", file},
                                              {"content", std::string(1024 * 1024, fill)}}
                                             .dump()});
                } else if (i % 4 == 1) {
                    reply = client.send({"GET", "/healthz"});
                } else {
                    reply = client.send(
                        {"GET", "/v1/files?project_id=" + id + "&file_path=" + file});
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

    EXPECT_EQ(answered.load(), CONNECTIONS * CALLS_EACH);
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(torn_reads.load(), 0);
    for (int file = 0; file < 5; ++file) {
        EXPECT_TRUE(is_whole(testing::read_file(project_folder(id) / ("f" + std::to_string(file) + ".txt"))));
    }
    // Every call made one breadcrumb: none was answered twice or lost.
    EXPECT_EQ(m_reports->breadcrumbs().size(), static_cast<std::size_t>(CONNECTIONS * CALLS_EACH));
    const long rss_after = resident_kib();
    // What the allocator keeps in its per-thread arenas is not held by the bridge.
    ::malloc_trim(0);
    const long rss_trimmed = resident_kib();
    RecordProperty("rss_before_kib", std::to_string(rss_before));
    RecordProperty("rss_after_kib", std::to_string(rss_after));
    RecordProperty("rss_after_trim_kib", std::to_string(rss_trimmed));
    std::cout << "RSS before " << rss_before << " KiB, after " << rss_after
              << " KiB, after returning free arenas " << rss_trimmed << " KiB\n";
}

}  // namespace
}  // namespace tolvane::mcp_socket
