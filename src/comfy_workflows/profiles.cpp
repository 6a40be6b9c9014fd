/*
 * Derives a model profile from a workflow graph by collecting the file names its loader nodes
 * mention and searching them for each family's patterns. The name collection and the turbo check
 * share loader_inputs and file_input, so both accept the same nodes and trim names alike. The
 * family table supplies the step counts, and a graph that matches no row keeps the record's
 * defaults apart from its list of names.
 */
#include "comfy_workflows/profiles.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "infra/ascii.hpp"
#include "infra/unicode_space.hpp"

namespace tolvane::imagegen::comfy {
namespace {

// One row of the match table. The patterns must be lower case, because names are lowered before
// the case-sensitive search.
struct Family {
    std::string_view code;
    std::span<const std::string_view> patterns;
    std::int64_t draft_steps;
    std::int64_t final_steps;
};

constexpr std::array<std::string_view, 2> MINIMAX_H3 = {"minimax_h3", "minimax-h3"};
constexpr std::array<std::string_view, 4> FLUX2 = {"flux2", "flux_2", "flux-2", "flux.2"};
constexpr std::array<std::string_view, 4> SDXL = {"sdxl", "sd_xl", "juggernaut", "xl_base"};

// Tried in this order: the first family any file name matches wins.
constexpr std::array<Family, 3> FAMILIES = {{
    {"minimax_h3", MINIMAX_H3, 10, 20},
    {"flux2", FLUX2, 8, 20},
    {"sdxl", SDXL, 12, 30},
}};

constexpr std::array<std::string_view, 4> FILE_INPUTS = {"unet_name", "ckpt_name", "clip_name",
                                                         "lora_name"};

bool contains_any(std::string_view text, std::span<const std::string_view> patterns) {
    return std::ranges::any_of(
        patterns, [&](std::string_view pattern) { return text.find(pattern) != text.npos; });
}

// The loader node's inputs object, or null for any node that is not a loader.
const nlohmann::json* loader_inputs(const nlohmann::json& node) {
    if (!node.is_object()) return nullptr;
    const auto type = node.find("class_type");
    if (type == node.end() || !type->is_string()) return nullptr;
    // A substring test, so both "UNETLoader" and "LoraLoaderModelOnly" count.
    if (type->get_ref<const std::string&>().find("Loader") == std::string::npos) return nullptr;
    const auto inputs = node.find("inputs");
    if (inputs == node.end() || !inputs->is_object()) return nullptr;
    return &*inputs;
}

// The trimmed, non-empty string value of one input.
std::optional<std::string_view> file_input(const nlohmann::json& inputs, std::string_view key) {
    const auto value = inputs.find(key);
    if (value == inputs.end() || !value->is_string()) return std::nullopt;
    const std::string_view name = trim_unicode_space(value->get_ref<const std::string&>());
    if (name.empty()) return std::nullopt;
    return name;
}

// Reads LoRA names only: "turbo" in the name of a diffusion model does not count.
bool has_turbo_lora(const nlohmann::json& graph) {
    return std::ranges::any_of(graph, [](const nlohmann::json& node) {
        const nlohmann::json* inputs = loader_inputs(node);
        if (inputs == nullptr) return false;
        const auto lora = file_input(*inputs, "lora_name");
        return lora && ascii_lower(*lora).find("turbo") != std::string::npos;
    });
}

}  // namespace

ComfyModelProfile profile_for_graph(const nlohmann::json& graph) {
    ComfyModelProfile profile;
    if (!graph.is_object()) return profile;

    // The set drops duplicates and sorts, so `models` does not depend on the order of the nodes.
    std::set<std::string> names;
    for (const nlohmann::json& node : graph) {
        const nlohmann::json* inputs = loader_inputs(node);
        if (inputs == nullptr) continue;
        for (std::string_view key : FILE_INPUTS) {
            if (auto name = file_input(*inputs, key)) names.emplace(*name);
        }
    }
    profile.models.assign(names.begin(), names.end());

    std::vector<std::string> lowered;
    for (const std::string& name : names) lowered.push_back(ascii_lower(name));
    // The order of the table outranks the order of the names: with "sd_xl_base.safetensors" and
    // "flux2-dev.safetensors" in one graph, the flux2 row is tried before sdxl, and the profile
    // gets 8 draft and 20 final steps.
    const auto family = std::ranges::find_if(FAMILIES, [&](const Family& f) {
        return std::ranges::any_of(
            lowered, [&](const std::string& name) { return contains_any(name, f.patterns); });
    });
    // The names are already stored, so the caller still sees which models an unrecognized graph
    // loads.
    if (family == FAMILIES.end()) return profile;

    profile.family = family->code;
    profile.draft_steps = family->draft_steps;
    profile.final_steps = family->final_steps;
    profile.verified = family->code == "flux2" && has_turbo_lora(graph);
    profile.native_audio = family->code == "minimax_h3";
    return profile;
}

bool is_minimax_h3_model(std::string_view file_name) {
    return contains_any(ascii_lower(file_name), MINIMAX_H3);
}

}  // namespace tolvane::imagegen::comfy
