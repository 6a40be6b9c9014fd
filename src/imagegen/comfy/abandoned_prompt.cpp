/*
 * Takes a given-up prompt off the ComfyUI instance by first reading where it sits in the queue,
 * then choosing the matching request. Both ways of cancelling yield the same result type, so one
 * log step covers them and the caller's reason passes through.
 */
#include "imagegen/comfy/abandoned_prompt.hpp"

#include <nlohmann/json.hpp>

#include "imagegen/comfy/instance_interrupt.hpp"
#include "imagegen/comfy/queue_placement.hpp"
#include "infra/log.hpp"

namespace tolvane::imagegen::comfy {
namespace {

TextResult<void> delete_pending(const ComfyServer& server, std::string_view prompt_id) {
    // For prompt "abc" the body is {"delete":["abc"]}; the id goes in an array even when there is
    // just one.
    const nlohmann::json body = {{"delete", nlohmann::json::array({std::string(prompt_id)})}};
    const http::Response response =
        TRY(server.send({.method = http::Method::Post,
                         .url = "/queue",
                         .headers = {{"Content-Type", "application/json"}},
                         .body = body.dump()},
                        Limit::Request));
    // A refused status becomes an error like a failed send, so the caller logs either as a
    // warning.
    if (!response.is_success()) {
        return std::unexpected("ComfyUI /queue delete answered " + response.status_text());
    }
    return {};
}

}  // namespace

std::string cancel_abandoned_prompt(const ComfyServer& server, std::string_view prompt_id,
                                    std::string reason) {
    const QueuePlacement placement = read_queue_placement(server, prompt_id);
    if (placement != QueuePlacement::Running && placement != QueuePlacement::Pending) {
        return reason;
    }
    const bool running = placement == QueuePlacement::Running;
    // The interrupt is given no prompt id, so it is chosen only when the placement just read says
    // this prompt is running.
    const TextResult<void> cancelled =
        running ? interrupt_instance(server) : delete_pending(server, prompt_id);
    if (cancelled) {
        log::write(log::Level::Info, "comfy", "cancelled the abandoned ComfyUI prompt",
                   {{"prompt_id", prompt_id}, {"slot", running ? "running" : "pending"}});
    } else {
        log::write(log::Level::Warn, "comfy", "could not cancel the abandoned ComfyUI prompt",
                   {{"prompt_id", prompt_id}, {"error", cancelled.error()}});
    }
    return reason;
}

}  // namespace tolvane::imagegen::comfy
