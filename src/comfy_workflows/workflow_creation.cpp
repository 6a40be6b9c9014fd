/*
 * Creates a library workflow from the wizard's input by building a graph, probing the configured
 * instance for FLUX.2 node classes, serializing the graph and handing the text to import_workflow.
 * Each step returns early on failure, so nothing is imported unless the earlier ones succeed.
 */
#include "comfy_workflows/workflow_creation.hpp"

#include <fmt/format.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "comfy_client/node_schema.hpp"
#include "comfy_client/settings_store.hpp"
#include "comfy_workflows/author.hpp"
#include "comfy_workflows/workflow_library.hpp"
#include "infra/unicode_space.hpp"

namespace tolvane::imagegen::comfy {
namespace {

// The first class the instance clearly lacks.
std::optional<std::string_view> missing_flux2_class(std::string_view base_url,
                                                    const ComfyCreateWorkflowInput& input,
                                                    ServerTimeouts timeouts) {
    // The names are string literals, so the returned view stays valid after this vector is gone.
    std::vector<std::string_view> classes = {"Flux2Scheduler"};
    if (!input.ref_slots.empty()) classes.push_back("ReferenceLatent");
    const ComfyServer server{std::string(base_url), timeouts};
    for (std::string_view name : classes) {
        // Only a definite Missing stops the creation; any other answer moves on to the next class.
        if (object_info_has_class(server, name) == ClassPresence::Missing) return name;
    }
    return std::nullopt;
}

// Two-space indentation, members in byte order of their keys.
TextResult<std::string> pretty_graph(const nlohmann::json& graph) {
    try {
        // dump throws when a string in the graph is not valid UTF-8; the catch turns that into an
        // ordinary error result.
        return graph.dump(2);
    } catch (const nlohmann::json::exception& error) {
        return std::unexpected(
            fmt::format("Failed to serialize the new workflow: {}", error.what()));
    }
}

}  // namespace

TextResult<ComfyWorkflowInfo> create_workflow(const std::filesystem::path& app_dir,
                                              const ComfyCreateWorkflowInput& input,
                                              ServerTimeouts timeouts, const Clock& clock) {
    const ComfySettings settings = load_settings(app_dir);
    // Built before the probes, so input that cannot produce a graph is reported without contacting
    // the instance.
    const nlohmann::json graph = TRY(build_workflow_graph(input));
    const std::string_view base_url = trim_unicode_space(settings.base_url);
    if (trim_unicode_space(input.family) == "flux2" && !base_url.empty()) {
        if (const auto missing = missing_flux2_class(base_url, input, timeouts)) {
            return std::unexpected(fmt::format(
                "This ComfyUI doesn't have the FLUX.2 nodes — '{}' isn't installed. Update the "
                "instance (Manager → Update ComfyUI), then create the workflow again.",
                *missing));
        }
    }
    const std::string text = TRY(pretty_graph(graph));
    // No editor-format text is passed, so the new folder gets no workflow.ui.json.
    return import_workflow(app_dir, input.name, text, std::nullopt, clock);
}

}  // namespace tolvane::imagegen::comfy
