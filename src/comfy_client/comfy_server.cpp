/*
 * Runs the HTTP exchanges with one ComfyUI server and words their failures. Each sending method
 * sets the time limit and the trust on its own copy of the request, overwriting what the caller
 * put there. `send` and `send_streaming` pass the client's result through `finish`, which makes a
 * Rejection of a failure, while `stream` and `send_to_address` hand back the raw error for the
 * caller to word with `transport_failure` or `unreachable`.
 */
#include "comfy_client/comfy_server.hpp"

#include <fmt/format.h>

#include <nlohmann/json.hpp>
#include <utility>

namespace tolvane::imagegen::comfy {
namespace {

constexpr std::size_t QUOTED_BODY_LIMIT = 4096;

}  // namespace

ComfyServer::ComfyServer(std::string base_url, ServerTimeouts timeouts, tls::ClientTrust trust)
    : m_base_url(std::move(base_url)), m_timeouts(timeouts), m_trust(std::move(trust)) {}

std::chrono::milliseconds ComfyServer::limit_of(Limit limit) const {
    switch (limit) {
        case Limit::Quick:
            return m_timeouts.quick;
        case Limit::Transfer:
            return m_timeouts.transfer;
        case Limit::Request:
            break;
    }
    // Limit::Request leaves the switch by `break`, so this return serves it and also ends the
    // function for the compiler.
    return m_timeouts.request;
}

KindedResult<http::Response> ComfyServer::send(http::Request request, Limit limit) const {
    // Plain concatenation: the path must bring its own leading "/", as the base address has no
    // trailing one.
    request.url = m_base_url + request.url;
    request.timeout = limit_of(limit);
    request.trust = m_trust;
    return finish(m_client.send(request), limit);
}

KindedResult<http::Response> ComfyServer::send_streaming(http::Request request, Limit limit,
                                                         const http::ChunkHandler& on_chunk) const {
    return finish(stream(std::move(request), limit, on_chunk), limit);
}

http::HttpResult<http::Response> ComfyServer::stream(http::Request request, Limit limit,
                                                     const http::ChunkHandler& on_chunk) const {
    request.url = m_base_url + request.url;
    request.timeout = limit_of(limit);
    request.trust = m_trust;
    return m_client.send_streaming(request, on_chunk);
}

http::HttpResult<http::Response> ComfyServer::send_to_address(http::Request request,
                                                              Limit limit) const {
    // The address is left as it came, with no base address put in front.
    request.timeout = limit_of(limit);
    request.trust = m_trust;
    return m_client.send(request);
}

Rejection ComfyServer::transport_failure(const http::HttpError& error, Limit limit) const {
    if (error.kind == http::HttpErrorKind::Timeout) {
        // Must be given the limit the exchange ran under, since the sentence and the record both
        // quote it: 1500 ms becomes 1.5 in each.
        const std::chrono::duration<double> seconds = limit_of(limit);
        return unavailable(
            fmt::format("No response from {} within {}s.", m_base_url, seconds.count()),
            seconds.count());
    }
    return unreachable(fmt::format("Could not reach {}: {}", m_base_url, error.message));
}

Rejection ComfyServer::unreachable(std::string text) const {
    return unavailable(std::move(text), std::nullopt);
}

Rejection ComfyServer::unavailable(std::string text, std::optional<double> limit_s) const {
    nlohmann::json record = {{"what", "comfyui"}, {"address", m_base_url}};
    // Without a limit the key is left out rather than written as null, so its presence marks a
    // timeout.
    if (limit_s) record["limit_s"] = *limit_s;
    Rejection failure(std::move(text), ErrorKind::Unavailable);
    failure.record = record.dump();
    return failure;
}

KindedResult<http::Response> ComfyServer::finish(http::HttpResult<http::Response> sent,
                                                 Limit limit) const {
    if (sent) return std::move(*sent);
    return std::unexpected(transport_failure(sent.error(), limit));
}

Rejection prefixed(std::string_view prefix, Rejection failure) {
    failure.message.insert(0, prefix);
    return failure;
}

std::string quoted_body(std::string_view body) {
    if (body.size() <= QUOTED_BODY_LIMIT) return std::string(body);
    // The size check above makes body[cut] a valid read. If a three-byte character starts at byte
    // 4095, byte 4096 is a continuation byte, so the cut moves back to 4095 and the whole
    // character is dropped.
    std::size_t cut = QUOTED_BODY_LIMIT;
    // Back up over continuation bytes so no character is split.
    while (cut > 0 && (static_cast<unsigned char>(body[cut]) & 0xC0) == 0x80) --cut;
    return fmt::format("{}… (the answer was longer than 4 KiB; the rest is not shown)",
                       body.substr(0, cut));
}

}  // namespace tolvane::imagegen::comfy
