#pragma once
// The cloud service's presign messages: one short-lived download URL per
// model file, alone or as the batch that one call asks for, and the body of
// that batch call.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/describe/class.hpp>

#include "infra/json_error.hpp"

namespace tolvane::model_download {

struct PresignedUrlResponse {
    std::string url;
    // Unix seconds; read, not used (the URL is fetched at once).
    std::int64_t expires_at = 0;
    // Hex SHA-256 of the file when the store gives one; the download checks it.
    std::optional<std::string> sha256;
};
BOOST_DESCRIBE_STRUCT(PresignedUrlResponse, (), (url, expires_at, sha256))

// The batch call's body: the remote paths in the caller's order.
struct BatchPresignRequest {
    std::vector<std::string> files;
};
BOOST_DESCRIBE_STRUCT(BatchPresignRequest, (), (files))

// One element per requested file, in the order of the request.
struct BatchPresignResponse {
    std::vector<PresignedUrlResponse> urls;
};
BOOST_DESCRIBE_STRUCT(BatchPresignResponse, (), (urls))

// Reads the whole answer body: an object whose "urls" (required, once) lists
// the elements, other members ignored; or a one-element array holding that
// list. Only white space may follow. An element that does not read as a
// PresignedUrlResponse fails the whole answer. Errors are the JSON reader's,
// with line and column; nothing partial comes back. Any thread.
std::expected<BatchPresignResponse, JsonError> read_batch_presign_response(std::string_view body);

// Reads one presign answer the same way: "url" and "expires_at" required
// (an integer in the signed 64-bit range), "sha256" optional, others ignored.
std::expected<PresignedUrlResponse, JsonError> read_presigned_url_response(std::string_view body);

}  // namespace tolvane::model_download
