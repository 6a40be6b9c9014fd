/*
 * Runs one HTTP exchange per call on a fresh libcurl easy handle and turns the outcome into a
 * Response or an HttpError. The public methods differ only in the handlers they pass to perform,
 * which sets the options, builds body and headers, and runs the transfer. While it runs, libcurl
 * calls on_header and on_body, which share one Exchange on perform's stack. With a tick, the
 * transfer goes through a multi handle, so that the caller is also asked between steps. An abort
 * by either handler is noted in the Exchange, because libcurl itself only reports a write error.
 */
#include "infra/http/http_client.hpp"

#include <strings.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>

#include "infra/http/curl_handles.hpp"
#include "infra/log.hpp"

namespace tolvane::http {
namespace {

constexpr std::string_view LOG_TARGET = "http_client";

// The views cover string literals, so their data() ends in a zero byte; perform relies on that
// when it passes them to libcurl as C strings.
std::string_view method_name(Method method) {
    switch (method) {
        case Method::Get:
            return "GET";
        case Method::Post:
            return "POST";
        case Method::Put:
            return "PUT";
        case Method::Patch:
            return "PATCH";
        case Method::Delete:
            return "DELETE";
    }
    return "GET";
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                             text.back() == '\n')) {
        text.remove_suffix(1);
    }
    return text;
}

// Sizes are compared first, so a prefix such as "Content" does not match "Content-Type" and
// strncasecmp stays within both texts.
bool has_header(const std::vector<Header>& headers, std::string_view name) {
    for (const Header& header : headers) {
        if (header.name.size() == name.size() &&
            ::strncasecmp(header.name.data(), name.data(), name.size()) == 0) {
            return true;
        }
    }
    return false;
}

// Query strings can carry credentials (presigned URLs); the log keeps the rest.
std::string_view without_query(std::string_view url) {
    return url.substr(0, url.find_first_of("?#"));
}

// Everything the libcurl callbacks touch during one exchange.
struct Exchange {
    Response response;
    // Null means the body is collected in `response.body`; otherwise the chunks go to this handler
    // and the body stays empty.
    const ChunkHandler* on_chunk = nullptr;
    // Tells a handler's Abort from a genuine write error, since both end in CURLE_WRITE_ERROR.
    bool aborted = false;
};

// Called by libcurl once per header line, line ending included. It must return the full size, as
// any other value makes libcurl fail the transfer. The blank line that ends the head has no colon
// and adds nothing.
size_t on_header(char* data, size_t size, size_t count, void* user) {
    auto& exchange = *static_cast<Exchange*>(user);
    std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        // A new status line: an interim (1xx) or redirected response came before.
        exchange.response.headers.clear();
        // For "HTTP/1.1 200 OK" this leaves "200 OK", and the digits build 2, 20, 200. With no
        // space in the line, min turns npos into the line's size, so the rest is empty and the
        // status 0.
        std::string_view rest = line.substr(std::min(line.find(' '), line.size()));
        rest = trim(rest);
        int code = 0;
        for (char c : rest.substr(0, 3)) code = code * 10 + (c >= '0' && c <= '9' ? c - '0' : 0);
        exchange.response.status = code;
        return line.size();
    }
    size_t colon = line.find(':');
    if (colon != std::string_view::npos) {
        exchange.response.headers.push_back(
            {std::string(trim(line.substr(0, colon))), std::string(trim(line.substr(colon + 1)))});
    }
    return line.size();
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto& exchange = *static_cast<Exchange*>(user);
    std::string_view chunk(data, size * count);
    if (!exchange.on_chunk) {
        exchange.response.body.append(chunk);
        return chunk.size();
    }
    // Abort is the starting value, so a handler that throws counts as one that asked to stop. That
    // includes an empty std::function, which throws when called.
    StreamControl control = StreamControl::Abort;
    try {
        control = (*exchange.on_chunk)(exchange.response, chunk);
    } catch (...) {
        // Nothing may unwind through libcurl; a throwing handler stops the transfer.
    }
    if (control == StreamControl::Abort) {
        exchange.aborted = true;
        // Makes libcurl end the transfer with CURLE_WRITE_ERROR, which error_kind reads as Aborted
        // because the flag is set.
        return CURL_WRITEFUNC_ERROR;
    }
    return chunk.size();
}

