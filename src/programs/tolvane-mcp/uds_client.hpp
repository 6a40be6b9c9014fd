#pragma once
// The sidecar's HTTP/1.1 client for the application's Unix socket: one per
// process, shared by every tool call. One tool call is one request; nothing is
// retried. Idle connections are kept for the next call; a connection that
// timed out or failed is closed and never used again.

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "infra/json/codec.hpp"
#include "infra/json/generic_text.hpp"
#include "programs/tolvane-mcp/status_mapping.hpp"
#include "programs/tolvane-mcp/uds_error.hpp"

namespace tolvane::mcp {

// The agent host's name and version from its initialize request.
struct ClientInfo {
    std::string name;
    std::string version;
};

struct BridgeRequest {
    std::string method;
    std::string target;                                        // path and query, origin form
    std::vector<std::pair<std::string, std::string>> headers;  // in wire order
    std::optional<std::string> body;
};

struct BridgeReply {
    std::uint16_t status = 0;
    std::string body;
};

struct UdsClientOptions {
    // Sending the request and receiving the answer's head must finish within
    // this; the body is then read without a limit.
    std::chrono::milliseconds head_limit{30'000};
    // The same for a speech synthesis, whose head comes only once the whole text
    // is spoken: the longest text the application accepts (25,000 characters,
    // about half an hour of speech) takes minutes on a CPU.
    std::chrono::milliseconds synthesis_head_limit{600'000};
};

// Which of the options' head limits a request runs under.
enum class HeadLimit { Standard, Synthesis };

class UdsClient {
public:
    // Touches neither the socket nor any file.
    explicit UdsClient(std::filesystem::path socket_path, UdsClientOptions options = {});
    ~UdsClient();
    UdsClient(const UdsClient&) = delete;
    UdsClient& operator=(const UdsClient&) = delete;

    const std::filesystem::path& socket_path() const { return m_socket_path; }

    // Stores the first value it is given; later calls change nothing. Any thread.
    void set_client_info(ClientInfo info);

    // NotRunning when the socket path cannot be examined (nothing is dialled);
    // Other "build_request({target}): {error}" for a target or client header
    // that cannot go on the wire; App request_too_large with {"limit_bytes"}
    // for a head longer than the bridge reads (a GET's values travel in its
    // target). A body-less request other than GET gets "{}".
    std::expected<BridgeRequest, UdsError> build_request(std::string_view method,
                                                         std::string_view target,
                                                         std::optional<std::string> body) const;

    // The status and whole body, whatever the status; past the head limit Other
    // "Tolvane Studio did not answer within {limit}" and whether its socket
    // accepted the call, "uds send: {error}" for a transport failure before
    // the head, "read body: {error}" after it. Any thread; calls may
    // overlap, each on its own connection.
    std::expected<BridgeReply, UdsError> send(const BridgeRequest& request,
                                              HeadLimit limit = HeadLimit::Standard);

    // Writes params (compact, the record's key order), builds, sends; a 2xx body
    // (an empty one as "null") is read as R and comes back as the text of its
    // generic value (compact, keys in byte order), anything else goes through
    // map_status. The body as the bridge writes R is laid out anew rather
    // than read and written again. An unreadable 2xx body is Other
    // "parse {target}: {error}".
    template <class R, class P>
    std::expected<std::string, UdsError> send_json(std::string_view method, std::string_view target,
                                                   const P& params) {
        return exchange<R>(method, target, json::to_text(params));
    }
    template <class R>
    std::expected<std::string, UdsError> get_json(std::string_view target) {
        return exchange<R>("GET", target, std::nullopt);
    }

    // The fixed-purpose calls (health, voices, synthesis) accept 200 alone,
    // read even an empty body as it is, and word a failed read
    // "parse {label}: {error}".
    template <class R>
    std::expected<R, UdsError> call_expecting_200(std::string_view method, std::string_view target,
                                                  std::optional<std::string> body,
                                                  std::string_view label,
                                                  HeadLimit limit = HeadLimit::Standard) {
        auto request = build_request(method, target, std::move(body));
        if (!request) return std::unexpected(std::move(request).error());
        auto reply = send(*request, limit);
        if (!reply) return std::unexpected(std::move(reply).error());
        if (reply->status != 200) return std::unexpected(map_status(reply->status, reply->body));
        auto read = json::from_text<R>(reply->body);
        if (!read) {
            return std::unexpected(
                UdsError::other("parse " + std::string(label) + ": " + read.error().display()));
        }
        return std::move(*read);
    }

private:
    template <class R>
    std::expected<std::string, UdsError> exchange(std::string_view method, std::string_view target,
                                                  std::optional<std::string> body) {
        auto request = build_request(method, target, std::move(body));
        if (!request) return std::unexpected(std::move(request).error());
        auto reply = send(*request);
        if (!reply) return std::unexpected(std::move(reply).error());
        if (reply->status < 200 || reply->status > 299) {
            return std::unexpected(map_status(reply->status, reply->body));
        }
        auto result = json::generic_text_from_text<R>(
            reply->body.empty() ? std::string_view("null") : std::string_view(reply->body));
        if (!result) {
            return std::unexpected(
                UdsError::other("parse " + std::string(target) + ": " + result.error().display()));
        }
        return std::move(*result);
    }

    class Connections;

    std::filesystem::path m_socket_path;
    UdsClientOptions m_options;
    mutable std::mutex m_info_mutex;
    std::optional<ClientInfo> m_client_info;
    std::unique_ptr<Connections> m_connections;
};

}  // namespace tolvane::mcp
