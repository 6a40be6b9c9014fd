#include "model_download/presign_response.hpp"

#include "infra/json/codec.hpp"

namespace tolvane::model_download {

// The codec's record reader is exactly this answer's grammar: members in any
// order with unknown keys skipped and repeated ones refused, or the array form
// in declaration order with no extra element, and trailing text refused.
std::expected<BatchPresignResponse, JsonError> read_batch_presign_response(std::string_view body) {
    return json::from_text<BatchPresignResponse>(body);
}

std::expected<PresignedUrlResponse, JsonError> read_presigned_url_response(std::string_view body) {
    return json::from_text<PresignedUrlResponse>(body);
}

}  // namespace tolvane::model_download
