/*
 * Turns workflow text into a graph with its bindings and warnings. The text is parsed, checked for
 * the editor's save format and unwrapped; then one pass over the nodes collects the tagged ones,
 * and the checks after it count them, choose the output kind and follow the links of the image
 * slots. A broken rule ends the import at once with one sentence, while lesser problems add a
 * warning and let it go on.
 */
#include "imagegen/comfy/workflow_validation.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>

#include "imagegen/comfy/json_member.hpp"
#include "imagegen/comfy/tags.hpp"
#include "infra/json/codec.hpp"

namespace tolvane::imagegen::comfy {
namespace {

using nlohmann::json;

// An array value is a link to another node's output, not a value stored in the node, so it does
// not count. A null inputs pointer or an unknown name also answers false.
bool has_plain_input(const json* inputs, std::string_view name) {
    const json* value = inputs == nullptr ? nullptr : json_member(*inputs, name);
    return value != nullptr && !value->is_array();
}

// An image slot met during the pass, kept for the link check at the end, which needs the whole
// graph and the final output kind. The kind text views a string literal, so it stays valid.
struct SlotNode {
    std::string id;
    std::string label;
    std::string_view kind;
    bool reference;
};

}  // namespace

// A body such as {"prompt": {...}, "client_id": "x"} yields its inner graph. With three or more
// members the value is returned as it is, so a larger graph that has a node with the id "prompt"
// is left whole.
json unwrap_prompt_envelope(json value) {
    if (value.is_object() && value.size() <= 2 && value.contains("prompt")) {
        // The parentheses matter: with braces, nlohmann's json may wrap the value in a one-element
        // array.
        return json(value["prompt"]);
    }
    return value;
}

std::expected<std::pair<ComfyBindings, std::vector<std::string>>, std::string>
validate_workflow_tags(const json& graph) {
    if (!graph.is_object()) {
        return std::unexpected(
            "Workflow JSON is not a map of nodes. Export with File → Export (API) in ComfyUI.");
    }
    if (graph.empty()) return std::unexpected("Workflow contains no nodes.");

    ComfyBindings bindings;
    std::vector<std::string> warnings;
    // Ids are collected rather than counted, so that the messages about duplicates can name the
    // nodes.
    std::vector<std::string> positives, negatives, turbos, outputs;
    // Keyed by the number from slot_key, so the bindings list slots in numeric order, whatever the
    // order of the nodes, and a slot tagged on two nodes appears once.
    std::map<std::uint64_t, std::string> ref_slots;
    std::vector<std::string> frame_slots;
    std::vector<SlotNode> slot_nodes;
    bool has_save = false, has_save_video = false, has_save_image = false, has_preview = false;
    bool output_is_video = false;

    for (const auto& [id, node] : graph.items()) {
        if (!node.is_object()) {
            return std::unexpected(fmt::format(
                "Node '{}' is not an object. Export with File → Export (API) in ComfyUI.", id));
        }
        const json* type_value = json_member(node, "class_type");
        // A missing or non-string class_type becomes an empty text, which matches none of the
        // classes tested below.
        const std::string type = type_value != nullptr && type_value->is_string()
                                     ? type_value->get<std::string>()
                                     : std::string();
        // Noted before the tag is looked at, because an untagged save node is enough to make the
        // workflow usable.
        if (is_save_class(type)) {
            has_save = true;
            (type == "SaveVideo" ? has_save_video : has_save_image) = true;
        }
        if (type == "PreviewImage") has_preview = true;
        const auto tag = node_role_tag(node);
        if (!tag) continue;
        const json* inputs = json_member(node, "inputs");
        // Inputs that are not an object are treated like absent ones, so the cases below need only
        // the null test in has_plain_input.
        if (inputs != nullptr && !inputs->is_object()) inputs = nullptr;
        switch (tag->role) {
            case TagRole::Positive:
                // A linked text is refused like a missing one: "text": ["7", 0] without a plain
                // "value" ends the import here.
                if (!has_plain_input(inputs, "text") && !has_plain_input(inputs, "value")) {
                    return std::unexpected(fmt::format(
                        "The tol:positive node (id {}, class '{}') has no 'text' input (or "
                        "'value', for a primitive string node). Tag a CLIPTextEncode-style node "
                        "instead.",
                        id, type));
                }
                positives.push_back(id);
                break;
            case TagRole::Negative:
                if (!has_plain_input(inputs, "text") && !has_plain_input(inputs, "value")) {
                    return std::unexpected(fmt::format(
                        "The tol:negative node (id {}, class '{}') has no 'text' input (or "
                        "'value', for a primitive string node).",
                        id, type));
                }
                negatives.push_back(id);
                break;
            case TagRole::Params:
                ++bindings.params_nodes;
                break;
            case TagRole::Turbo:
                // Only nodes with a scalar strength are collected. One usable and one linked turbo
                // node therefore leave a single entry, and has_turbo ends up true with a warning
                // for the other.
                if (has_plain_input(inputs, "strength_model")) {
                    turbos.push_back(id);
                } else {
                    warnings.push_back(fmt::format(
                        "The tol:turbo node (id {}, class '{}') has no scalar 'strength_model' "
                        "input, so the quality tier cannot bypass it — the tag is ignored.",
                        id, type));
                }
                break;
            case TagRole::Ref:
                if (type != "LoadImage") {
                    return std::unexpected(fmt::format(
                        "tol:ref:{} is on a '{}' node (id {}) — reference slots must be "
                        "LoadImage nodes.",
                        tag->value, type, id));
                }
                slot_nodes.push_back({id, "tol:ref:" + tag->value, "reference", true});
                // The dereference needs slot_key to accept every value that arrives with
                // TagRole::Ref.
                ref_slots.emplace(*slot_key(tag->value), tag->value);
                break;
            case TagRole::Frame:
                if (type != "LoadImage" || !has_plain_input(inputs, "image")) {
                    return std::unexpected(fmt::format(
                        "tol:frame:{} is on a '{}' node (id {}) — video frame slots must be "
                        "LoadImage nodes with a plain 'image' filename input.",
                        tag->value, type, id));
                }
                slot_nodes.push_back({id, "tol:frame:" + tag->value, "keyframe", false});
                // A frame tagged on two nodes is listed once here, but both nodes stay in
                // slot_nodes and have their links checked.
                if (std::ranges::find(frame_slots, tag->value) == frame_slots.end()) {
                    frame_slots.push_back(tag->value);
                }
                break;
            case TagRole::Output:
                if (!is_save_class(type)) {
                    return std::unexpected(fmt::format(
                        "The tol:output node (id {}) is a '{}', not a SaveImage or SaveVideo. "
                        "PreviewImage outputs are temporary — ComfyUI writes them to its temp "
                        "directory and Tolvane cannot download them. Tag a SaveImage node "
                        "instead.",
                        id, type));
                }
                outputs.push_back(id);
                // A later output node would overwrite this, but more than one is refused after the
                // loop, so the value used below belongs to the only one.
                output_is_video = type == "SaveVideo";
                break;
            case TagRole::Unknown:
                warnings.push_back(fmt::format("Unrecognized tag '{}' — ignored.", tag->value));
                break;
        }
    }

    // The counts are judged only after the whole pass, so a fault in a single node is reported
    // ahead of a missing or doubled tag.
    if (positives.empty()) {
        return std::unexpected(
            "No node titled 'tol:positive'. Title the node holding your prompt (usually a "
            "CLIPTextEncode) exactly 'tol:positive' and re-export.");
    }
    if (positives.size() > 1) {
        return std::unexpected(
            fmt::format("{} nodes are titled 'tol:positive' (ids {}). Exactly one is allowed.",
                        positives.size(), join_node_ids(positives)));
    }
    if (negatives.size() > 1) {
        return std::unexpected(
            fmt::format("{} nodes are titled 'tol:negative' (ids {}). At most one is allowed.",
                        negatives.size(), join_node_ids(negatives)));
    }
    if (outputs.size() > 1) {
        return std::unexpected(
            fmt::format("{} nodes are titled 'tol:output' (ids {}). At most one is allowed.",
                        outputs.size(), join_node_ids(outputs)));
    }
    if (!has_save) {
        return std::unexpected(
            has_preview
                ? "This workflow has no SaveImage node. PreviewImage outputs are temporary — "
                  "ComfyUI writes them to its temp directory and Tolvane cannot download them. "
                  "Add a SaveImage node and re-export."
                : "This workflow has no SaveImage node (or SaveVideo), so it produces nothing "
                  "Tolvane can download. Add a SaveImage node and re-export.");
    }

    // Not an error: has_turbo is set only for exactly one node, so two of them act like none.
    if (turbos.size() > 1) {
        warnings.push_back(fmt::format(
            "{} nodes are titled 'tol:turbo' (ids {}) — at most one is supported, so the tag is "
            "ignored and the quality tier falls back to steps alone.",
            turbos.size(), join_node_ids(turbos)));
    }
    if (bindings.params_nodes == 0) {
        warnings.push_back(
            "No node is titled 'tol:params' — seed, steps, cfg and size are never injected, so "
            "every variation renders the seed baked into the workflow.");
    }
    if (!negatives.empty()) {
        warnings.push_back(
            "tol:negative is recognized but not written to in this release — the node keeps "
            "the negative prompt saved in the workflow.");
    }

    // A tol:output node decides the kind by its class. Without one, a SaveVideo alone gives
    // "video", while a SaveVideo beside a SaveImage stays "image" and adds a warning.
    std::string kind = "image";
    if (has_save_video && outputs.empty()) {
        if (!has_save_image) {
            kind = "video";
        } else {
            warnings.push_back(
                "This workflow has both a SaveImage and a SaveVideo but no tol:output tag, so "
                "Tolvane collects whichever of them ComfyUI numbers lowest. Title the node it "
                "should collect 'tol:output'.");
        }
    } else if (output_is_video) {
        kind = "video";
    }
    // Needs the final kind, so it must follow the choice above.
    if (kind == "image" && !frame_slots.empty()) {
        warnings.push_back(
            "tol:frame:* tags are VIDEO slots; the image path never fills them, so this workflow "
            "cannot render stills. Remove the frame tags, or give the graph a SaveVideo output.");
    }

    // Looks for nodes that take a slot's image without being a MiniMaxH3 class. If slot node 5
    // feeds node 9 through "pixels": ["5", 0], node 9 gets a warning. Reference slots are checked
    // for video workflows only, frame slots for both kinds.
    for (const SlotNode& slot : slot_nodes) {
        if (slot.reference && kind != "video") continue;
        for (const auto& [id, node] : graph.items()) {
            const json* type = json_member(node, "class_type");
            if (type != nullptr && type->is_string() &&
                type->get_ref<const std::string&>().starts_with("MiniMaxH3")) {
                continue;
            }
            const json* inputs = json_member(node, "inputs");
            if (inputs == nullptr || !inputs->is_object()) continue;
            for (const json& value : *inputs) {
                // A link is an array whose first element is the source node's id as a string;
                // plain values and other arrays are passed over.
                if (!value.is_array() || value.empty() || !value[0].is_string() ||
                    value[0].get_ref<const std::string&>() != slot.id) {
                    continue;
                }
                const std::string visited =
                    type != nullptr && type->is_string() ? type->get<std::string>() : std::string();
                warnings.push_back(fmt::format(
                    "{0} (node {1}) feeds '{2}' (node {3}). On a render without that {4} the app "
                    "removes node {1} and its link only; wire the slot straight into the MiniMax "
                    "H3 node, or that render fails on node {3}.",
                    slot.label, slot.id, visited, id, slot.kind));
                // One warning for each pair of slot and consumer is enough, even when the node
                // takes the slot through several inputs.
                break;
            }
        }
    }

    // Certain by now, since a graph without a positive node was refused above.
    bindings.has_positive = true;
    bindings.has_negative = !negatives.empty();
    for (auto& [key, slot] : ref_slots) bindings.ref_slots.push_back(slot);
    // Walks the fixed names instead of frame_slots, so "first" comes before "last" whatever the
    // node order.
    for (std::string_view frame : {"first", "last"}) {
        if (std::ranges::find(frame_slots, frame) != frame_slots.end()) {
            bindings.frame_slots.emplace_back(frame);
        }
    }
    bindings.has_output_tag = !outputs.empty();
    bindings.has_turbo = turbos.size() == 1;
    bindings.output_kind = kind;
    return std::pair{std::move(bindings), std::move(warnings)};
}

bool is_save_class(std::string_view class_type) {
    return class_type.starts_with("SaveImage") || class_type == "SaveVideo";
}

std::expected<ParsedWorkflow, std::string> parse_api_workflow(std::string_view text) {
    auto parsed = ::tolvane::json::parse(text);
    if (!parsed) {
        return std::unexpected(
            fmt::format("Not valid JSON: {}. Export with File → Export (API) in ComfyUI.",
                        parsed.error().display()));
    }
    const json* nodes = json_member(*parsed, "nodes");
    const json* links = json_member(*parsed, "links");
    // Both members must be arrays. In an API graph the members are node objects, so ids that
    // happen to be "nodes" and "links" do not trip this test.
    if (nodes != nullptr && nodes->is_array() && links != nullptr && links->is_array()) {
        return std::unexpected(
            "This is a ComfyUI *save* file (UI format), which cannot be queued. Re-export the "
            "workflow with File → Export (API) in ComfyUI and import that file.");
    }
    // nodes and links point into the parsed value, so they must not be used after this move.
    json graph = unwrap_prompt_envelope(std::move(*parsed));
    auto validated = validate_workflow_tags(graph);
    if (!validated) return std::unexpected(std::move(validated.error()));
    // The graph is moved only now, because validation reads it by reference.
    return ParsedWorkflow{std::move(graph), std::move(validated->first),
                          std::move(validated->second)};
}

}  // namespace tolvane::imagegen::comfy
