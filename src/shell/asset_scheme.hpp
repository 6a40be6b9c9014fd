#pragma once
// The asset scheme: project files (images, audio, video) served to the
// interface as "asset://localhost/<percent-encoded absolute path>", only
// inside the scope (the data directory, links resolved), with byte ranges
// for media elements. Shell-internal.
//
// Answers: 200 with the whole file; 206 with "Content-Range" for one range
// (cut to MAX_RANGE_BYTES from its start) or "multipart/byteranges" for
// several; 416 with "Content-Range: bytes */<size>" when no range can be
// served; 403 with the refusal text for a path with a ".." component or one
// outside the scope; 404 for a missing file. Every answer carries
// "Access-Control-Allow-Origin" with the application's origin.
//
// Threads: main thread (the web context's).

#include <webkit2/webkit2.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "infra/result.hpp"

namespace tolvane::shell {

inline constexpr std::string_view ASSET_SCHEME = "asset";
inline constexpr std::uint64_t MAX_RANGE_BYTES = 1'024'000;
inline constexpr std::string_view TRAVERSAL_REFUSAL =
    "cannot traverse directory, rewrite the path without the use of `../`";
inline constexpr std::string_view SCOPE_REFUSAL =
    "asset protocol not configured to allow the path: ";

// Inclusive byte positions.
struct ByteRange {
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    bool operator==(const ByteRange&) const = default;
};

struct RangeRequest {
    enum class Kind { Whole, Partial, Unsatisfiable };
    Kind kind = Kind::Whole;
    std::vector<ByteRange> ranges;  // Partial: the satisfiable ranges, clamped to the file
    bool operator==(const RangeRequest&) const = default;
};

// A "Range" header against a file of `size` bytes. No header, another unit or
// a malformed set answers Whole (the header is ignored, as HTTP allows).
RangeRequest parse_range_header(std::string_view header, std::uint64_t size);

enum class AssetRefusal { Traversal, OutsideScope, NotFound };

struct AssetPathError {
    AssetRefusal refusal;
    std::string message;  // the refusal text; for NotFound the OS error
};

// The file a request path names: percent-decoded, refused with
// TRAVERSAL_REFUSAL when a component is "..", resolved through its links and
// refused with SCOPE_REFUSAL + the decoded path unless it lies inside
// `scope_root` (itself resolved). A file that does not exist, or is not a
// regular file, is NotFound.
std::expected<std::filesystem::path, AssetPathError> resolve_asset_path(
    const std::filesystem::path& scope_root, std::string_view request_path);

// The answer to one request, before it becomes a response. A whole file is
// streamed from `whole_file`; every other answer carries its bytes in `body`.
struct AssetAnswer {
    int status = 200;
    std::string content_type;
    std::vector<std::pair<std::string, std::string>> headers;  // besides the CORS header
    std::string body;
    std::optional<std::filesystem::path> whole_file;
    std::uint64_t whole_size = 0;
};

// Logs the scope refusal (warn, target `shell`).
AssetAnswer answer_asset_request(const std::filesystem::path& scope_root,
                                 std::string_view request_path, std::string_view range_header);

// The content type by the file's extension; "application/octet-stream" when unknown.
std::string_view asset_content_type(const std::filesystem::path& file);

// Registers the scheme on `context` as secure and CORS-enabled, serving files
// inside `scope_root`.
void register_asset_scheme(WebKitWebContext* context, const std::filesystem::path& scope_root);

}  // namespace tolvane::shell
