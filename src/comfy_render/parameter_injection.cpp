#include "comfy_render/parameter_injection.hpp"

#include <fmt/format.h>

#include <cmath>
#include <limits>

#include "comfy_client/json_member.hpp"
#include "comfy_render/scalar_inputs.hpp"
#include "comfy_workflows/tags.hpp"

namespace tolvane::imagegen::comfy {
namespace {

using nlohmann::json;

bool is_plain(const json* value) {
    return value != nullptr && !value->is_array();
}

// The only turbo-tagged node with a plain `strength_model`; none when there
// are zero or several (the rule import applies for hasTurbo).
std::optional<std::string> usable_turbo_node(const json& graph) {
    std::optional<std::string> found;
    for (const auto& [id, node] : graph.items()) {
        const auto tag = node_role_tag(node);
        if (!tag || tag->role != TagRole::Turbo) continue;
        const json* inputs = json_member(node, "inputs");
        if (inputs == nullptr || !is_plain(json_member(*inputs, "strength_model"))) continue;
        if (found) return std::nullopt;
        found = id;
    }
    return found;
}

json* inputs_of(json& node) {
    if (!node.is_object()) return nullptr;
    const auto found = node.find("inputs");
    return found != node.end() && found->is_object() ? &*found : nullptr;
}

void write_prompt(json& inputs, const std::string& prompt) {
    const char* name = "text";
    if (!is_plain(json_member(inputs, "text")) && is_plain(json_member(inputs, "value"))) {
        name = "value";
    }
    inputs[name] = prompt;
}

void write_params(json& inputs, const InjectionParams& params, InjectionReport& report) {
    report.seed_applied |= set_scalar_inputs(inputs, {"seed", "noise_seed"}, json(params.seed));
    if (params.steps) report.steps_applied |= set_scalar_inputs(inputs, {"steps"}, *params.steps);
    if (params.frames) {
        report.length_applied |= set_scalar_inputs(inputs, {"length"}, *params.frames);
    }
    const json cfg = std::isfinite(params.cfg) ? json(params.cfg) : json(nullptr);
    report.cfg_applied |= set_scalar_inputs(inputs, {"cfg", "guidance"}, cfg);
    if (params.dims) {
        const bool width = set_scalar_inputs(inputs, {"width"}, params.dims->width);
        const bool height = set_scalar_inputs(inputs, {"height"}, params.dims->height);
        report.dims_applied |= width || height;
    }
    set_scalar_inputs(inputs, {"batch_size"}, 1);
}

}  // namespace

TextResult<InjectionReport> inject_parameters(const json& graph, const InjectionParams& params) {
    if (!graph.is_object()) return std::unexpected("Workflow JSON is not a map of nodes.");
    InjectionReport report{.graph = graph};

    std::optional<std::string> turbo;
    if (params.lora_strength && std::isfinite(*params.lora_strength)) {
        turbo = usable_turbo_node(graph);
    }
    // Keyed by the canonical slot order, so each slot is listed once.
    std::map<std::uint64_t, std::string> refs;
    bool first = false, last = false;

    for (auto& [id, node] : report.graph.items()) {
        const auto tag = node_role_tag(node);
        if (!tag) continue;
        // A node without an inputs object takes nothing, and none is made for it.
        json* inputs = inputs_of(node);
        const bool has_inputs = inputs != nullptr;
        switch (tag->role) {
            case TagRole::Positive:
                if (has_inputs) write_prompt(*inputs, params.prompt);
                break;
            case TagRole::Params:
                if (has_inputs) write_params(*inputs, params, report);
                break;
            case TagRole::Turbo:
                if (has_inputs && turbo == id) {
                    // Widened first: 0.8f goes out as 0.800000011920929.
                    report.turbo_applied = set_scalar_inputs(
                        *inputs, {"strength_model"}, static_cast<double>(*params.lora_strength));
                }
                break;
            case TagRole::Ref: {
                const auto file = params.reference_files.find(tag->value);
                if (file == params.reference_files.end()) {
                    if (params.video_slots) break;
                    return std::unexpected(fmt::format(
                        "Workflow requires a {} reference this shot doesn't have", tag->value));
                }
                if (!has_inputs) break;
                (*inputs)["image"] = file->second;
                refs.emplace(
                    slot_key(tag->value).value_or(std::numeric_limits<std::uint64_t>::max()),
                    tag->value);
                break;
            }
            case TagRole::Frame: {
                const auto file = params.keyframe_files.find(tag->value);
                if (file == params.keyframe_files.end() || !has_inputs) break;
                (*inputs)["image"] = file->second;
                (tag->value == "first" ? first : last) = true;
                break;
            }
            case TagRole::Negative:
            case TagRole::Output:
            case TagRole::Unknown:
                break;
        }
    }
    for (auto& [key, slot] : refs) report.refs_applied.push_back(std::move(slot));
    if (first) report.frames_applied.emplace_back("first");
    if (last) report.frames_applied.emplace_back("last");
    return report;
}

}  // namespace tolvane::imagegen::comfy
