#pragma once
// The prompt queue:
//
//   POST /prompt        {"prompt": graph, "client_id": …, "extra_data": …}
//                       → 200 {"prompt_id", "number", "node_errors": {}}; a missing prompt,
//                       an unknown node class or a graph without an output node
//                       → 400 {"error": {"type", "message", "details", "extra_info"},
//                       "node_errors": {}}
//   GET  /queue         → {"queue_running": [entry], "queue_pending": [entries]}, each entry
//                       [number, prompt id, graph, extra data, output node ids]
//   POST /queue         {"delete": [prompt ids]} drops those pending prompts; {"clear": true}
//                       every pending one → 200 with no body
//   POST /interrupt     interrupts the running prompt, if any → 200 with no body
//   GET  /history/<id>  → {id: {"prompt", "outputs", "status", "meta"}} once the prompt is
//                       over; {} before that and for an id never queued

#include <memory>
#include <string>

#include "comfyui/job_engine.hpp"
#include "comfyui/node_catalogue.hpp"
#include "shared/route_table.hpp"

namespace tolvane::standins::comfyui {

void add_queue_routes(RouteTable& routes, const std::string& prefix,
                      std::shared_ptr<JobEngine> jobs,
                      std::shared_ptr<const NodeCatalogue> catalogue);

}  // namespace tolvane::standins::comfyui
