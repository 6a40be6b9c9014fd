/*
 * Writes the exact text that the unload route compares bodies with, so spacing and key order
 * matter.
 */
#include "chat_host/unload_log.hpp"

#include "infra/json/codec.hpp"

namespace tolvane::standins::chat_host {

std::string unload_body(std::string_view model) {
    std::string body = R"({"keep_alive":0,"messages":[],"model":)";
    json::append_string_literal(body, model);
    body += '}';
    return body;
}

}  // namespace tolvane::standins::chat_host
