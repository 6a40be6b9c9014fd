#pragma once
// One exchange with the configured ComfyUI server: the request address is
// the base address followed by the path, every request has a time limit, and
// a transport failure becomes the user's sentence:
// "No response from {base} within {N}s." when the limit ran out, otherwise
// "Could not reach {base}: {error}", of the kind unavailable with the record
// {"what": "comfyui", "address": base}, and "limit_s": N when the limit ran
// out. Any status the server answers with is a response; success is 200 to
// 299. No request is retried.
//
// Threads: the object is immutable; calls may run side by side from any
// thread and block for the whole exchange (run them off the main thread).

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "infra/http/http_client.hpp"
#include "infra/rejection.hpp"
#include "infra/result.hpp"
#include "infra/tls/client_trust.hpp"

namespace tolvane::imagegen::comfy {

// The limits of the whole exchange, body included. Tests shorten them.
struct ServerTimeouts {
    // Requests without a limit of their own.
    std::chrono::milliseconds request{std::chrono::seconds(30)};
    // Quick reads: /system_stats, /object_info, /userdata, /models.
    std::chrono::milliseconds quick{std::chrono::seconds(5)};
    // Picture transfers: /upload/image and output downloads.
    std::chrono::milliseconds transfer{std::chrono::seconds(180)};
};

enum class Limit { Request, Quick, Transfer };

class ComfyServer {
public:
    // `base_url` is a stored base address: no trailing "/". `trust` adds a
    // test's certificate authority to an https:// server's check.
    explicit ComfyServer(std::string base_url, ServerTimeouts timeouts = {},
                         tls::ClientTrust trust = {});

    const std::string& base_url() const { return m_base_url; }
    const ServerTimeouts& timeouts() const { return m_timeouts; }
    const tls::ClientTrust& trust() const { return m_trust; }

    // `request.url` is the path ("/queue"); the base address is put in front
    // and the limit set. Errors: the two transport failures above.
    KindedResult<http::Response> send(http::Request request, Limit limit) const;
    // The same, with the body handed to `on_chunk` as it arrives (downloads).
    KindedResult<http::Response> send_streaming(http::Request request, Limit limit,
                                                const http::ChunkHandler& on_chunk) const;
    // send_streaming with its failure kept as the client gave it, so that a
    // body that broke off after the answer can be told apart from no answer.
    http::HttpResult<http::Response> stream(http::Request request, Limit limit,
                                            const http::ChunkHandler& on_chunk) const;
    // An exchange with a whole address (`request.url` as userdata_url built
    // it), its failure kept as the client gave it: a body that broke after the
    // server had answered (`answered_status`) is told apart from no answer.
    http::HttpResult<http::Response> send_to_address(http::Request request, Limit limit) const;
    // The transport failure of an exchange that got no answer under `limit`.
    Rejection transport_failure(const http::HttpError& error, Limit limit) const;
    // `text`, a step's own words for getting no answer from this server, as a
    // failure of the kind unavailable with the record of a failed connection.
    Rejection unreachable(std::string text) const;

private:
    KindedResult<http::Response> finish(http::HttpResult<http::Response> sent, Limit limit) const;
    Rejection unavailable(std::string text, std::optional<double> limit_s) const;
    std::chrono::milliseconds limit_of(Limit limit) const;

    std::string m_base_url;
    ServerTimeouts m_timeouts;
    tls::ClientTrust m_trust;
    http::HttpClient m_client;
};

// A failure that a step words in its own sentence: `prefix` put before its
// text, its kind and record kept.
Rejection prefixed(std::string_view prefix, Rejection failure);

// A server's answer quoted in a message, cut after 4 KiB (at a character
// boundary) with a sentence saying so, so that an error page cannot flood
// the interface or the log.
std::string quoted_body(std::string_view body);

}  // namespace tolvane::imagegen::comfy
