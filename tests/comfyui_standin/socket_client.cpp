/*
 * Gives tests a blocking WebSocket client whose messages are read in the background. connect()
 * opens a loopback connection, completes the handshake and starts a thread that parses each
 * message into a queue. The waiting readers all take from that queue through next(), so a message
 * is handed out once. One mutex guards the queue and the closed flag, and a condition variable
 * wakes whoever waits for either.
 */
#include "socket_client.hpp"

#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <chrono>

namespace tolvane::testing {

namespace asio = boost::asio;

std::unique_ptr<SocketClient> SocketClient::connect(unsigned short port, const std::string& target,
                                                    std::string* failure) {
    std::unique_ptr<SocketClient> client(new SocketClient());
    boost::system::error_code error;
    client->m_stream.next_layer().connect({asio::ip::address_v4::loopback(), port}, error);
    if (!error) client->m_stream.handshake("127.0.0.1:" + std::to_string(port), target, error);
    if (error) {
        if (failure) *failure = error.message();
        return nullptr;
    }
    // The thread starts only after a successful handshake. It holds a raw pointer, which stays
    // valid when the unique_ptr is moved to the caller.
    client->m_reader = std::thread([raw = client.get()] { raw->read_all(); });
    return client;
}

SocketClient::~SocketClient() {
    boost::system::error_code ignored;
    // The shutdown makes a blocked read return with an error; without it the join below could wait
    // forever.
    m_stream.next_layer().shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    if (m_reader.joinable()) m_reader.join();
}

void SocketClient::read_all() {
    for (;;) {
        boost::beast::flat_buffer buffer;
        boost::system::error_code error;
        m_stream.read(buffer, error);
        // Locked only after the read, so callers can take messages while the thread waits for the
        // next one.
        std::lock_guard lock(m_mutex);
        if (error) {
            m_closed = true;
            m_arrived.notify_all();
            return;
        }
        // Parsing without exceptions matters here, since one that escaped the thread would end the
        // whole program.
        m_messages.push_back(
            nlohmann::json::parse(boost::beast::buffers_to_string(buffer.data()), nullptr, false));
        m_arrived.notify_all();
    }
}

// Waits up to 10 seconds. Messages that arrived before the connection closed are still handed out,
// so nothing is returned only when the queue is empty after a close or a timeout.
std::optional<nlohmann::json> SocketClient::next() {
    std::unique_lock lock(m_mutex);
    m_arrived.wait_for(lock, std::chrono::seconds(10),
                       [this] { return !m_messages.empty() || m_closed; });
    if (m_messages.empty()) return std::nullopt;
    nlohmann::json message = std::move(m_messages.front());
    m_messages.pop_front();
    return message;
}

// The matching message is included as the last one. If none comes, what was read so far is
// returned, so callers should check the end.
std::vector<nlohmann::json> SocketClient::until(const std::string& type) {
    std::vector<nlohmann::json> taken;
    while (auto message = next()) {
        taken.push_back(*message);
        if ((*message)["type"] == type) break;
    }
    return taken;
}

std::vector<nlohmann::json> SocketClient::until_prompt_over() {
    std::vector<nlohmann::json> taken;
    while (auto message = next()) {
        taken.push_back(*message);
        // A job is over when "executing" names no node; a missing node reads as null too.
        if ((*message)["type"] == "executing" && (*message)["data"]["node"].is_null()) break;
    }
    return taken;
}

// Takes what has arrived so far and does not wait for more.
std::vector<nlohmann::json> SocketClient::drain() {
    std::lock_guard lock(m_mutex);
    std::vector<nlohmann::json> taken(m_messages.begin(), m_messages.end());
    m_messages.clear();
    return taken;
}

bool SocketClient::closed() const {
    std::lock_guard lock(m_mutex);
    return m_closed;
}

std::vector<std::string> types_of(const std::vector<nlohmann::json>& messages) {
    std::vector<std::string> types;
    for (const auto& message : messages) types.push_back(message.value("type", "?"));
    return types;
}

}  // namespace tolvane::testing
