/*
 * Checks a ComfyUI API graph and derives from its tol: node tags the bindings that tell a render
 * where to put its inputs. parse_api_workflow turns text into a graph, rejects editor save files,
 * removes a prompt envelope and calls validate_workflow_tags. That function makes one pass that
 * files the tagged nodes into a TagScan, then applies the rules that need the whole graph, adds
 * warnings and fills the bindings. A broken rule ends the work with one sentence for the user,
 * while a tag that merely has no effect becomes a warning and the workflow is still accepted.
 */
#include "comfy_workflows/workflow_validation.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>

#include "comfy_client/json_member.hpp"
#include "comfy_workflows/tags.hpp"
#include "infra/json/codec.hpp"

namespace tolvane::imagegen::comfy {
namespace {

using nlohmann::json;

// In the API format an input is either a literal or a link written as an array, such as ["4", 0].
// Only a literal can be overwritten without cutting a connection, so a linked input counts as not
// plain, just like a missing one. Null inputs give false.
bool has_plain_input(const json* inputs, std::string_view name) {
    const json* value = inputs == nullptr ? nullptr : json_member(*inputs, name);
    return value != nullptr && !value->is_array();
}

// One tagged image slot, kept so that warn_of_indirect_slots can later look for the nodes it
// feeds. The label and kind go into the warning's text; kind is a view and must point to a string
// literal or other lasting text.
struct SlotNode {
    std::string id;
    std::string label;
    std::string_view kind;
    bool reference;
};

// What one pass over the nodes finds: the tagged nodes by role and the save
// nodes present.
struct TagScan {
    ComfyBindings bindings;
    std::vector<std::string> warnings;
    std::vector<std::string> positives, negatives, turbos, outputs;
    // Keyed by slot_key so that iteration gives the slots in key order, whatever order the nodes
    // come in.
    std::map<std::uint64_t, std::string> ref_slots;
    std::vector<std::string> frame_slots;
    std::vector<SlotNode> slot_nodes;
    bool has_save = false, has_save_video = false, has_save_image = false, has_preview = false;
    // Says whether the tol:output node is a SaveVideo; it has meaning only when outputs holds
    // exactly one id.
    bool output_is_video = false;
};

// A missing or non-string class_type gives an empty string, which matches none of the class names
// tested here, so such a node is treated as an ordinary one.
std::string class_type_of(const json& node) {
    const json* type_value = json_member(node, "class_type");
    return type_value != nullptr && type_value->is_string() ? type_value->get<std::string>()
                                                            : std::string();
}

// Files one tagged node under its role, or the sentence of the rule it breaks.
std::expected<void, std::string> scan_tagged_node(TagScan& scan, const std::string& id,
                                                  const json& node, const std::string& type,
                                                  const NodeRoleTag& tag) {
    const json* inputs = json_member(node, "inputs");
    // Malformed inputs are treated like absent ones, so the role rules below produce the message
    // instead of a type error from the JSON library.
    if (inputs != nullptr && !inputs->is_object()) inputs = nullptr;
    switch (tag.role) {
        case TagRole::Positive:
            // Either name will do: text for an encoder node, value for a primitive string node.
            // The prompt is rejected if both are missing or linked, because there would be no
            // literal to replace.
            if (!has_plain_input(inputs, "text") && !has_plain_input(inputs, "value")) {
                return std::unexpected(fmt::format(
                    "The tol:positive node (id {}, class '{}') has no 'text' input (or "
                    "'value', for a primitive string node). Tag a CLIPTextEncode-style node "
                    "instead.",
                    id, type));
            }
            scan.positives.push_back(id);
            break;
        case TagRole::Negative:
            if (!has_plain_input(inputs, "text") && !has_plain_input(inputs, "value")) {
                return std::unexpected(
                    fmt::format("The tol:negative node (id {}, class '{}') has no 'text' input (or "
                                "'value', for a primitive string node).",
                                id, type));
            }
            scan.negatives.push_back(id);
            break;
        case TagRole::Params:
            // Only counted, with no upper limit: several nodes may carry this tag, and zero leads
            // to a warning later.
            ++scan.bindings.params_nodes;
            break;
        case TagRole::Turbo:
            // Unlike a bad prompt node, an unusable turbo node is not an error. It stays out of
            // turbos, so it neither sets has_turbo nor counts as a duplicate.
            if (has_plain_input(inputs, "strength_model")) {
                scan.turbos.push_back(id);
            } else {
                scan.warnings.push_back(fmt::format(
                    "The tol:turbo node (id {}, class '{}') has no scalar 'strength_model' "
                    "input, so the quality tier cannot bypass it — the tag is ignored.",
                    id, type));
            }
            break;
        case TagRole::Ref:
            if (type != "LoadImage") {
                return std::unexpected(
                    fmt::format("tol:ref:{} is on a '{}' node (id {}) — reference slots must be "
                                "LoadImage nodes.",
                                tag.value, type, id));
            }
            scan.slot_nodes.push_back({id, "tol:ref:" + tag.value, "reference", true});
            // emplace keeps the first entry for a key, so a tag repeated on two nodes yields one
            // slot in the bindings, while slot_nodes holds both nodes for the link check.
            scan.ref_slots.emplace(*slot_key(tag.value), tag.value);
            break;
        case TagRole::Frame:
            if (type != "LoadImage" || !has_plain_input(inputs, "image")) {
                return std::unexpected(fmt::format(
                    "tol:frame:{} is on a '{}' node (id {}) — video frame slots must be "
                    "LoadImage nodes with a plain 'image' filename input.",
                    tag.value, type, id));
            }
            scan.slot_nodes.push_back({id, "tol:frame:" + tag.value, "keyframe", false});
            // Two nodes may share a frame tag; the name is stored once so that the bindings list
            // it once.
            if (std::ranges::find(scan.frame_slots, tag.value) == scan.frame_slots.end()) {
                scan.frame_slots.push_back(tag.value);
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
            scan.outputs.push_back(id);
            // Later tagged nodes overwrite this, which does no harm because check_tag_counts
            // rejects more than one output.
            scan.output_is_video = type == "SaveVideo";
            break;
        case TagRole::Unknown:
            scan.warnings.push_back(fmt::format("Unrecognized tag '{}' — ignored.", tag.value));
            break;
    }
    return {};
}

// Collects facts from the nodes in a single pass and stops at the first node that breaks a rule of
// its own. nlohmann::json keeps object keys sorted as strings, so node "10" is visited before "2",
// and the error reported and the ids listed follow that order.
std::expected<TagScan, std::string> scan_nodes(const json& graph) {
    TagScan scan;
    for (const auto& [id, node] : graph.items()) {
        if (!node.is_object()) {
            return std::unexpected(fmt::format(
                "Node '{}' is not an object. Export with File → Export (API) in ComfyUI.", id));
        }
        const std::string type = class_type_of(node);
        if (is_save_class(type)) {
            // Save nodes are noted whether tagged or not, since a graph without a tol:output tag
            // is judged by the save nodes it contains.
            scan.has_save = true;
            (type == "SaveVideo" ? scan.has_save_video : scan.has_save_image) = true;
        }
        if (type == "PreviewImage") scan.has_preview = true;
        if (const auto tag = node_role_tag(node)) {
            if (auto filed = scan_tagged_node(scan, id, node, type, *tag); !filed) {
                return std::unexpected(std::move(filed.error()));
            }
        }
    }
    return scan;
}

// The count and save rules, checked once every node is seen.
std::expected<void, std::string> check_tag_counts(const TagScan& scan) {
    // The order of these tests decides which sentence the user sees when several rules are broken:
    // the prompt first, then duplicates, then the missing save node.
    if (scan.positives.empty()) {
        return std::unexpected(
            "No node titled 'tol:positive'. Title the node holding your prompt (usually a "
            "CLIPTextEncode) exactly 'tol:positive' and re-export.");
    }
    if (scan.positives.size() > 1) {
        return std::unexpected(
            fmt::format("{} nodes are titled 'tol:positive' (ids {}). Exactly one is allowed.",
                        scan.positives.size(), join_node_ids(scan.positives)));
    }
    if (scan.negatives.size() > 1) {
        return std::unexpected(
            fmt::format("{} nodes are titled 'tol:negative' (ids {}). At most one is allowed.",
                        scan.negatives.size(), join_node_ids(scan.negatives)));
    }
    if (scan.outputs.size() > 1) {
        return std::unexpected(
            fmt::format("{} nodes are titled 'tol:output' (ids {}). At most one is allowed.",
                        scan.outputs.size(), join_node_ids(scan.outputs)));
    }
    // Untagged save nodes satisfy this as well. A PreviewImage does not, but its presence selects
    // the sentence that explains why it is not enough.
    if (!scan.has_save) {
        return std::unexpected(
            scan.has_preview
                ? "This workflow has no SaveImage node. PreviewImage outputs are temporary — "
                  "ComfyUI writes them to its temp directory and Tolvane cannot download them. "
                  "Add a SaveImage node and re-export."
                : "This workflow has no SaveImage node (or SaveVideo), so it produces nothing "
                  "Tolvane can download. Add a SaveImage node and re-export.");
    }
    return {};
}

// Adds warnings for tags that are accepted but change nothing, and for a missing tol:params. It
// runs after check_tag_counts, so negatives holds at most one id here.
void warn_of_ignored_tags(TagScan& scan) {
    if (scan.turbos.size() > 1) {
        scan.warnings.push_back(fmt::format(
            "{} nodes are titled 'tol:turbo' (ids {}) — at most one is supported, so the tag is "
            "ignored and the quality tier falls back to steps alone.",
            scan.turbos.size(), join_node_ids(scan.turbos)));
    }
    if (scan.bindings.params_nodes == 0) {
        scan.warnings.push_back(
            "No node is titled 'tol:params' — seed, steps, cfg and size are never injected, so "
            "every variation renders the seed baked into the workflow.");
    }
    if (!scan.negatives.empty()) {
        scan.warnings.push_back(
            "tol:negative is recognized but not written to in this release — the node keeps "
            "the negative prompt saved in the workflow.");
    }
}

// "image" or "video", warning where the save nodes leave it unclear or the
// frame tags cannot be filled.
std::string output_kind(TagScan& scan) {
    std::string kind = "image";
    // Without a tag the save nodes decide: a SaveVideo alone gives video, while a SaveVideo beside
    // a SaveImage stays image and adds a warning. With a tag the tagged node decides, so a
    // tol:output on the SaveImage gives image even if a SaveVideo is present.
    if (scan.has_save_video && scan.outputs.empty()) {
        if (!scan.has_save_image) {
            kind = "video";
        } else {
            scan.warnings.push_back(
                "This workflow has both a SaveImage and a SaveVideo but no tol:output tag, so "
                "Tolvane collects whichever of them ComfyUI numbers lowest. Title the node it "
                "should collect 'tol:output'.");
        }
    } else if (scan.output_is_video) {
        kind = "video";
    }
    // Has to follow the decision above, because frame tags are a problem only once the graph is
    // known to render images.
    if (kind == "image" && !scan.frame_slots.empty()) {
        scan.warnings.push_back(
            "tol:frame:* tags are VIDEO slots; the image path never fills them, so this workflow "
            "cannot render stills. Remove the frame tags, or give the graph a SaveVideo output.");
    }
    return kind;
}

// A slot that feeds a node other than the video model is removed with its
// link alone when a render has nothing for it, which breaks that node.
void warn_of_indirect_slots(TagScan& scan, const json& graph, std::string_view kind) {
    // For each slot, looks through the whole graph for nodes that take its output. If LoadImage 5
    // feeds a scaling node 7, which in turn feeds a MiniMaxH3 node 9, the warning names node 7,
    // because removing 5 leaves 7 without its input. Nothing is rejected here.
    for (const SlotNode& slot : scan.slot_nodes) {
        // Reference slots are checked for video graphs only; frame slots are checked for either
        // kind.
        if (slot.reference && kind != "video") continue;
        for (const auto& [id, node] : graph.items()) {
            const json* type = json_member(node, "class_type");
            // A direct link into a node of the video model is the wiring the warning asks for. The
            // prefix test covers each class whose name begins this way.
            if (type != nullptr && type->is_string() &&
                type->get_ref<const std::string&>().starts_with("MiniMaxH3")) {
                continue;
            }
            const json* inputs = json_member(node, "inputs");
            if (inputs == nullptr || !inputs->is_object()) continue;
            for (const json& value : *inputs) {
                // A link is an array whose first element is the source node's id as a string, as
                // in ["5", 0]. Literals, empty arrays and links from other nodes are passed over;
                // the checks run in this order so that value[0] is read only from a non-empty
                // array.
                if (!value.is_array() || value.empty() || !value[0].is_string() ||
                    value[0].get_ref<const std::string&>() != slot.id) {
                    continue;
                }
                const std::string visited =
                    type != nullptr && type->is_string() ? type->get<std::string>() : std::string();
                scan.warnings.push_back(fmt::format(
                    "{0} (node {1}) feeds '{2}' (node {3}). On a render without that {4} the app "
                    "removes node {1} and its link only; wire the slot straight into the MiniMax "
                    "H3 node, or that render fails on node {3}.",
                    slot.label, slot.id, visited, id, slot.kind));
                // One warning per fed node is enough, even if the slot is linked to several of its
                // inputs.
                break;
            }
        }
    }
}

}  // namespace

json unwrap_prompt_envelope(json value) {
    // A graph may arrive as {"prompt": {...}}, with room for one more key beside it. With three or
    // more keys, or without a prompt key, the value is returned unchanged, so a bare graph can be
    // passed through as well.
    if (value.is_object() && value.size() <= 2 && value.contains("prompt")) {
        // The parentheses matter: with braces nlohmann::json may read the value as a list and wrap
        // it in a one-element array.
        return json(value["prompt"]);
    }
    return value;
}

// Expects a graph whose envelope is already removed. The steps build on each other: the counts
// need the finished scan, the output kind needs the save nodes and tags, and the link check needs
// the output kind. Success returns the bindings with the warnings gathered on the way.
std::expected<std::pair<ComfyBindings, std::vector<std::string>>, std::string>
validate_workflow_tags(const json& graph) {
    if (!graph.is_object()) {
        return std::unexpected(
            "Workflow JSON is not a map of nodes. Export with File → Export (API) in ComfyUI.");
    }
    if (graph.empty()) return std::unexpected("Workflow contains no nodes.");

    auto scanned = scan_nodes(graph);
    if (!scanned) return std::unexpected(std::move(scanned.error()));
    TagScan& scan = *scanned;
    if (auto counted = check_tag_counts(scan); !counted) {
        return std::unexpected(std::move(counted.error()));
    }
    warn_of_ignored_tags(scan);
    const std::string kind = output_kind(scan);
    warn_of_indirect_slots(scan, graph, kind);

    ComfyBindings& bindings = scan.bindings;
    // check_tag_counts has already refused a graph without a positive node, so this holds whenever
    // the line is reached.
    bindings.has_positive = true;
    bindings.has_negative = !scan.negatives.empty();
    for (auto& [key, slot] : scan.ref_slots) bindings.ref_slots.push_back(slot);
    // Writes the frames in this fixed order, whatever order their nodes had, and passes on no
    // other name: a scan that found last and then first still gives {first, last}.
    for (std::string_view frame : {"first", "last"}) {
        if (std::ranges::find(scan.frame_slots, frame) != scan.frame_slots.end()) {
            bindings.frame_slots.emplace_back(frame);
        }
    }
    bindings.has_output_tag = !scan.outputs.empty();
    // Exactly one usable node is required; with two, warn_of_ignored_tags has already said that
    // the tag is ignored.
    bindings.has_turbo = scan.turbos.size() == 1;
    bindings.output_kind = kind;
    return std::pair{std::move(bindings), std::move(scan.warnings)};
}

bool is_save_class(std::string_view class_type) {
    // A class counts by prefix for images, so variants whose names begin with SaveImage are
    // accepted, but SaveVideo must match in full.
    return class_type.starts_with("SaveImage") || class_type == "SaveVideo";
}

std::expected<ParsedWorkflow, std::string> parse_api_workflow(std::string_view text) {
    auto parsed = ::tolvane::json::parse(text);
    if (!parsed) {
        return std::unexpected(
            fmt::format("Not valid JSON: {}. Export with File → Export (API) in ComfyUI.",
                        parsed.error().display()));
    }
    // An editor save file keeps its nodes and links in two top-level arrays, whereas an API graph
    // maps ids to node objects. Both must be arrays before the file is refused, so that it gets a
    // sentence of its own instead of a confusing one about some node not being an object.
    const json* nodes = json_member(*parsed, "nodes");
    const json* links = json_member(*parsed, "links");
    if (nodes != nullptr && nodes->is_array() && links != nullptr && links->is_array()) {
        return std::unexpected(
            "This is a ComfyUI *save* file (UI format), which cannot be queued. Re-export the "
            "workflow with File → Export (API) in ComfyUI and import that file.");
    }
    // The pointers nodes and links refer into the parsed value and must not be used after this
    // move.
    json graph = unwrap_prompt_envelope(std::move(*parsed));
    auto validated = validate_workflow_tags(graph);
    if (!validated) return std::unexpected(std::move(validated.error()));
    // The graph is moved only now that validation, which reads it by reference, is done. The
    // result holds the graph without its envelope, so its top level is the node map.
    return ParsedWorkflow{std::move(graph), std::move(validated->first),
                          std::move(validated->second)};
}

}  // namespace tolvane::imagegen::comfy
