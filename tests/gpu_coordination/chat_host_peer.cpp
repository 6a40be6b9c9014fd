#include "chat_host_peer.hpp"

namespace tolvane::gpu_coordination {

void ChatHostPeer::TearDown() {
    // A test that did not start a host has nothing to check.
    if (m_host) {
        EXPECT_TRUE(m_host->misuses().entries().empty());
    }
}

void ChatHostPeer::start(standins::chat_host::ChatHostOptions options) {
    options.clock = &m_clock;
    auto host = standins::chat_host::ChatHost::start(std::move(options));
    ASSERT_TRUE(host.has_value()) << host.error().display();
    m_host = std::move(*host);
}

std::vector<std::string> ChatHostPeer::requested_paths() const {
    std::vector<std::string> paths;
    for (const auto& entry : m_host->server().request_log().entries()) paths.push_back(entry.path);
    return paths;
}

}  // namespace tolvane::gpu_coordination
