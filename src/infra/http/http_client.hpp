#pragma once
// HTTP(S) requests on libcurl: one exchange per call, http and https only,
// TLS certificates and host names always verified, redirects followed only
// when the request asks. Bodies come back whole (send) or chunk by chunk to
// a handler (send_streaming) for downloads and server-sent events.
//
// Errors: a transport failure is an HttpError (Timeout, Connect, Tls, Aborted,
// Other) with libcurl's message; any status the server answers with,
// 4xx and 5xx included, is a Response. Requests are logged at DEBUG under
// target "http_client" with the method, the URL without its query and the
// header names only, so no credential reaches the log.
// Threads: a client holds no state; calls may run concurrently from any
// thread. They block for the whole exchange: use the blocking pool.

#include <chrono>
#include <functional>
#include <string_view>

#include "infra/http/http_request.hpp"
#include "infra/http/http_response.hpp"

namespace tolvane::http {

enum class StreamControl { Continue, Abort };

// Called for each piece of the body as it arrives; `head` holds the status and
// headers (its body stays empty). Returning Abort ends the exchange with
// HttpErrorKind::Aborted. An exception thrown here aborts the exchange too.
using ChunkHandler = std::function<StreamControl(const Response& head, std::string_view chunk)>;

// Called at least every `interval` while a streamed exchange runs, whether or
// not anything arrived (before the head too), so the caller can watch its own
// stop flag and limits while the peer is silent; `head` holds the status and
// headers once they arrived (status 0 before). Abort ends the exchange with
// HttpErrorKind::Aborted, as a chunk handler's Abort does.
struct StreamTick {
    std::chrono::milliseconds interval{250};
    std::function<StreamControl(const Response& head)> on_tick;
};

// libcurl is opened with the first exchange of the process; when it cannot
// be, every exchange fails as Other with the loader's words.
class HttpClient {
public:
    HttpClient();

    HttpResult<Response> send(const Request& request) const;
    // The returned response has the status and headers; the body went to `on_chunk`.
    HttpResult<Response> send_streaming(const Request& request, const ChunkHandler& on_chunk) const;
    HttpResult<Response> send_streaming(const Request& request, const ChunkHandler& on_chunk,
                                        const StreamTick& tick) const;
};

}  // namespace tolvane::http
