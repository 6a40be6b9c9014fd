#pragma once
// The "Create workflow" wizard's last step: build the graph from the user's
// model files, make sure a FLUX.2 instance has the node classes the graph
// needs, and store the graph in the library like an import.
//
// Threads: any but the main thread (a probe may wait on the instance; the
// import writes files).

#include <filesystem>

#include "comfy_client/comfy_server.hpp"
#include "comfy_client/records.hpp"
#include "infra/clock.hpp"
#include "infra/result.hpp"

namespace tolvane::imagegen::comfy {

// The settings' baseUrl (trimmed) is the instance probed, for FLUX.2 only:
// "Flux2Scheduler", then "ReferenceLatent" when slots are wanted. With no
// address no probe is made; an instance that cannot be asked only logs.
// Errors: build_workflow_graph's sentence; "This ComfyUI doesn't have the
// FLUX.2 nodes — '{}' isn't installed. Update the instance (Manager → Update
// ComfyUI), then create the workflow again."; "Failed to serialize the new
// workflow: {}"; the import's sentences unchanged ("Give the workflow a
// name." among them, so a blank name is reported only after the probes).
TextResult<ComfyWorkflowInfo> create_workflow(const std::filesystem::path& app_dir,
                                              const ComfyCreateWorkflowInput& input,
                                              ServerTimeouts timeouts = {},
                                              const Clock& clock = system_clock());

}  // namespace tolvane::imagegen::comfy