// `aborted` matters only for CURLE_WRITE_ERROR. Codes not listed, such as too many redirects,
// become Other.
HttpErrorKind error_kind(CURLcode code, bool aborted) {
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
            return HttpErrorKind::Timeout;
        case CURLE_COULDNT_CONNECT:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return HttpErrorKind::Connect;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
            return HttpErrorKind::Tls;
        case CURLE_WRITE_ERROR:
            return aborted ? HttpErrorKind::Aborted : HttpErrorKind::Other;
        default:
            return HttpErrorKind::Other;
    }
}

// libcurl's hook into the TLS context it verifies the server with: a test's
// certificate authority joins the store it has loaded.
CURLcode add_extra_trust(CURL*, void* context, void* trust) {
    // The returned code becomes the transfer's result, so a failure here reaches the caller as a
    // Tls error.
    const auto verified = tls::verify_peers(static_cast<ssl_ctx_st*>(context),
                                            *static_cast<const tls::ClientTrust*>(trust));
    return verified ? CURLE_OK : CURLE_SSL_CACERT_BADFILE;
}

// The parts belong to the returned handle, which must live until the transfer ends: a part given
// by path is read from disk only while it is being sent.
CurlMime build_form(const CurlFunctions& lib, CURL* easy, const std::vector<FormPart>& form) {
    CurlMime mime(lib.mime_init(easy));
    for (const FormPart& part : form) {
        curl_mimepart* field = lib.mime_addpart(mime.get());
        lib.mime_name(field, part.name.c_str());
        if (part.path) {
            lib.mime_filedata(field, part.path->c_str());
        } else {
            // The explicit size lets the bytes contain zeros; libcurl copies them.
            lib.mime_data(field, part.bytes.data(), part.bytes.size());
        }
        // curl_mime_filedata names the part after the path; ours is always explicit.
        lib.mime_filename(field, part.filename.empty() ? nullptr : part.filename.c_str());
        if (!part.content_type.empty()) lib.mime_type(field, part.content_type.c_str());
    }
    return mime;
}

