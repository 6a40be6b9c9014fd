/*
 * Takes prompts out of a ComfyUI server's queue by first asking where each one stands, then
 * choosing the request that fits that place. The single and the batch entry point both end in
 * cancel_placed, which turns a failure into a log line, so callers learn nothing of the outcome.
 */
#include "comfy_client/abandoned_prompt.hpp"

#include <vector>

#include <nlohmann/json.hpp>

#include "comfy_client/instance_interrupt.hpp"
#include "comfy_client/queue_placement.hpp"
#include "infra/log.hpp"

namespace tolvane::imagegen::comfy {
namespace {

KindedResult<void> delete_pending(const ComfyServer& server, std::string_view prompt_id) {
    // Sends {"delete": ["<prompt_id>"]}: the endpoint takes a list, even for one prompt.
    const nlohmann::json body = {{"delete", nlohmann::json::array({std::string(prompt_id)})}};
    const http::Response response =
        TRY(server.send({.method = http::Method::Post,
                         .url = "/queue",
                         .headers = {{"Content-Type", "application/json"}},
                         .body = body.dump()},
                        Limit::Request));
    if (!response.is_success()) {
        return std::unexpected("ComfyUI /queue delete answered " + response.status_text());
    }
    return {};
}

// Deletes a pending prompt or interrupts the running one, and logs the outcome.
void cancel_placed(const ComfyServer& server, std::string_view prompt_id,
                   QueuePlacement placement) {
    const bool running = placement == QueuePlacement::Running;
    // The interrupt is given the server but no prompt id, so it relies on a placement read just
    // before; a stale "running" could stop another prompt.
    const KindedResult<void> cancelled =
        running ? interrupt_instance(server) : delete_pending(server, prompt_id);
    if (cancelled) {
        log::write(log::Level::Info, "comfy", "cancelled the abandoned ComfyUI prompt",
                   {{"prompt_id", prompt_id}, {"slot", running ? "running" : "pending"}});
    } else {
        log::write(log::Level::Warn, "comfy", "could not cancel the abandoned ComfyUI prompt",
                   {{"prompt_id", prompt_id}, {"error", cancelled.error().message}});
    }
}

}  // namespace

void cancel_prompt(const ComfyServer& server, std::string_view prompt_id) {
    const QueuePlacement placement = read_queue_placement(server, prompt_id);
    if (placement != QueuePlacement::Running && placement != QueuePlacement::Pending) return;
    cancel_placed(server, prompt_id, placement);
}

void cancel_prompts(const ComfyServer& server, std::span<const std::string> prompt_ids) {
    std::vector<std::string_view> running;
    for (const std::string& prompt_id : prompt_ids) {
        const QueuePlacement placement = read_queue_placement(server, prompt_id);
        if (placement == QueuePlacement::Pending) cancel_placed(server, prompt_id, placement);
        // Only noted for now. The views point into the caller's strings, which outlive this call.
        if (placement == QueuePlacement::Running) running.push_back(prompt_id);
    }
    // Goes through cancel_prompt to read the placement again: the prompt may have finished during
    // the deletions, and then nothing is interrupted.
    for (std::string_view prompt_id : running) cancel_prompt(server, prompt_id);
}

std::string cancel_abandoned_prompt(const ComfyServer& server, std::string_view prompt_id,
                                    std::string reason) {
    cancel_prompt(server, prompt_id);
    return reason;
}

}  // namespace tolvane::imagegen::comfy
