#include "comfyui/client_sockets.hpp"

namespace tolvane::standins::comfyui {

void ClientSockets::attach(const std::string& client_id, std::shared_ptr<WebSocketPeer> peer) {
    std::lock_guard lock(m_mutex);
    std::erase_if(m_peers, [](const auto& entry) { return !entry.second->is_open(); });
    m_peers[client_id] = std::move(peer);
}

void ClientSockets::send_to(const std::string& client_id, const std::string& text) {
    std::lock_guard lock(m_mutex);
    if (auto found = m_peers.find(client_id); found != m_peers.end()) {
        found->second->send_text(text);
    }
}

void ClientSockets::broadcast(const std::string& text) {
    std::lock_guard lock(m_mutex);
    for (const auto& [client_id, peer] : m_peers) peer->send_text(text);
}

void ClientSockets::close(const std::string& client_id) {
    std::lock_guard lock(m_mutex);
    if (auto found = m_peers.find(client_id); found != m_peers.end()) {
        found->second->close();
        m_peers.erase(found);
    }
}

}  // namespace tolvane::standins::comfyui
