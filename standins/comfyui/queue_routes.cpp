/*
 * Connects the queue's HTTP routes to a shared JobEngine. A prompt passes through parsing, the
 * missing-prompt check and read_prompt_graph before it reaches the engine, and the first stage
 * that fails answers 400, so a refused prompt is not queued. The handlers hold their own shared
 * pointers and so keep the engine and the catalogue alive as long as they exist.
 */
#include "comfyui/queue_routes.hpp"

#include "comfyui/route_replies.hpp"
#include "infra/uuid.hpp"

namespace tolvane::standins::comfyui {

namespace {

StandinReply prompt_refused(std::string type, std::string message, std::string details) {
    PromptRefused refused;
    refused.error = {std::move(type), std::move(message), std::move(details)};
    return json_reply(refused, 400);
}

}  // namespace

void add_queue_routes(RouteTable& routes, const std::string& prefix,
                      std::shared_ptr<JobEngine> jobs,
                      std::shared_ptr<const NodeCatalogue> catalogue) {
    routes.add("POST", prefix + "/prompt", [jobs, catalogue](const StandinRequest& request) {
        auto body = json::from_text<PromptRequest>(request.body);
        if (!body)
            return prompt_refused("invalid_prompt", "Invalid prompt", body.error().display());
        if (!body->prompt) return prompt_refused("no_prompt", "No prompt provided", "");
        auto graph = read_prompt_graph(*body->prompt, *catalogue);
        if (!graph) {
            return prompt_refused(graph.error().type, graph.error().message, graph.error().details);
        }
        // The graph is moved into the job, since this handler has no further use for it. A request
        // without client_id gets a fresh UUID, and one without extra_data an empty object.
        return json_reply(jobs->queue(std::move(*graph), body->client_id.value_or(uuid_v4()),
                                      body->extra_data.value_or(nlohmann::json::object())));
    });
    routes.add("GET", prefix + "/queue",
               [jobs](const StandinRequest&) { return json_reply(jobs->queue_state()); });
    routes.add("POST", prefix + "/queue", [jobs](const StandinRequest& request) {
        auto body = json::from_text<QueueChange>(request.body);
        if (!body) return refusal(400, body.error().display());
        // One body may carry both changes; clear runs before delete, and a body with neither still
        // succeeds.
        if (body->clear.value_or(false)) jobs->clear_pending();
        if (body->delete_) jobs->remove_pending(*body->delete_);
        return empty_success();
    });
    routes.add("POST", prefix + "/interrupt", [jobs](const StandinRequest&) {
        jobs->interrupt();
        return empty_success();
    });
    const std::string history = prefix + "/history/";
    routes.add("GET", history + "*", [jobs, history](const StandinRequest& request) {
        const std::string prompt_id = request.path.substr(history.size());
        std::map<std::string, HistoryEntry> answer;
        // A missing entry is not an error here: the empty map goes out with status 200, not 404.
        if (auto entry = jobs->history(prompt_id)) answer.emplace(prompt_id, std::move(*entry));
        return json_reply(answer);
    });
}

}  // namespace tolvane::standins::comfyui
