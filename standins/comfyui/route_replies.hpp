#pragma once
// The answers the stand-in's routes share: a record as JSON, a refusal with
// {"error": {"message": …}}, and an empty success.

#include <string>

#include "comfyui/comfy_messages.hpp"
#include "shared/exchange.hpp"

namespace tolvane::standins::comfyui {

template <class Record>
StandinReply json_reply(const Record& record, int status = 200) {
    return StandinReply::json(status, json::to_text(record));
}

StandinReply refusal(int status, std::string message);
StandinReply empty_success();

}  // namespace tolvane::standins::comfyui
