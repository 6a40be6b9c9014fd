#pragma once
// The answer to an HTTP request and the ways an exchange can fail.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "infra/http/http_request.hpp"

namespace tolvane::http {

struct Response {
    int status = 0;
    std::vector<Header> headers;  // of the final response, in the order received
    std::string body;             // empty when the body was streamed to a handler

    bool is_success() const { return status >= 200 && status <= 299; }
    // "404 Not Found"; see status_text.hpp.
    std::string status_text() const;
    // The first header of that name, compared without regard to case.
    std::optional<std::string_view> header(std::string_view name) const;
};

enum class HttpErrorKind {
    Timeout,  // the connect or the whole-exchange timeout ran out
    Connect,  // no connection: refused, unreachable, name not resolved
    Tls,      // the TLS handshake failed: nothing of the request was sent
    Aborted,  // the stream handler asked to stop
    Other,    // protocol, read or write failures
};

struct HttpError {
    HttpErrorKind kind;
    std::string message;  // libcurl's description of the failure
    // The status the server had already answered when the body then failed
    // (cut short, stalled, aborted); 0 when no answer arrived.
    int answered_status = 0;
};

template <class T>
using HttpResult = std::expected<T, HttpError>;

}  // namespace tolvane::http
