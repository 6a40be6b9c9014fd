/*
 * Converts a stored library workflow into an editor document and saves it on the ComfyUI instance.
 * push_workflow runs the steps in order and returns at the first failure, so the write, which
 * comes last, happens only once the text has been parsed and converted. The SHA-256 of the stored
 * text links one run to the next: it is handed to the converter as the document's stamp, and a
 * later push looks for it in the instance's copy to decide whether there is anything to do.
 */
#include "comfy_workflows/workflow_push.hpp"

#include <fmt/format.h>

#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "comfy_client/instance_base.hpp"
#include "comfy_client/node_schema.hpp"
#include "comfy_client/userdata_file.hpp"
#include "comfy_client/userdata_url.hpp"
#include "comfy_workflows/builtin.hpp"
#include "comfy_workflows/sha256_hex.hpp"
#include "comfy_workflows/source_stamp.hpp"
#include "comfy_workflows/ui_format.hpp"
#include "comfy_workflows/workflow_library.hpp"
#include "comfy_workflows/workflow_validation.hpp"
#include "infra/http/status_text.hpp"
#include "infra/json/codec.hpp"
#include "infra/log.hpp"
#include "infra/task.hpp"

namespace tolvane::imagegen::comfy {
namespace {

using nlohmann::json;

constexpr std::string_view VIDEO_REFUSAL =
    "Load to ComfyUI cannot represent video workflows yet — their autogrow (ref_images.*) and "
    "dynamic-combo (SaveVideo codec) inputs are dropped by the converter. Export the API file "
    "from the library instead.";

// The schema of every class, requested together; the first failure in class
// order is the answer, so the sentence does not depend on which came back first.
KindedResult<json> fetch_schemas(const ComfyServer& server, const std::set<std::string>& classes,
                                 Executor& requests) {
    std::vector<Task<KindedResult<json>>> pending;
    for (const std::string& class_name : classes) {
        // The tasks hold references to server and to the strings inside classes, so the loop below
        // waits for each of them before a failure can end the function.
        pending.push_back(post_task(
            requests, [&server, &class_name] { return fetch_node_schema(server, class_name); }));
    }
    std::vector<KindedResult<json>> answers;
    for (auto& task : pending) {
        // Two layers can fail: the task itself and the fetch it ran. A failed task is turned into
        // the same kind of answer, so the last loop handles both alike.
        Result<KindedResult<json>> finished = task.get();
        answers.push_back(finished ? std::move(*finished)
                                   : std::unexpected(finished.error().display()));
    }
    json schemas = json::object();
    // The set iterates in the order in which the tasks were posted, so stepping through it beside
    // the answers pairs each schema with its class: for {A, B}, answers[0] belongs to A.
    auto class_name = classes.begin();
    for (auto& answer : answers) {
        if (!answer) return std::unexpected(std::move(answer.error()));
        schemas[*class_name++] = std::move(*answer);
    }
    return schemas;
}

KindedResult<void> write_document(const ComfyServer& server, std::string_view store_path,
                                  std::string text) {
    const std::string address = TRY(userdata_url(server.base_url(), store_path));
    // No overwrite option: the instance replaces what is there, which is how a
    // stale copy is brought up to date.
    auto sent = server.send_to_address({.method = http::Method::Post,
                                        .url = address,
                                        .headers = {{"Content-Type", "application/json"}},
                                        .body = std::move(text)},
                                       Limit::Request);
    // A response can fail after its status has arrived, and that status still decides: 0 means
    // none came, a 200 with a broken body counts as saved, and a 500 with a broken body as a
    // refusal.
    const int status = sent ? sent->status : sent.error().answered_status;
    if (!sent && status == 0) {
        return std::unexpected(server.unreachable(
            fmt::format("Could not reach {}: {}", server.base_url(), sent.error().message)));
    }
    if (status >= 200 && status <= 299) return {};
    // A refusal whose body broke off counts as one without a body.
    return std::unexpected(fmt::format("ComfyUI refused to save '{}' ({}): {}", store_path,
                                       http::status_text(status),
                                       sent ? quoted_body(sent->body) : std::string()));
}

}  // namespace

KindedResult<ComfyPushResult> push_workflow(const std::filesystem::path& app_dir,
                                            std::string_view workflow_id, Executor& requests,
                                            ServerTimeouts timeouts) {
    const std::string base = TRY(instance_base(app_dir));
    const LibraryWorkflow workflow = TRY(read_workflow(app_dir, workflow_id));
    if (workflow.info.bindings.output_kind == "video") {
        return std::unexpected(std::string(VIDEO_REFUSAL));
    }
    // Hashed over the exact stored text, before parsing, so even a change of whitespace gives a
    // new digest and leads to a fresh write.
    const std::string source_sha256 = sha256_hex(workflow.api_json);
    const std::string file = remote_workflow_file(workflow.info);
    const std::string store_path = "workflows/" + file;

    const ComfyServer server(base, timeouts);
    const auto copy = TRY(fetch_userdata_file(server, store_path));
    // A missing copy and a copy without this digest both fall through to conversion.
    if (copy && carries_source_stamp(*copy, source_sha256)) {
        return ComfyPushResult{.outcome = ComfyPushOutcome::AlreadyLoaded, .file = file};
    }

    auto parsed = ::tolvane::json::parse(workflow.api_json);
    if (!parsed) {
        return std::unexpected("The stored workflow JSON is no longer valid JSON: " +
                               parsed.error().message);
    }
    // The stored text may still be wrapped in a prompt envelope, while the class scan and the
    // converter work on the bare node map.
    const json graph = unwrap_prompt_envelope(std::move(*parsed));
    const std::set<std::string> classes = TRY(graph_class_types(graph));
    const json schemas = TRY(fetch_schemas(server, classes, requests));
    const json document = TRY(api_to_ui_document(graph, schemas, source_sha256));
    TRY(write_document(server, store_path, ::tolvane::json::write_pretty(document)));

    log::write(log::Level::Info, "comfy", "loaded a workflow onto the ComfyUI instance",
               {{"id", workflow_id}, {"file", file}, {"source_sha256", source_sha256}});
    return ComfyPushResult{.outcome = ComfyPushOutcome::Loaded, .file = file};
}

}  // namespace tolvane::imagegen::comfy
