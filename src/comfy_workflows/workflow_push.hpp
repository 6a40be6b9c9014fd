#pragma once
// "Load to ComfyUI": one library workflow converted into an editor document
// and written into the instance's saved-workflow store under
// workflows/tolvane/, stamped with the digest of its stored API text. A copy
// already stamped with that digest is left alone ("alreadyLoaded", one
// request); otherwise the schema of every node class is fetched (all posted
// to `requests` at once, each class once) and the document written over
// whatever copy is there ("loaded").
//
// Errors, each one sentence written for the user and nothing written to the
// instance unless the final write runs: instance_base's sentences;
// read_workflow's; the refusal of video workflows (before any request);
// fetch_userdata_file's; "The stored workflow JSON is no longer valid JSON:
// {error}"; graph_class_types's; the first failing class's fetch_node_schema
// sentence (in class order); api_to_ui_document's; "Could not reach {base}:
// {error}" (the write, a timeout included); "ComfyUI refused to save
// '{path}' ({status}): {body}" with the body quoted up to 4 KiB.
// Threads: any but a thread of `requests`; blocking.

#include <filesystem>
#include <string_view>

#include "comfy_client/comfy_server.hpp"
#include "comfy_client/records.hpp"

namespace tolvane {
class Executor;
}

namespace tolvane::imagegen::comfy {

KindedResult<ComfyPushResult> push_workflow(const std::filesystem::path& app_dir,
                                            std::string_view workflow_id, Executor& requests,
                                            ServerTimeouts timeouts = {});

}  // namespace tolvane::imagegen::comfy
