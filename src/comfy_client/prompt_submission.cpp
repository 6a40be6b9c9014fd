/*
 * Posts a graph to the instance's /prompt address and returns the id found in the answer. Failures
 * are sorted by how far the exchange got: no answer, a refusing status, an unreadable body, or
 * JSON without the id. Only the first is passed through the server's `unreachable`.
 */
#include "comfy_client/prompt_submission.hpp"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "infra/http/status_text.hpp"
#include "infra/json/codec.hpp"

namespace tolvane::imagegen::comfy {
namespace {

std::string rejected(int status, std::string_view body) {
    return fmt::format("ComfyUI rejected the workflow ({}): {}", http::status_text(status),
                       quoted_body(body));
}

std::string unreadable(std::string_view reason) {
    return fmt::format("ComfyUI returned an unreadable /prompt response: {}", reason);
}

}  // namespace

KindedResult<std::string> submit_prompt(const ComfyServer& server, const nlohmann::json& graph,
                                        std::string_view client_id) {
    // Each inner pair starts with a string, so the JSON library builds an object from this list,
    // not an array.
    const nlohmann::json body = {{"prompt", graph}, {"client_id", client_id}};
    const auto answer = server.send_to_address({.method = http::Method::Post,
                                                .url = server.base_url() + "/prompt",
                                                .headers = {{"Content-Type", "application/json"}},
                                                .body = body.dump()},
                                               Limit::Request);
    if (!answer) {
        const http::HttpError& error = answer.error();
        // A transport error can still carry a status if the answer broke off after it. Zero means
        // none arrived; 500 counts as a rejection with an empty body, and 200 as an unreadable
        // response.
        if (error.answered_status == 0) {
            return std::unexpected(server.unreachable(
                fmt::format("ComfyUI is unreachable at {}: {}", server.base_url(), error.message)));
        }
        if (error.answered_status < 200 || error.answered_status > 299) {
            return std::unexpected(rejected(error.answered_status, ""));
        }
        return std::unexpected(unreadable(error.message));
    }
    if (!answer->is_success()) return std::unexpected(rejected(answer->status, answer->body));
    const auto parsed = json::parse(answer->body);
    if (!parsed) return std::unexpected(unreadable(parsed.error().message));
    if (parsed->is_object()) {
        const auto prompt_id = parsed->find("prompt_id");
        // The type is checked first because get<std::string>() throws on any other JSON type.
        if (prompt_id != parsed->end() && prompt_id->is_string()) {
            return prompt_id->get<std::string>();
        }
    }
    return std::unexpected("ComfyUI's /prompt response contained no prompt_id");
}

}  // namespace tolvane::imagegen::comfy