// The transfer driven in steps of at most the tick's interval, the tick
// called between them; the easy handle's own result, or the abort.
CURLcode perform_with_ticks(const CurlFunctions& lib, CURL* easy, const StreamTick& tick,
                            Exchange& exchange) {
    CurlMulti multi(lib.multi_init());
    // CURLE_FAILED_INIT stands for any failure of the multi interface itself, as there is no easy
    // result to report then.
    if (!multi || lib.multi_add_handle(multi.get(), easy) != CURLM_OK) return CURLE_FAILED_INIT;
    // At least 1 ms, so an interval of zero does not make the poll return at once and the loop
    // spin.
    const auto wait_ms = static_cast<int>(std::max<std::int64_t>(1, tick.interval.count()));
    auto last_tick = std::chrono::steady_clock::now();
    CURLcode result = CURLE_OK;
    for (int running = 1; running > 0;) {
        if (lib.multi_perform(multi.get(), &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        // Nothing is left to wait for; the transfer's own result is read after the loop.
        if (running == 0) break;
        // Returns early when the socket has activity, so data is handled as it arrives and not
        // once per interval.
        if (lib.multi_poll(multi.get(), nullptr, 0, wait_ms, nullptr) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        const auto now = std::chrono::steady_clock::now();
        // An early wake-up is not a tick: with an interval of 250 ms, data arriving after 100 ms
        // goes back to multi_perform without calling on_tick.
        if (now - last_tick < tick.interval) continue;
        last_tick = now;
        StreamControl control = StreamControl::Abort;
        try {
            control = tick.on_tick(exchange.response);
        } catch (...) {
            // A throwing tick stops the transfer, as a throwing chunk handler does.
        }
        if (control == StreamControl::Abort) {
            exchange.aborted = true;
            // The same code libcurl gives when on_body aborts, so both ways of stopping become
            // HttpErrorKind::Aborted.
            result = CURLE_WRITE_ERROR;
            break;
        }
    }
    // With the multi interface a failed transfer still leaves multi_perform at CURLM_OK; its real
    // result comes only in the DONE message. This has to happen before the handle is removed,
    // which discards the message.
    if (result == CURLE_OK) {
        int left = 0;
        while (CURLMsg* message = lib.multi_info_read(multi.get(), &left)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
                result = message->data.result;
            }
        }
    }
    // Detaches the easy handle, stopping a transfer that is still running, before `multi` is
    // cleaned up. The caller still owns the easy handle and queries it afterwards.
    lib.multi_remove_handle(multi.get(), easy);
    return result;
}

// Blocks until the exchange is over. That lets libcurl be given plain pointers into `request` and
// into locals such as `exchange`, `mime` and `headers`, which must all stay in place until the
// transfer has ended.
HttpResult<Response> perform(const Request& request, const ChunkHandler* on_chunk,
                             const StreamTick* tick = nullptr) {
    const auto& opened = curl();
    if (!opened) return std::unexpected(HttpError{HttpErrorKind::Other, opened.error()});
    const CurlFunctions& lib = *opened;
    CurlEasy easy(lib.easy_init());
    if (!easy) return std::unexpected(HttpError{HttpErrorKind::Other, "curl_easy_init failed"});
    CURL* h = easy.get();
    // Stays empty when libcurl has no detail to add; the error path then falls back to
    // easy_strerror.
    char error_text[CURL_ERROR_SIZE] = {};
    Exchange exchange;
    exchange.on_chunk = on_chunk;

    lib.easy_setopt(h, CURLOPT_URL, request.url.c_str());
    // Keeps libcurl from using signals for timeouts, which would not work with calls on several
    // threads.
    lib.easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    lib.easy_setopt(h, CURLOPT_ERRORBUFFER, error_text);
    lib.easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects have their own list, so a server cannot send the client on to another scheme such
    // as file.
    lib.easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    lib.easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 demands that the certificate names the host being contacted.
    lib.easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (request.trust.extra_ca_file) {
        lib.easy_setopt(h, CURLOPT_SSL_CTX_FUNCTION, add_extra_trust);
        lib.easy_setopt(h, CURLOPT_SSL_CTX_DATA, &request.trust);
    }
    bool follow = request.follow_redirects == FollowRedirects::Yes;
    lib.easy_setopt(h, CURLOPT_FOLLOWLOCATION, follow ? 1L : 0L);
    lib.easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
    lib.easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS,
                    static_cast<long>(request.connect_timeout.count()));
    // libcurl reads 0 as no limit, so a timeout of 0 ms acts like none.
    if (request.timeout) {
        lib.easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout->count()));
    }
    if (request.stall_timeout) {
        // The two options work together: a speed below 1 byte per second for the given number of
        // seconds ends the transfer with CURLE_OPERATION_TIMEDOUT, reported as Timeout.
        lib.easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
        lib.easy_setopt(h, CURLOPT_LOW_SPEED_TIME,
                        static_cast<long>(request.stall_timeout->count()));
    }
    lib.easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header);
    lib.easy_setopt(h, CURLOPT_HEADERDATA, &exchange);
    lib.easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
    // A streamed body is handed over in pieces of up to this size (libcurl's
    // default is 16 KiB): a large download makes a quarter as many handler
    // calls and writes. A piece is handed over as soon as it arrives, never
    // held back to fill the buffer, so streams of small events are not delayed.
    if (on_chunk) lib.easy_setopt(h, CURLOPT_BUFFERSIZE, 256L * 1024L);
    lib.easy_setopt(h, CURLOPT_WRITEDATA, &exchange);

    CurlMime mime;
    const bool bodiless_method = request.method == Method::Get || request.method == Method::Delete;
    // POST, PUT and PATCH send a body even when it is empty; GET and DELETE only when a body or
    // form was given.
    bool sends_body = !request.form.empty() || !bodiless_method || !request.body.empty();
    if (!request.form.empty()) {
        mime = build_form(lib, h, request.form);
        lib.easy_setopt(h, CURLOPT_MIMEPOST, mime.get());
    } else if (sends_body) {
        // libcurl does not copy this buffer; it reads it from `request` during the transfer. The
        // size set next is what lets a body contain zero bytes, as libcurl would otherwise stop at
        // the first one.
        lib.easy_setopt(h, CURLOPT_POSTFIELDS, request.body.data());
        lib.easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE,
                        static_cast<curl_off_t>(request.body.size()));
    }
    // A body makes libcurl say POST; any other method with one names itself.
    if (request.method != Method::Post && sends_body) {
        // Replaces only the method word; the body set above is still sent. A PUT therefore goes
        // out as a POST transfer that says PUT.
        lib.easy_setopt(h, CURLOPT_CUSTOMREQUEST, method_name(request.method).data());
    } else if (request.method == Method::Delete) {
        // Without a body libcurl would say GET.
        lib.easy_setopt(h, CURLOPT_CUSTOMREQUEST, method_name(request.method).data());
    } else if (request.method == Method::Get) {
        lib.easy_setopt(h, CURLOPT_HTTPGET, 1L);
    }

    CurlSlist headers;
    auto add_header = [&headers, &lib](const std::string& line) {
        // Appending to a non-empty list returns the same head. The old pointer is therefore
        // released before the reset, which would otherwise free the list just stored. On null the
        // existing list stays owned.
        curl_slist* grown = lib.slist_append(headers.get(), line.c_str());
        if (grown) {
            (void)headers.release();
            headers.reset(grown);
        }
    };
    for (const Header& header : request.headers) {
        // "Name;" is libcurl's spelling of a header with an empty value.
        add_header(header.value.empty() ? header.name + ";" : header.name + ": " + header.value);
    }
    // A raw body is sent as given: no guessed form content type, no 100-continue wait.
    if (sends_body && request.form.empty() && !has_header(request.headers, "Content-Type")) {
        // A name with nothing after the colon tells libcurl to leave that header out, unlike the
        // "Name;" form above.
        add_header("Content-Type:");
    }
    add_header("Expect:");
    // libcurl keeps the pointer and not a copy, so the list must outlive the transfer.
    lib.easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());

    const bool logging = log::enabled(log::Level::Debug, LOG_TARGET);
    const auto started = std::chrono::steady_clock::now();
    if (logging) {
        std::string names;
        for (const Header& header : request.headers)
            names += (names.empty() ? "" : ",") + header.name;
        log::write(log::Level::Debug, LOG_TARGET, "request",
                   {{"method", method_name(request.method)},
                    {"url", without_query(request.url)},
                    {"headers", names}});
    }

    CURLcode code = tick ? perform_with_ticks(lib, h, *tick, exchange) : lib.easy_perform(h);
    if (code != CURLE_OK) {
        // The buffer holds the more specific text, when there is one.
        HttpError error{error_kind(code, exchange.aborted),
                        error_text[0] ? error_text : lib.easy_strerror(code)};
        if (exchange.aborted) error.message = "the stream handler aborted the transfer";
        long answered = 0;
        // libcurl remembers the last status it received even if the body then failed; it gives 0
        // when no answer came.
        lib.easy_getinfo(h, CURLINFO_RESPONSE_CODE, &answered);
        error.answered_status = static_cast<int>(answered);
        if (logging) {
            log::write(log::Level::Debug, LOG_TARGET, "request failed",
                       {{"url", without_query(request.url)}, {"error", error.message}});
        }
        return std::unexpected(std::move(error));
    }
    long status = 0;
    lib.easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    // Handlers saw the status that on_header parsed; the final Response takes libcurl's own value.
    exchange.response.status = static_cast<int>(status);
    if (logging) {
        auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - started);
        log::write(log::Level::Debug, LOG_TARGET, "response",
                   {{"url", without_query(request.url)},
                    {"status", exchange.response.status_text()},
                    {"elapsed_ms", static_cast<uint64_t>(elapsed.count())}});
    }
    // A member is not moved implicitly on return; without the move the whole body would be copied.
    return std::move(exchange.response);
}

}  // namespace

// Defined here so that a const client needs no initialiser.
HttpClient::HttpClient() = default;

HttpResult<Response> HttpClient::send(const Request& request) const {
    return perform(request, nullptr);
}

HttpResult<Response> HttpClient::send_streaming(const Request& request,
                                                const ChunkHandler& on_chunk) const {
    // The handler is passed by address, which holds because perform returns only after the last
    // callback.
    return perform(request, &on_chunk);
}

HttpResult<Response> HttpClient::send_streaming(const Request& request,
                                                const ChunkHandler& on_chunk,
                                                const StreamTick& tick) const {
    return perform(request, &on_chunk, &tick);
}

}  // namespace tolvane::http
