#pragma once
// A small HTTP/1.1 server on 127.0.0.1 and an ephemeral port, or on a Unix
// socket, started and stopped by a test. Every request is recorded and answered by the test's
// handler: a plain reply, a chunked body written piece by piece, a stall, or
// raw bytes for answers no well-behaved server would give. One thread per
// connection; stopping wakes stalls and closes every connection.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tolvane::testing {

struct LoopbackRequest {
    std::string method;
    std::string target;  // path and query
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // The first header of that name (any case), or nullopt.
    std::optional<std::string> header(std::string_view name) const;
};

struct LoopbackReply {
    int status = 200;
    std::string reason;  // empty: the standard phrase
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // When not empty: a chunked body, each piece written on its own after `chunk_gap`.
    std::vector<std::string> chunks;
    std::chrono::milliseconds chunk_gap{0};
    // Waits this long after the last piece before ending the chunked body, so a
    // client sees a stream go quiet after it started (cut short when the server stops).
    std::chrono::milliseconds stall_after_chunks{0};
    // Waits this long before answering (cut short when the server stops).
    std::chrono::milliseconds stall{0};
    // When set: written as the whole answer, then the connection closes.
    std::optional<std::string> raw;
};

class LoopbackHttpServer {
public:
    using Handler = std::function<LoopbackReply(const LoopbackRequest&)>;

    explicit LoopbackHttpServer(Handler handler);
    // Listens on a Unix socket at socket_path (which must not exist yet); the
    // test removes the file with its folder.
    LoopbackHttpServer(Handler handler, const std::filesystem::path& socket_path);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    unsigned short port() const;  // 0 on a Unix socket
    // "http://127.0.0.1:<port>" followed by `path`.
    std::string url(std::string_view path) const;
    std::vector<LoopbackRequest> requests() const;

    // A loopback port nothing listens on (bound once, then released).
    static unsigned short unused_port();

private:
    struct State;
    std::shared_ptr<State> m_state;
};

}  // namespace tolvane::testing
