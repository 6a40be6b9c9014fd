/*
 * Splices a chain of reference images into an API workflow graph. find_conditioning_sink locates
 * the one input to rewire, the VAE link to encode with and the nearest guidance node, and
 * fresh_node_ids supplies unused ids. splice_reference_chain then adds the nodes to a copy of the
 * graph and points the sink at the end of the chain. A graph without a single clear place to
 * attach is refused with a sentence for the user.
 */
#include "comfy_workflows/synthesize.hpp"

#include <fmt/format.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>

#include "comfy_client/json_member.hpp"
#include "comfy_workflows/node_id_number.hpp"
#include "comfy_workflows/tags.hpp"
#include "comfy_workflows/workflow_validation.hpp"

namespace tolvane::imagegen::comfy {
namespace {

using nlohmann::json;

bool class_is(const json& node, std::string_view type) {
    const json* value = json_member(node, "class_type");
    return value != nullptr && value->is_string() && value->get_ref<const std::string&>() == type;
}

bool class_starts_with(const json& node, std::string_view prefix) {
    const json* value = json_member(node, "class_type");
    return value != nullptr && value->is_string() &&
           value->get_ref<const std::string&>().starts_with(prefix);
}

const json* inputs_of(const json& node) {
    const json* inputs = json_member(node, "inputs");
    return inputs != nullptr && inputs->is_object() ? inputs : nullptr;
}

bool has_input(const json& node, std::string_view name) {
    const json* inputs = inputs_of(node);
    return inputs != nullptr && inputs->contains(name);
}

// The nodes the splice adds are all read through their first output, hence the fixed 0.
json link_to(const std::string& id) {
    return json::array({id, 0});
}

// Breadth-first from the sink over every link, so the nearest FluxGuidance
// wins and, at equal distance, the one behind the input that sorts first.
std::optional<std::string> upstream_guidance(const json& graph, const std::string& sink) {
    std::vector<std::string> visit = {sink};
    // `visit` is both the queue and the record of what was seen: a source is appended once, so the
    // loop ends even when links form a cycle. It runs by index because push_back may reallocate
    // the vector.
    for (std::size_t i = 0; i < visit.size(); ++i) {
        const json* node = json_member(graph, visit[i]);
        // A link may name a node the graph does not hold; that branch simply ends.
        if (node == nullptr) continue;
        if (class_is(*node, "FluxGuidance")) return visit[i];
        const json* inputs = inputs_of(*node);
        if (inputs == nullptr) continue;
        for (const json& value : *inputs) {
            if (!is_api_link(value)) continue;
            const std::string& source = value[0].get_ref<const std::string&>();
            if (std::ranges::find(visit, source) == visit.end()) visit.push_back(source);
        }
    }
    return std::nullopt;
}

json make_spliced_node(std::string_view type, json inputs, std::string title) {
    return json{{"class_type", type},
                {"inputs", std::move(inputs)},
                {"_meta", {{"title", std::move(title)}}}};
}

}  // namespace

// The output index is not examined, so callers may rely only on value[0] being a string.
bool is_api_link(const json& value) {
    return value.is_array() && value.size() == 2 && value[0].is_string();
}

std::expected<ConditioningSink, std::string> find_conditioning_sink(const json& graph) {
    if (!graph.is_object()) return std::unexpected("Workflow JSON is not a map of nodes.");

    std::vector<std::pair<std::string, std::string>> sinks;
    std::vector<std::string> decoders;
    for (const auto& [id, node] : graph.items()) {
        // The input must be present as well as the class. Samplers match by prefix, so
        // "KSamplerAdvanced" counts, while "KSamplerSelect" has no `positive` input and is passed
        // over.
        if (class_is(node, "BasicGuider") && has_input(node, "conditioning")) {
            sinks.emplace_back(id, "conditioning");
        } else if (class_starts_with(node, "KSampler") && has_input(node, "positive")) {
            sinks.emplace_back(id, "positive");
        }
        if (class_is(node, "VAEDecode")) decoders.push_back(id);
    }
    if (sinks.empty()) {
        return std::unexpected(
            "This workflow has no conditioning sink the app recognizes — a compiled shot needs "
            "a BasicGuider or a KSampler to attach its reference chain to.");
    }
    if (sinks.size() > 1) {
        return std::unexpected(
            "This workflow has more than one conditioning sink, so there is no single place to "
            "attach a reference chain. Pin a simpler FLUX.2 workflow, or use Auto.");
    }
    auto [sink_id, input] = std::move(sinks.front());
    // inputs_of cannot be null here, and the key exists: only a node that passed has_input became
    // a sink.
    const json& conditioning = (*inputs_of(graph[sink_id]))[input];
    if (!is_api_link(conditioning)) {
        return std::unexpected(fmt::format(
            "This workflow's {} node has no conditioning wired into it, so there is nothing to "
            "chain references onto.",
            sink_id));
    }

    // Also the answer for a decoder whose `vae` is missing or not a link, since that reveals no
    // VAE either.
    constexpr std::string_view NO_DECODER =
        "This workflow has no VAEDecode node, so the app cannot tell which VAE to encode the "
        "references with.";
    if (decoders.empty()) return std::unexpected(std::string(NO_DECODER));
    if (decoders.size() > 1) {
        return std::unexpected(
            "This workflow has more than one VAEDecode node, so the app cannot tell which VAE "
            "to encode the references with.");
    }
    const json* decoder_inputs = inputs_of(graph[decoders.front()]);
    const json* vae = decoder_inputs == nullptr ? nullptr : json_member(*decoder_inputs, "vae");
    if (vae == nullptr || !is_api_link(*vae)) return std::unexpected(std::string(NO_DECODER));

    return ConditioningSink{
        .node_id = sink_id,
        .input = std::move(input),
        .conditioning = conditioning,
        .vae = *vae,
        .guidance_node = upstream_guidance(graph, sink_id),
    };
}

// Continues after the highest numeric id: with "3", "12" and "abc" in the graph, the first new id
// is "13". Ids that are not numbers do not move the start, and without any numeric id it is "1".
std::vector<std::string> fresh_node_ids(const json& graph, std::size_t count) {
    std::uint64_t next = 1;
    std::set<std::string> taken;
    if (graph.is_object()) {
        for (const auto& [id, node] : graph.items()) {
            taken.insert(id);
            if (auto number = node_id_number(id)) next = std::max(next, *number + 1);
        }
    }
    std::vector<std::string> out;
    while (out.size() < count) {
        std::string id = std::to_string(next++);
        // Matters when counting could not start above every id: for 18446744073709551615 the + 1
        // wraps to 0, so the start comes from the other ids, and numbers already in use are
        // skipped.
        if (taken.insert(id).second) out.push_back(std::move(id));
    }
    return out;
}

// Each reference adds four nodes: load, scale, encode, and a ReferenceLatent that joins the
// encoded image to the conditioning so far. The first ReferenceLatent takes over the sink's old
// conditioning link, so whatever fed the sink still does, now through the chain. With no
// references the links stay as they are and only the guidance can change.
std::expected<json, std::string> splice_reference_chain(const json& graph,
                                                        std::span<const ChainReference> references,
                                                        std::optional<float> guidance) {
    auto sink = find_conditioning_sink(graph);
    if (!sink) return std::unexpected(std::move(sink.error()));

    json out = graph;
    if (!references.empty()) {
        // With "12" as the highest id and two references, the ids are "13" to "20". The first
        // ReferenceLatent is "16", the second is "20" and takes ["16", 0] as its conditioning, and
        // the sink ends up linked to ["20", 0].
        const std::vector<std::string> ids = fresh_node_ids(graph, 4 * references.size());
        json current = sink->conditioning;
        for (std::size_t n = 0; n < references.size(); ++n) {
            // For the role "subject" in first place this gives "pk:ref:subject:1". The
            // ReferenceLatent bears it bare as its title, the other three with a suffix.
            const std::string base = fmt::format("pk:ref:{}:{}", references[n].role, n + 1);
            const std::string& load = ids[4 * n];
            const std::string& scale = ids[4 * n + 1];
            const std::string& encode = ids[4 * n + 2];
            const std::string& latent = ids[4 * n + 3];
            out[load] =
                make_spliced_node("LoadImage", {{"image", references[n].image}}, base + ":load");
            out[scale] = make_spliced_node("ImageScaleToTotalPixels",
                                           {{"image", link_to(load)},
                                            {"upscale_method", "area"},
                                            {"megapixels", 1.0},
                                            {"resolution_steps", 1}},
                                           base + ":scale");
            out[encode] = make_spliced_node(
                "VAEEncode", {{"pixels", link_to(scale)}, {"vae", sink->vae}}, base + ":encode");
            out[latent] = make_spliced_node(
                "ReferenceLatent", {{"conditioning", current}, {"latent", link_to(encode)}}, base);
            current = link_to(latent);
        }
        out[sink->node_id]["inputs"][sink->input] = current;
    }
    // Without a FluxGuidance upstream of the sink, the requested guidance is not applied and no
    // error is given.
    if (guidance && sink->guidance_node) {
        const double widened = *guidance;
        // JSON has no NaN or infinity, so such a value is written as null.
        json value = std::isfinite(widened) ? json(widened) : json(nullptr);
        json& node = out[*sink->guidance_node];
        // The guidance node was found by its class alone, so it may have no inputs object yet.
        if (!node.contains("inputs") || !node["inputs"].is_object())
            node["inputs"] = json::object();
        node["inputs"]["guidance"] = std::move(value);
    }
    return out;
}

// Applies the same sink search as the splice, so both accept the same graphs. Text that
// parse_api_workflow rejects counts as not spliceable.
bool is_spliceable(std::string_view workflow_json) {
    const auto parsed = parse_api_workflow(workflow_json);
    return parsed && find_conditioning_sink(parsed->graph).has_value();
}

// Keeps the slot names in the order ref_slots_for_roles yields them; nothing is sorted or
// deduplicated here.
std::vector<std::string> ref_slot_set_for_roles(std::span<const std::string> roles) {
    std::vector<std::string> out;
    for (SlotReference& fill : ref_slots_for_roles(roles)) out.push_back(std::move(fill.slot));
    return out;
}

}  // namespace tolvane::imagegen::comfy
