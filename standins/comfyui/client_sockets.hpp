#pragma once
// The progress sockets that are open, by the client id each was opened with.
// A job's messages go to its own client's socket alone; the queue's status
// goes to every socket. A second socket under an id replaces the first.
//
// Threads: any; every member takes the registry's lock (sending only queues).

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "shared/websocket_peer.hpp"

namespace tolvane::standins::comfyui {

class ClientSockets {
public:
    void attach(const std::string& client_id, std::shared_ptr<WebSocketPeer> peer);
    void send_to(const std::string& client_id, const std::string& text);
    void broadcast(const std::string& text);
    // Ends every socket of that client id, as an instance that drops a client.
    void close(const std::string& client_id);

private:
    std::mutex m_mutex;
    std::map<std::string, std::shared_ptr<WebSocketPeer>> m_peers;
};

}  // namespace tolvane::standins::comfyui
