/*
 * Works out for each library workflow whether its copy on the instance is current, stale or
 * absent. One listing request rules out the files the instance lacks, and the others are read back
 * in parallel on the executor. `status.entries`, `pending` and `answers` share one index in
 * library order, with an empty slot where nothing was read. The calling thread then classifies the
 * answers one by one.
 */
#include "comfy_workflows/push_status.hpp"

#include <optional>
#include <string>
#include <vector>

#include "comfy_client/instance_base.hpp"
#include "comfy_client/userdata_file.hpp"
#include "comfy_client/workflow_listing.hpp"
#include "comfy_workflows/builtin.hpp"
#include "comfy_workflows/source_stamp.hpp"
#include "comfy_workflows/workflow_library.hpp"
#include "infra/log.hpp"
#include "infra/task.hpp"

namespace tolvane::imagegen::comfy {
namespace {

using ReadBack = KindedResult<std::optional<std::string>>;

ComfyPushStatus failed(std::string reason) {
    return {.ok = false, .error = std::move(reason), .entries = {}};
}

// The library's text is read only here, after the copy has arrived, so a workflow changed or
// deleted in the meantime is judged by what is stored now.
ComfyRemoteWorkflowState read_back_state(const std::filesystem::path& app_dir,
                                         const std::string& id, const ReadBack& read_back) {
    if (!read_back) {
        log::write(log::Level::Warn, "comfy",
                   "could not read a pushed workflow back — treating it as out of date",
                   {{"id", id}, {"error", read_back.error().message}});
        return ComfyRemoteWorkflowState::Stale;
    }
    if (!read_back->has_value()) return ComfyRemoteWorkflowState::Absent;
    auto source = read_workflow(app_dir, id);
    const TextResult<std::string> source_text =
        source ? TextResult<std::string>(std::move(source->api_json))
               : std::unexpected(std::move(source.error()));
    return copy_state(**read_back, source_text);
}

}  // namespace

ComfyPushStatus workflow_push_status(const std::filesystem::path& app_dir, Executor& reads,
                                     ServerTimeouts timeouts) {
    const auto base = instance_base(app_dir);
    if (!base) return failed(base.error());
    const auto workflows = list_all_workflows(app_dir);
    if (!workflows) return failed(workflows.error());
    const ComfyServer server(*base, timeouts);
    const auto listed = fetch_workflow_listing(server);
    if (!listed) return failed(listed.error().message);

    ComfyPushStatus status{.ok = true, .error = std::nullopt, .entries = {}};
    std::vector<std::optional<Task<ReadBack>>> pending;
    for (const ComfyWorkflowInfo& workflow : *workflows) {
        status.entries.push_back({workflow.id, ComfyRemoteWorkflowState::Absent});
        const std::string file = remote_workflow_file(workflow);
        if (!listed->contains(file)) {
            // The empty slot keeps the indices in step; the entry stays Absent.
            pending.emplace_back();
            continue;
        }
        // The task refers to `server` on this stack frame, so it must end before the function
        // returns. The path is captured by value because `file` ends with the iteration.
        pending.emplace_back(post_task(reads, [&server, path = "workflows/" + file] {
            return fetch_userdata_file(server, path);
        }));
    }
    // Every read has ended before any is applied, and before `server` goes.
    std::vector<std::optional<ReadBack>> answers;
    for (auto& task : pending) {
        if (!task) {
            answers.emplace_back();
            continue;
        }
        // Failure has two layers: the task itself may fail, or the request inside it. Both become
        // a failed ReadBack, which read_back_state logs and reports as stale.
        Result<ReadBack> finished = task->get();
        answers.emplace_back(finished ? std::move(*finished)
                                      : std::unexpected(finished.error().display()));
    }
    for (std::size_t i = 0; i < answers.size(); ++i) {
        if (!answers[i]) continue;
        status.entries[i].state =
            read_back_state(app_dir, status.entries[i].workflow_id, *answers[i]);
    }
    return status;
}

}  // namespace tolvane::imagegen::comfy
