/*
 * Builds the refusal and the bodiless success that several route files answer with.
 */
#include "comfyui/route_replies.hpp"

namespace tolvane::standins::comfyui {

StandinReply refusal(int status, std::string message) {
    return json_reply(ErrorAnswer{{std::move(message)}}, status);
}

StandinReply empty_success() {
    return {200, {}, ""};
}

}  // namespace tolvane::standins::comfyui
