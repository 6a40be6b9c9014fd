#pragma once
// A progress-socket client for the tests: connects with Beast, reads on a
// thread of its own and keeps every text message, parsed, for the test to
// wait on.

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/websocket.hpp>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tolvane::testing {

class SocketClient {
public:
    // Connects to ws://127.0.0.1:<port><target>; null, with the reason in
    // `failure`, when the handshake fails.
    static std::unique_ptr<SocketClient> connect(unsigned short port, const std::string& target,
                                                 std::string* failure = nullptr);
    ~SocketClient();

    // The next message not yet taken, waiting up to a few seconds; nullopt when none came.
    std::optional<nlohmann::json> next();
    // Takes messages until one of `type` arrives; the ones passed over are returned too.
    std::vector<nlohmann::json> until(const std::string& type);
    // Takes messages until the "executing" message with a null node, which
    // tells a client that its prompt is over.
    std::vector<nlohmann::json> until_prompt_over();
    // Everything received so far and not taken, without waiting.
    std::vector<nlohmann::json> drain();
    bool closed() const;

private:
    SocketClient() = default;
    void read_all();

    boost::asio::io_context m_io;
    boost::beast::websocket::stream<boost::asio::ip::tcp::socket> m_stream{m_io};
    mutable std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::deque<nlohmann::json> m_messages;
    bool m_closed = false;
    std::thread m_reader;
};

// The "type" of every message, in order.
std::vector<std::string> types_of(const std::vector<nlohmann::json>& messages);

}  // namespace tolvane::testing
