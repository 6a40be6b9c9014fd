#pragma once
// The cloud service's presign answers: one short-lived download URL per
// model file, alone or as the batch that one call asks for.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include <boost/describe/class.hpp>

#include "infra/json_error.hpp"

namespace tolvane::model_download {

struct PresignedUrlResponse {
    std::string url;
    // Unix seconds.
    std::int64_t expires_at = 0;
};
BOOST_DESCRIBE_STRUCT(PresignedUrlResponse, (), (url, expires_at))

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

}  // namespace tolvane::model_download
