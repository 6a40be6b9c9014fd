/*
 * Builds a new workflow graph from a built-in template and the user's picks. build_workflow_graph
 * checks the slots first, then hands them to the builder for the model family. Each builder loads
 * a skeleton and writes the chosen files into its loader nodes; the FLUX.2 one also removes an
 * unused LoRA node and appends a chain of nodes for each further reference. Everything works on
 * one JSON object keyed by node id, in which an input is wired to another node by an array
 * starting with that node's id. Errors are sentences, returned at the first problem.
 */
#include "comfy_workflows/author.hpp"

#include <fmt/format.h>

#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "comfy_workflows/builtin.hpp"
#include "comfy_workflows/builtin_graphs.hpp"
#include "comfy_workflows/tags.hpp"
#include "infra/json/codec.hpp"
#include "infra/unicode_space.hpp"

namespace tolvane::imagegen::comfy {
namespace {

using nlohmann::json;

constexpr std::string_view NOT_A_MAP = "The built-in template is not a map of nodes.";

// Absent and whitespace-only values both come out empty, so callers need one empty() test to find
// a missing pick.
std::string trimmed(const std::optional<std::string>& value) {
    return value ? std::string(trim_unicode_space(*value)) : std::string();
}

std::unexpected<std::string> missing(std::string_view what) {
    return std::unexpected(fmt::format("Pick {} for this workflow.", what));
}

// The requested slots in canonical order, each once.
std::expected<std::vector<std::string>, std::string> checked_slots(
    std::span<const std::string> requested) {
    // Keying by slot_key both sorts and merges: "item:2" and " item:2 " end up as one entry.
    std::map<std::uint64_t, std::string> filed;
    for (const std::string& entry : requested) {
        const std::string slot(trim_unicode_space(entry));
        // Uses the parser for node titles, so the slots accepted are those append_reference_chain
        // can write back as a "tol:ref:" title.
        const auto tag = parse_title_tag("tol:ref:" + slot);
        if (!tag || tag->role != TagRole::Ref) {
            return std::unexpected(fmt::format(
                "'{}' is not a reference slot — use subject, location, or item:1 … item:9.", slot));
        }
        filed[*slot_key(tag->value)] = tag->value;
    }
    std::vector<std::string> out;
    for (auto& [key, slot] : filed) out.push_back(std::move(slot));
    return out;
}

std::expected<json, std::string> sdxl_graph(const ComfyCreateWorkflowInput& input,
                                            const std::vector<std::string>& slots) {
    const std::string checkpoint = trimmed(input.ckpt_name);
    if (checkpoint.empty()) return missing("a checkpoint");
    std::string_view skeleton;
    // No slots select the text-to-image skeleton and subject alone the image-to-image one; subject
    // with location, or location alone, is refused.
    if (slots.empty()) {
        skeleton = "builtin:sdxl-txt2img";
    } else if (slots == std::vector<std::string>{"subject"}) {
        skeleton = "builtin:sdxl-img2img-subject";
    } else {
        return std::unexpected(
            "An SDXL workflow can use a subject reference and nothing else — it renders "
            "image-to-image from a single source image. Drop the other slots, or build a FLUX.2 "
            "workflow, which chains as many references as you like.");
    }
    auto graph = load_builtin_template(skeleton);
    if (!graph) return graph;
    set_loader_file(*graph, "CheckpointLoaderSimple", "ckpt_name", checkpoint);
    return graph;
}

std::expected<json, std::string> flux2_graph(const ComfyCreateWorkflowInput& input,
                                             const std::vector<std::string>& slots) {
    const std::string unet = trimmed(input.unet_name);
    const std::string clip = trimmed(input.clip_name);
    const std::string vae = trimmed(input.vae_name);
    // All three picks are required and are checked before a template is loaded; the first one
    // missing is the one reported.
    if (unet.empty()) return missing("a diffusion model (UNET)");
    if (clip.empty()) return missing("a text encoder");
    if (vae.empty()) return missing("a VAE");

    // Looking at the front is enough because checked_slots returns the slots sorted, with subject
    // ahead of the others.
    const bool subject = !slots.empty() && slots.front() == "subject";
    auto graph =
        load_builtin_template(subject ? "builtin:flux2-subject-ref" : "builtin:flux2-txt2img");
    if (!graph) return graph;
    set_loader_file(*graph, "UNETLoader", "unet_name", unet);
    set_loader_file(*graph, "CLIPLoader", "clip_name", clip);
    set_loader_file(*graph, "VAELoader", "vae_name", vae);
    // Without a LoRA pick the template's node is taken out, as it would otherwise still name a
    // file the user never chose.
    if (const std::string lora = trimmed(input.turbo_lora_name); !lora.empty()) {
        set_loader_file(*graph, "LoraLoaderModelOnly", "lora_name", lora);
    } else if (auto bypassed = bypass_lora_node(*graph); !bypassed) {
        return std::unexpected(std::move(bypassed.error()));
    }

    // Searched for even when no slot is left to chain, so a skeleton without a usable sink is
    // refused in every case.
    const auto sink = find_conditioning_sink(*graph);
    if (!sink) {
        return std::unexpected(
            fmt::format("Tolvane could not build a usable FLUX.2 graph: {}", sink.error()));
    }
    // The skeleton already holds the subject's group.
    const std::span<const std::string> chained(slots.begin() + (subject ? 1 : 0), slots.end());
    // Subject, location and item:1 leave location and item:1 to append; subject alone leaves
    // nothing, and the skeleton goes out with its own group.
    if (!chained.empty()) {
        if (auto appended = append_reference_chain(*graph, *sink, chained); !appended) {
            return std::unexpected(std::move(appended.error()));
        }
    }
    return graph;
}

}  // namespace

// Slots are checked before the family, so a bad slot is reported first. The family must match
// exactly once trimmed: "SDXL" in capitals is refused.
std::expected<json, std::string> build_workflow_graph(const ComfyCreateWorkflowInput& input) {
    const auto slots = checked_slots(input.ref_slots);
    if (!slots) return std::unexpected(slots.error());
    const std::string family(trim_unicode_space(input.family));
    if (family == "sdxl") return sdxl_graph(input, *slots);
    if (family == "flux2") return flux2_graph(input, *slots);
    return std::unexpected(fmt::format(
        "'{}' is not a model family Tolvane can build a workflow for — pick FLUX.2 or SDXL.",
        family));
}

// Parses the template's text afresh on each call, so a caller may edit the returned graph without
// affecting later ones.
std::expected<json, std::string> load_builtin_template(std::string_view id) {
    const auto entry = find_builtin(id);
    if (!entry) {
        return std::unexpected(
            fmt::format("The built-in template '{}' is missing from this build.", id));
    }
    auto graph = ::tolvane::json::parse(entry->json_text);
    if (!graph) {
        return std::unexpected(fmt::format("The built-in template '{}' is not valid JSON: {}", id,
                                           graph.error().display()));
    }
    return std::move(*graph);
}

// Writes to every node of the class, not just the first, and adds the input if the node lacks it.
// A graph with no such node stays unchanged.
void set_loader_file(json& graph, std::string_view class_type, std::string_view input,
                     std::string_view file) {
    if (!graph.is_object()) return;
    for (json& node : graph) {
        if (!node.is_object()) continue;
        const auto type = node.find("class_type");
        if (type == node.end() || *type != class_type) continue;
        const auto inputs = node.find("inputs");
        if (inputs == node.end() || !inputs->is_object()) continue;
        (*inputs)[std::string(input)] = file;
    }
}

// Takes out the first LoRA loader and joins its neighbours: if node "5" has model ["1", 0], an
// input holding ["5", 0] becomes ["1", 0]. A graph without such a node is a success and stays as
// it is.
std::expected<void, std::string> bypass_lora_node(json& graph) {
    if (!graph.is_object()) return std::unexpected(std::string(NOT_A_MAP));
    std::string lora;
    for (const auto& [id, node] : graph.items()) {
        if (node.is_object() && node.value("class_type", json()) == "LoraLoaderModelOnly") {
            lora = id;
            break;
        }
    }
    if (lora.empty()) return {};
    const json& inputs = graph[lora].value("inputs", json::object());
    const json model = inputs.is_object() ? inputs.value("model", json()) : json();
    // Checked before anything is erased, so a refusal leaves the graph untouched.
    if (!model.is_array() || model.empty() || !model[0].is_string()) {
        return std::unexpected("The FLUX.2 template's LoRA node has no model input to bypass.");
    }
    const json feeder = model[0];
    graph.erase(lora);
    for (json& node : graph) {
        if (!node.is_object() || !node.contains("inputs") || !node["inputs"].is_object()) continue;
        for (json& value : node["inputs"]) {
            // Only the node id is replaced; the output index in the link stays as it was.
            if (value.is_array() && value.size() == 2 && value[0] == lora) value[0] = feeder;
        }
    }
    return {};
}

// Adds four nodes per slot, each slot's ReferenceLatent taking its conditioning from the one
// before. The sink must have been found in this same graph, because its node id and links are used
// without a check.
std::expected<void, std::string> append_reference_chain(json& graph, const ConditioningSink& sink,
                                                        std::span<const std::string> slots) {
    if (!graph.is_object()) return std::unexpected(std::string(NOT_A_MAP));
    // All ids are drawn at once and split in fours: with two slots, ids 0 to 3 serve the first and
    // 4 to 7 the second, whose scale node is number 5.
    const std::vector<std::string> ids = fresh_node_ids(graph, 4 * slots.size());
    // Starts from the link that fed the sink, so the existing conditioning stays at the head of
    // the chain.
    json conditioning = sink.conditioning;
    for (std::size_t k = 0; k < slots.size(); ++k) {
        const std::string& slot = slots[k];
        const std::string& picture = ids[4 * k];
        const std::string& scale = ids[4 * k + 1];
        const std::string& encode = ids[4 * k + 2];
        const std::string& latent = ids[4 * k + 3];
        graph[picture] =
            make_node("LoadImage", {{"image", placeholder_image(slot)}}, "tol:ref:" + slot);
        graph[scale] = make_node("ImageScaleToTotalPixels",
                                 {{"image", api_link(picture)},
                                  {"upscale_method", "area"},
                                  {"megapixels", 1.0},
                                  {"resolution_steps", 1}},
                                 "Scale Reference (" + slot + ")");
        graph[encode] = make_node("VAEEncode", {{"pixels", api_link(scale)}, {"vae", sink.vae}},
                                  "Encode Reference (" + slot + ")");
        graph[latent] = make_node("ReferenceLatent",
                                  {{"conditioning", conditioning}, {"latent", api_link(encode)}},
                                  "Reference Latent (" + slot + ")");
        conditioning = api_link(latent);
    }
    // Done last, when conditioning points at the final ReferenceLatent. With no slots it puts the
    // original link back.
    graph[sink.node_id]["inputs"][sink.input] = conditioning;
    return {};
}

}  // namespace tolvane::imagegen::comfy
