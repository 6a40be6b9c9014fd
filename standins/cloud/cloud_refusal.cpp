/*
 * Builds each refusal's body from the described error structs; the two fixed refusals go through
 * refusal(), so the body's shape is set in one place.
 */
#include "cloud/cloud_refusal.hpp"

#include <utility>

#include "cloud/cloud_messages.hpp"
#include "infra/json/codec.hpp"

namespace tolvane::standins::cloud {

StandinReply refusal(int status, std::string message) {
    return StandinReply::json(status, json::to_text(CloudErrorResponse{{std::move(message)}}));
}

StandinReply bad_body() {
    return refusal(400, "Invalid request body");
}

StandinReply bad_bearer() {
    return refusal(401, "Invalid or expired access token");
}

}  // namespace tolvane::standins::cloud
