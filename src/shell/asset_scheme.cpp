/*
 * Serves files from below one directory to the web view over a custom scheme, with HTTP-style
 * status codes and byte ranges. serve hands the path and Range header to answer_asset_request,
 * which resolves the path, measures the file, parses the ranges and returns plain data; serve then
 * turns that into a WebKit response. Whole files are streamed from disk, whereas ranges and
 * refusals are held in memory. The final scope check compares canonical paths, so symbolic links
 * are followed before the decision.
 */
#include "shell/asset_scheme.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "infra/ascii.hpp"
#include "infra/log.hpp"
#include "infra/percent_decode.hpp"
#include "infra/uuid.hpp"
#include "shell/app_origin.hpp"
#include "shell/glib_handles.hpp"

namespace tolvane::shell {
namespace {

namespace fs = std::filesystem;

// Accepts digits and nothing else: "12x", "+5", "" and numbers beyond 64 bits give nullopt.
std::optional<std::uint64_t> parse_number(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Compares whole components, so "/data/app" does not contain "/data/apple/x". A path equal to the
// root counts as inside.
bool is_inside(const fs::path& root, const fs::path& candidate) {
    auto r = root.begin();
    auto c = candidate.begin();
    for (; r != root.end(); ++r, ++c) {
        // A trailing separator of the root shows as an empty last component.
        if (r->empty() && std::next(r) == root.end()) break;
        if (c == candidate.end() || *r != *c) return false;
    }
    return true;
}

AssetAnswer refusal(int status, std::string_view text) {
    return AssetAnswer{.status = status,
                       .content_type = "text/plain",
                       .headers = {},
                       .body = std::string(text),
                       .whole_file = std::nullopt,
                       .whole_size = 0};
}

// Returns the whole range or nothing. Both ends are inclusive: {0, 99} is 100 bytes, and last must
// not be below first.
std::optional<std::string> read_range(const fs::path& file, ByteRange range) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string bytes(range.last - range.first + 1, '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        // pread may deliver less than asked, so the loop goes on at first + done.
        const ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done,
                                  static_cast<off_t>(range.first + done));
        if (n < 0 && errno == EINTR) continue;
        // Zero means the file ended early, having shrunk since its size was taken; the length
        // check below then yields nullopt.
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (done != bytes.size()) return std::nullopt;
    return bytes;
}

std::string content_range(ByteRange range, std::uint64_t size) {
    return fmt::format("bytes {}-{}/{}", range.first, range.last, size);
}

// Shortens a long range rather than refusing it; Content-Range tells the client what it got. With
// a limit of 1000, {500, 4999} becomes {500, 1499}.
ByteRange cut(ByteRange range) {
    range.last = std::min(range.last, range.first + MAX_RANGE_BYTES - 1);
    return range;
}

void serve(WebKitURISchemeRequest* request, gpointer data) {
    const auto& scope_root = *static_cast<const fs::path*>(data);
    const char* path = webkit_uri_scheme_request_get_path(request);
    SoupMessageHeaders* request_headers = webkit_uri_scheme_request_get_http_headers(request);
    const char* range = request_headers != nullptr
                            ? soup_message_headers_get_one(request_headers, "Range")
                            : nullptr;
    AssetAnswer answer = answer_asset_request(scope_root, path != nullptr ? path : "",
                                              range != nullptr ? range : "");

    GObjectPtr<GInputStream> stream;
    gint64 length = 0;
    if (answer.whole_file) {
        GObjectPtr<GFile> file(g_file_new_for_path(answer.whole_file->c_str()));
        GFileInputStream* opened = g_file_read(file.get(), nullptr, nullptr);
        // Replaces the answer as a whole, status and headers included; with no stream set, the
        // memory path below then sends it.
        if (opened == nullptr)
            answer = refusal(404, "the file could not be opened");
        else {
            stream.reset(G_INPUT_STREAM(opened));
            length = static_cast<gint64>(answer.whole_size);
        }
    }
    if (!stream) {
        length = static_cast<gint64>(answer.body.size());
        // Copies the body, since WebKit reads the stream after `answer` is gone.
        GBytesPtr bytes(g_bytes_new(answer.body.data(), answer.body.size()));
        stream.reset(g_memory_input_stream_new_from_bytes(bytes.get()));
    }
    GObjectPtr<WebKitURISchemeResponse> response(
        webkit_uri_scheme_response_new(stream.get(), length));
    webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(answer.status),
                                          nullptr);
    webkit_uri_scheme_response_set_content_type(response.get(), answer.content_type.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    const std::string origin(APP_ORIGIN);
    // The interface comes from a different origin than this scheme, so its scripts need this
    // header to read an answer, refusals included.
    soup_message_headers_append(headers, "Access-Control-Allow-Origin", origin.c_str());
    for (const auto& [name, value] : answer.headers) {
        soup_message_headers_append(headers, name.c_str(), value.c_str());
    }
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes them
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

// Turns the header into inclusive ranges within the file. With size 1000, "bytes=0-99,900-,-50"
// gives {0, 99}, {900, 999} and {950, 999}. One malformed piece discards the whole header and
// yields a default RangeRequest.
RangeRequest parse_range_header(std::string_view header, std::uint64_t size) {
    constexpr std::string_view UNIT = "bytes=";
    header = trim_spaces_and_tabs(header);
    if (!ascii_starts_with_ignoring_case(header, UNIT)) return {};
    std::string_view set = header.substr(UNIT.size());
    // Well-formed ranges that all miss the file leave this kind in place: "bytes=2000-" on 1000
    // bytes.
    RangeRequest request{.kind = RangeRequest::Kind::Unsatisfiable, .ranges = {}};
    bool any = false;
    while (true) {
        const std::size_t comma = set.find(',');
        const std::string_view range_text = trim_spaces_and_tabs(set.substr(0, comma));
        set = comma == std::string_view::npos ? std::string_view() : set.substr(comma + 1);
        // Empty list elements, as in "bytes=0-9,,20-29", are skipped.
        if (!range_text.empty()) {
            const std::size_t dash = range_text.find('-');
            if (dash == std::string_view::npos) return {};
            const std::string_view from = trim_spaces_and_tabs(range_text.substr(0, dash));
            const std::string_view to = trim_spaces_and_tabs(range_text.substr(dash + 1));
            any = true;
            if (from.empty()) {
                // "-n": the last n bytes.
                auto suffix = parse_number(to);
                if (!suffix) return {};
                // Guards size - 1 against wrapping on an empty file. A suffix longer than the file
                // means all of it: "-5000" on 1000 bytes gives {0, 999}.
                if (*suffix > 0 && size > 0) {
                    request.ranges.push_back({size - std::min(*suffix, size), size - 1});
                }
            } else {
                auto first = parse_number(from);
                std::optional<std::uint64_t> last =
                    to.empty() ? std::optional<std::uint64_t>(UINT64_MAX) : parse_number(to);
                if (!first || !last || *last < *first) return {};
                // first < size also implies size > 0, so size - 1 cannot wrap.
                if (*first < size) request.ranges.push_back({*first, std::min(*last, size - 1)});
            }
        }
        if (comma == std::string_view::npos) break;
    }
    // Reached by "bytes=" or "bytes=,", which name no range.
    if (!any) return {};
    if (!request.ranges.empty()) request.kind = RangeRequest::Kind::Partial;
    return request;
}

// Tests the path in stages: ".." components, then the name, then the real path on disk. A name
// outside the scope gets the same refusal whether or not the file exists.
std::expected<fs::path, AssetPathError> resolve_asset_path(const fs::path& scope_root,
                                                           std::string_view request_path) {
    // Decoding comes first so that an encoded ".." is seen by the test below, which compares
    // components: "a..b" is an ordinary name.
    const std::string decoded = percent_decode(request_path);
    const fs::path requested(decoded);
    for (const fs::path& component : requested) {
        if (component == "..") {
            return std::unexpected(
                AssetPathError{AssetRefusal::Traversal, std::string(TRAVERSAL_REFUSAL)});
        }
    }
    auto outside = [&] {
        return std::unexpected(
            AssetPathError{AssetRefusal::OutsideScope, std::string(SCOPE_REFUSAL) + decoded});
    };
    // canonical() would resolve a relative path against the working directory.
    if (!requested.is_absolute()) return outside();
    std::error_code error;
    // The scope may be given through a symbolic link, so a request may use either the given name
    // or the real one; both are tried below.
    const fs::path root = fs::canonical(scope_root, error);
    if (error) return outside();
    // Outside the scope by its own name: refused without looking at the disk.
    if (!is_inside(root, requested.lexically_normal()) &&
        !is_inside(scope_root.lexically_normal(), requested.lexically_normal())) {
        return outside();
    }
    const fs::path resolved = fs::canonical(requested, error);
    if (error) return std::unexpected(AssetPathError{AssetRefusal::NotFound, error.message()});
    // Catches a link that lies inside the scope but points out of it.
    if (!is_inside(root, resolved)) return outside();
    // Opening a pipe could block the read, and a directory has no bytes to send.
    if (!fs::is_regular_file(resolved, error)) {
        return std::unexpected(AssetPathError{AssetRefusal::NotFound, "not a file: " + decoded});
    }
    return resolved;
}

AssetAnswer answer_asset_request(const fs::path& scope_root, std::string_view request_path,
                                 std::string_view range_header) {
    auto file = resolve_asset_path(scope_root, request_path);
    if (!file) {
        switch (file.error().refusal) {
            case AssetRefusal::Traversal:
                return refusal(403, file.error().message);
            case AssetRefusal::OutsideScope:
                log::warn("shell", "{}", file.error().message);
                return refusal(403, file.error().message);
            case AssetRefusal::NotFound:
                return refusal(404, file.error().message);
        }
    }
    std::error_code error;
    // Taken once and used for range limits, Content-Range and the length of a whole file.
    const std::uint64_t size = fs::file_size(*file, error);
    if (error) return refusal(404, error.message());
    const std::string type(asset_content_type(*file));
    AssetAnswer answer{.status = 200,
                       .content_type = type,
                       .headers = {{"Accept-Ranges", "bytes"}},
                       .body = {},
                       .whole_file = std::nullopt,
                       .whole_size = 0};

    const RangeRequest ranges = parse_range_header(range_header, size);
    switch (ranges.kind) {
        case RangeRequest::Kind::Whole:
            // No bytes are read here: serve opens the file and streams it.
            answer.whole_file = *file;
            answer.whole_size = size;
            return answer;
        case RangeRequest::Kind::Unsatisfiable:
            answer.status = 416;
            answer.headers.emplace_back("Content-Range", fmt::format("bytes */{}", size));
            return answer;
        case RangeRequest::Kind::Partial:
            break;
    }
    answer.status = 206;
    if (ranges.ranges.size() == 1) {
        const ByteRange range = cut(ranges.ranges.front());
        auto bytes = read_range(*file, range);
        if (!bytes) return refusal(404, "the file changed while it was read");
        answer.body = std::move(*bytes);
        answer.headers.emplace_back("Content-Range", content_range(range, size));
        return answer;
    }
    // Several ranges: one multipart body; each part is cut like a single range
    // so that a request for many large ranges cannot pull a whole video into memory.
    const std::string boundary = uuid_v4();
    for (const ByteRange& requested : ranges.ranges) {
        const ByteRange range = cut(requested);
        auto bytes = read_range(*file, range);
        if (!bytes) return refusal(404, "the file changed while it was read");
        // The leading line break belongs to the delimiter, not to the bytes of the part before it.
        answer.body += fmt::format("\r\n--{}\r\nContent-Type: {}\r\nContent-Range: {}\r\n\r\n",
                                   boundary, type, content_range(range, size));
        answer.body += *bytes;
    }
    answer.body += fmt::format("\r\n--{}--\r\n", boundary);
    // Replaces the file's own type, which now stands in each part, as does Content-Range.
    answer.content_type = "multipart/byteranges; boundary=" + boundary;
    return answer;
}

std::string_view asset_content_type(const fs::path& file) {
    // The count must match the entries: a spare slot would hold empty strings and match files
    // without an extension. Static storage keeps the returned views valid.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 22> TYPES{{
        {".png", "image/png"},         {".jpg", "image/jpeg"},      {".jpeg", "image/jpeg"},
        {".webp", "image/webp"},       {".gif", "image/gif"},       {".avif", "image/avif"},
        {".svg", "image/svg+xml"},     {".tif", "image/tiff"},      {".tiff", "image/tiff"},
        {".mp4", "video/mp4"},         {".webm", "video/webm"},     {".mov", "video/quicktime"},
        {".wav", "audio/wav"},         {".mp3", "audio/mpeg"},      {".ogg", "audio/ogg"},
        {".flac", "audio/flac"},       {".m4a", "audio/mp4"},       {".m4b", "audio/mp4"},
        {".json", "application/json"}, {".pdf", "application/pdf"}, {".txt", "text/plain"},
        {".md", "text/markdown"},
    }};
    // Takes the last suffix in lower case: "clip.tar.PNG" counts as ".png".
    const std::string extension = ascii_lower(file.extension().string());
    for (const auto& [known, type] : TYPES) {
        if (extension == known) return type;
    }
    return "application/octet-stream";
}

void register_asset_scheme(WebKitWebContext* context, const fs::path& scope_root) {
    const std::string scheme(ASSET_SCHEME);
    // The context lives as long as the application; so does its scope.
    auto* root = new fs::path(scope_root);
    // The destroy function frees the copy when WebKit lets go of the registration.
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), serve, root, [](gpointer data) {
        delete static_cast<fs::path*>(data);
    });
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace tolvane::shell
