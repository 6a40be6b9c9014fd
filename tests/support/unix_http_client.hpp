#pragma once
// A small HTTP/1.1 client over a Unix socket for the bridge's suites: one
// connection, requests sent one after the other on it (keep-alive).

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tolvane::testing {

struct HttpReply {
    int status = 0;  // 0: no answer (the connection failed or closed first)
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    std::optional<std::string> header(std::string_view name) const;
};

struct HttpCall {
    std::string method;
    std::string target;  // path and query
    std::optional<std::string> body;
    // Content-Type application/json is added to a body unless listed here.
    std::vector<std::pair<std::string, std::string>> headers;
};

class UnixHttpClient {
public:
    explicit UnixHttpClient(std::filesystem::path socket_path);
    ~UnixHttpClient();
    UnixHttpClient(const UnixHttpClient&) = delete;
    UnixHttpClient& operator=(const UnixHttpClient&) = delete;

    // Connects on first use and again after the server closed the connection.
    HttpReply send(const HttpCall& call);

private:
    struct Connection;
    std::filesystem::path m_socket_path;
    std::unique_ptr<Connection> m_connection;
};

// One call on a connection of its own.
HttpReply send_once(const std::filesystem::path& socket_path, const HttpCall& call);

}  // namespace tolvane::testing
