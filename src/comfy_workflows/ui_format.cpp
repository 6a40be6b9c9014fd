/*
 * Converts an API graph into an editor document, lists the classes whose schemas that needs, and
 * reads the digest back out of a stored document. The conversion first builds one UiNode per graph
 * node from its schema, then fixes editor ids, checks that link sources exist, numbers the links,
 * computes depths and finally writes positioned JSON. Later steps address nodes by their position
 * in one vector, through an index from graph id to position, so that vector must not be reordered
 * once built. Links must be numbered before any node is written, because an output's link list is
 * filled by the nodes that read it.
 */
#include "comfy_workflows/ui_format.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <numeric>
#include <utility>
#include <vector>

#include "comfy_client/json_member.hpp"
#include "comfy_workflows/node_id_number.hpp"
#include "comfy_workflows/ui_input_slot.hpp"
#include "comfy_workflows/ui_input_spec.hpp"
#include "infra/log.hpp"

namespace tolvane::imagegen::comfy {
namespace {

using nlohmann::json;

constexpr std::string_view LOG_TARGET = "comfy";
constexpr std::string_view NOT_A_MAP = "The workflow is not a map of nodes.";

// The origin of a link in graph terms: the node's API id, not its editor id, and the position of
// the output read.
struct Source {
    std::string node;
    std::uint64_t slot = 0;
};

// The slot is what gets written to the document; the source is set only when the graph links this
// input, and it drives link numbering and depths.
struct UiInput {
    UiInputSlot slot;
    std::optional<Source> source;
};

// The links start empty and are filled while the reading nodes are walked, so they are complete
// only after the last node has been visited.
struct UiOutput {
    std::string name;
    std::string type;
    std::vector<std::uint64_t> links;
};

// Holds a node between reading and writing. The order of inputs matters, since a link names its
// target by position there, and so does the order of widgets_values, which carries no names. The
// editor id and depth stay 0 until their own passes run.
struct UiNode {
    std::string id;
    std::string class_type;
    std::vector<UiInput> inputs;
    std::vector<UiOutput> outputs;
    json widgets_values = json::array();
    std::optional<std::string> title;
    std::uint64_t editor_id = 0;
    std::size_t depth = 0;
};

std::string no_class_type(std::string_view id) {
    return fmt::format("Node {} has no class_type — this isn't an API-format workflow.", id);
}

// A link is [source id, output slot]; a numeric id stands for its decimal text.
std::optional<Source> link_source(const json& value) {
    if (!value.is_array() || value.size() != 2) return std::nullopt;
    const json& id = value[0];
    const json& slot = value[1];
    // nlohmann::json can hold a non-negative number as signed or unsigned, depending on how the
    // value was made, so both forms are accepted. Negative and fractional slots are refused.
    if (!slot.is_number_unsigned() &&
        !(slot.is_number_integer() && slot.get<std::int64_t>() >= 0)) {
        return std::nullopt;
    }
    std::string node;
    if (id.is_string()) {
        node = id.get<std::string>();
    } else if (id.is_number_integer()) {
        node = id.dump();
    } else {
        return std::nullopt;
    }
    return Source{std::move(node), slot.get<std::uint64_t>()};
}

// Numeric ids first by value, then the rest; ties by bytes.
std::vector<std::string> node_order(const json& graph) {
    std::vector<std::pair<std::uint64_t, std::string>> keyed;
    for (const auto& [id, node] : graph.items()) {
        // A non-numeric id takes the largest key and so sorts last. The ids "10", "2", "a" and
        // "02" come out as "02", "2", "10", "a": equal numbers fall back to comparing the text.
        keyed.emplace_back(node_id_number(id).value_or(std::numeric_limits<std::uint64_t>::max()),
                           id);
    }
    std::ranges::stable_sort(keyed);
    std::vector<std::string> out;
    for (auto& entry : keyed) out.push_back(std::move(entry.second));
    return out;
}

// Ids stay the editor's ids only when all are numbers and no two share one.
void assign_editor_ids(std::vector<UiNode>& nodes) {
    std::vector<std::uint64_t> numbers;
    for (const UiNode& node : nodes) {
        const auto number = node_id_number(node.id);
        if (!number || std::ranges::find(numbers, *number) != numbers.end()) {
            // One unusable id renumbers all nodes, so kept and invented numbers never mix: "3",
            // "7", "a" become 1, 2, 3. Returning here also drops the numbers gathered so far.
            for (std::size_t i = 0; i < nodes.size(); ++i) nodes[i].editor_id = i + 1;
            return;
        }
        numbers.push_back(*number);
    }
    for (std::size_t i = 0; i < nodes.size(); ++i) nodes[i].editor_id = numbers[i];
}

// Walks the inputs the schema declares, not those the graph gives, so slots and widget values come
// out in schema order. Editor id, depth and link numbers are left for the caller to fill.
std::expected<UiNode, std::string> build_node(const std::string& id, const json& api,
                                              const json& schemas) {
    const json* type = json_member(api, "class_type");
    if (type == nullptr || !type->is_string()) return std::unexpected(no_class_type(id));
    UiNode node{.id = id, .class_type = type->get<std::string>()};
    const json* schema = json_member(schemas, node.class_type);
    if (schema == nullptr) {
        return std::unexpected(fmt::format(
            "This ComfyUI has no node class '{}', so Tolvane can't build an openable workflow "
            "from it. Install the node pack it comes from, then try again.",
            node.class_type));
    }

    // Static, so that the pointer below has an empty object to refer to when the node has no
    // usable inputs.
    static const json NO_INPUTS = json::object();
    const json* given = json_member(api, "inputs");
    if (given == nullptr || !given->is_object()) given = &NO_INPUTS;
    for (const UiInputSpec& declared : declared_inputs(*schema)) {
        const json* value = json_member(*given, declared.name);
        std::optional<Source> source = value == nullptr ? std::nullopt : link_source(*value);
        if (declared.widget) {
            const bool literal = value != nullptr && !source;
            // Widget values are matched by position, so a linked or absent widget still has to
            // push something; leaving it out would shift all later values by one. The schema's
            // default fills the place.
            node.widgets_values.push_back(literal ? *value : declared.default_value);
            // This value has a place in the list but no input slot of its own. A seed of 5 with
            // this flag, followed by steps of 20, gives 5, "randomize", 20.
            if (declared.control_after_generate) node.widgets_values.push_back("randomize");
        }
        node.inputs.push_back(
            {{.name = declared.name, .type = declared.type, .widget = declared.widget},
             std::move(source)});
        // The upload widget follows its image input directly, as a slot and as a value, keeping
        // both lists in step.
        if (declared.image_upload) {
            node.inputs.push_back(
                {{.name = "upload", .type = "IMAGEUPLOAD", .widget = true, .upload_widget = true},
                 std::nullopt});
            node.widgets_values.push_back("image");
        }
    }
    for (const auto& [name, value] : given->items()) {
        const bool declared = std::ranges::any_of(node.inputs, [&](const UiInput& input) {
            // The added upload slot is not a schema input, so it must not count as a match for a
            // graph input that happens to be called "upload".
            return !input.slot.upload_widget && input.slot.name == name;
        });
        if (declared) continue;
        log::write(log::Level::Warn, LOG_TARGET,
                   "this ComfyUI's schema doesn't declare that input — it can't be shown in the "
                   "editor document and was dropped from the pushed copy",
                   {{"node", id}, {"class", node.class_type}, {"input", name}});
    }

    if (const json* meta = json_member(api, "_meta")) {
        const json* title = json_member(*meta, "title");
        if (title != nullptr && title->is_string()) node.title = title->get<std::string>();
    }

    const json* outputs = json_member(*schema, "output");
    const json* names = json_member(*schema, "output_name");
    if (outputs != nullptr && outputs->is_array()) {
        for (std::size_t i = 0; i < outputs->size(); ++i) {
            const json& element = (*outputs)[i];
            // An output type that is not text becomes the wildcard, and the type doubles as the
            // name unless the schema supplies a text name at the same position.
            std::string out_type = element.is_string() ? element.get<std::string>() : "*";
            std::string name = out_type;
            if (names != nullptr && names->is_array() && i < names->size() &&
                (*names)[i].is_string()) {
                name = (*names)[i].get<std::string>();
            }
            node.outputs.push_back({std::move(name), std::move(out_type), {}});
        }
    }
    return node;
}

// Depth 0 without sources, else one past the deepest source; a node met
// again while its own depth is open counts 0 on that path, so cycles end.
// Iterative so a long chain cannot exhaust the stack.
void compute_depths(std::vector<UiNode>& nodes, const std::map<std::string, std::size_t>& index) {
    enum class State { New, Open, Done };
    std::vector<State> state(nodes.size(), State::New);
    struct Frame {
        std::size_t node;
        std::size_t next_input = 0;
        std::size_t deepest = 0;
        bool has_source = false;
    };
    for (std::size_t root = 0; root < nodes.size(); ++root) {
        if (state[root] != State::New) continue;
        std::vector<Frame> stack = {{root}};
        state[root] = State::Open;
        while (!stack.empty()) {
            Frame& frame = stack.back();
            UiNode& node = nodes[frame.node];
            if (frame.next_input == node.inputs.size()) {
                node.depth = frame.has_source ? frame.deepest + 1 : 0;
                state[frame.node] = State::Done;
                const std::size_t depth = node.depth;
                stack.pop_back();
                // The frame below is the one that pushed this node, so the finished depth is
                // handed to the reader that was waiting for it.
                if (!stack.empty()) stack.back().deepest = std::max(stack.back().deepest, depth);
                continue;
            }
            // The position advances before a source is pushed, so the frame resumes at its next
            // input instead of reading the same one again.
            const UiInput& input = node.inputs[frame.next_input++];
            if (!input.source) continue;
            // Set even when the source turns out to be open: a node that reads only itself gets
            // depth 1, not 0.
            frame.has_source = true;
            const std::size_t source = index.at(input.source->node);
            if (state[source] == State::Done) {
                frame.deepest = std::max(frame.deepest, nodes[source].depth);
            } else if (state[source] == State::New) {
                state[source] = State::Open;
                // Pushing may reallocate the stack and leave the frame reference dangling, so
                // nothing may use it after this line within the same pass.
                stack.push_back({source});
            }
        }
    }
}

// Expects finished nodes: the editor id and all link numbers are copied out as they stand at the
// time of the call.
json node_json(const UiNode& node, std::int64_t x, std::int64_t y, std::uint64_t height,
               std::size_t order) {
    json inputs = json::array();
    for (const UiInput& input : node.inputs) inputs.push_back(input_slot_json(input.slot));
    json outputs = json::array();
    for (std::size_t i = 0; i < node.outputs.size(); ++i) {
        const UiOutput& output = node.outputs[i];
        outputs.push_back({{"links", output.links},
                           {"localized_name", output.name},
                           {"name", output.name},
                           {"slot_index", i},
                           {"type", output.type}});
    }
    json out = {{"flags", json::object()},
                {"id", node.editor_id},
                {"inputs", std::move(inputs)},
                {"mode", 0},
                {"order", order},
                {"outputs", std::move(outputs)},
                {"pos", {x, y}},
                {"properties", {{"Node name for S&R", node.class_type}}},
                {"size", {320, height}},
                {"type", node.class_type},
                {"widgets_values", node.widgets_values}};
    if (node.title) out["title"] = *node.title;
    return out;
}

}  // namespace

std::expected<json, std::string> api_to_ui_document(const json& graph, const json& schemas,
                                                    std::string_view source_sha256) {
    if (!graph.is_object()) return std::unexpected(std::string(NOT_A_MAP));

    std::vector<UiNode> nodes;
    std::map<std::string, std::size_t> index;
    for (const std::string& id : node_order(graph)) {
        auto node = build_node(id, graph[id], schemas);
        if (!node) return std::unexpected(std::move(node.error()));
        // The position is taken before the node is appended, so it equals the index the node is
        // about to get.
        index.emplace(id, nodes.size());
        nodes.push_back(std::move(*node));
    }
    assign_editor_ids(nodes);

    // Runs over all nodes before any link is numbered, which is what lets the lookups with at()
    // below and in compute_depths rely on finding their node.
    for (const UiNode& node : nodes) {
        for (const UiInput& input : node.inputs) {
            if (input.source && !index.contains(input.source->node)) {
                return std::unexpected(
                    fmt::format("Node {} reads '{}' from node {}, which isn't in the workflow.",
                                node.id, input.slot.name, input.source->node));
            }
        }
    }

    json links = json::array();
    std::uint64_t link_id = 0;
    for (UiNode& node : nodes) {
        for (std::size_t slot = 0; slot < node.inputs.size(); ++slot) {
            UiInput& input = node.inputs[slot];
            if (!input.source) continue;
            UiNode& source = nodes[index.at(input.source->node)];
            const std::uint64_t source_slot = input.source->slot;
            std::string type = "*";
            if (source_slot < source.outputs.size()) {
                type = source.outputs[source_slot].type;
                // Uses the number that the increment further down is about to assign; both ends of
                // a link must carry the same one.
                source.outputs[source_slot].links.push_back(link_id + 1);
            } else {
                log::write(
                    log::Level::Warn, LOG_TARGET,
                    "a link reads an output slot this node doesn't declare — typing it as "
                    "the wildcard",
                    {{"node", source.id}, {"class", source.class_type}, {"slot", source_slot}});
            }
            // Numbers start at 1, so the final counter is both the number of links and the last id
            // used. An undeclared output slot still gets its link here, though no output lists it.
            input.slot.link = ++link_id;
            // The element order is fixed: link id, source node, source slot, target node, target
            // slot, type. The target slot counts all inputs, widgets included, and the type is
            // that of the source's output.
            links.push_back({link_id, source.editor_id, source_slot, node.editor_id, slot, type});
        }
    }

    compute_depths(nodes, index);

    std::vector<std::size_t> ranked(nodes.size());
    std::iota(ranked.begin(), ranked.end(), std::size_t{0});
    std::ranges::stable_sort(ranked, [&](std::size_t a, std::size_t b) {
        return std::pair(nodes[a].depth, nodes[a].editor_id) <
               std::pair(nodes[b].depth, nodes[b].editor_id);
    });
    // Inverts the ranking, from rank to node into node to rank. Depths 2, 0, 1 rank the nodes as
    // 1, 2, 0, which gives them the orders 2, 0, 1.
    std::vector<std::size_t> order(nodes.size());
    for (std::size_t rank = 0; rank < ranked.size(); ++rank) order[ranked[rank]] = rank;

    json node_list = json::array();
    std::map<std::size_t, std::uint64_t> column_bottom;
    std::uint64_t last_node_id = 0;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const UiNode& node = nodes[i];
        const auto widgets = static_cast<std::uint64_t>(std::ranges::count_if(
            node.inputs, [](const UiInput& input) { return input.slot.widget; }));
        // Cannot go below zero, because the widgets are counted from the same input list.
        const std::uint64_t sockets = node.inputs.size() - widgets;
        const std::uint64_t rows = std::max<std::uint64_t>(sockets, node.outputs.size());
        // Sockets and outputs share rows side by side, while widgets stack below them. Four
        // sockets, one output and six widgets give 34 + 88 + 156 = 278; a node with a single row
        // and no widgets is raised from 56 to 78.
        const std::uint64_t height = std::max<std::uint64_t>(78, 34 + 22 * rows + 26 * widgets);
        // Only the first node of a column starts at 60; for later ones the stored bottom is
        // returned unchanged. After a node of height 278 the next starts at 60 + 278 + 40 = 378.
        auto [bottom, fresh] = column_bottom.try_emplace(node.depth, 60);
        // Columns are 380 apart and nodes 320 wide, which leaves a gap of 60; depth 2 starts at
        // 800.
        const auto x = static_cast<std::int64_t>(380 * node.depth + 40);
        const auto y = static_cast<std::int64_t>(bottom->second);
        bottom->second += height + 40;
        node_list.push_back(node_json(node, x, y, height, order[i]));
        last_node_id = std::max(last_node_id, node.editor_id);
    }

    return json{{"config", json::object()},
                {"extra", {{"tolvane", {{"sourceSha256", source_sha256}}}}},
                {"groups", json::array()},
                {"last_link_id", link_id},
                {"last_node_id", last_node_id},
                {"links", std::move(links)},
                {"nodes", std::move(node_list)},
                {"version", 0.4}};
}

std::expected<std::set<std::string>, std::string> graph_class_types(const json& graph) {
    if (!graph.is_object()) return std::unexpected(std::string(NOT_A_MAP));
    std::set<std::string> out;
    // Iterates in byte order of the ids, unlike the conversion: if "10" and "2" both lack a class
    // type, this names node 10 and the conversion names node 2.
    for (const auto& [id, node] : graph.items()) {
        const json* type = json_member(node, "class_type");
        if (type == nullptr || !type->is_string()) return std::unexpected(no_class_type(id));
        out.insert(type->get<std::string>());
    }
    return out;
}

std::optional<std::string> pushed_source_sha256(std::string_view document_text) {
    // With exceptions turned off, text that does not parse yields a discarded value instead of
    // throwing.
    const json document = json::parse(document_text, nullptr, false);
    if (document.is_discarded()) return std::nullopt;
    const json* extra = json_member(document, "extra");
    const json* tolvane = extra == nullptr ? nullptr : json_member(*extra, "tolvane");
    // The path must match the keys api_to_ui_document writes, or documents already stored would
    // read as having no stamp.
    const json* sha = tolvane == nullptr ? nullptr : json_member(*tolvane, "sourceSha256");
    if (sha == nullptr || !sha->is_string()) return std::nullopt;
    return sha->get<std::string>();
}

}  // namespace tolvane::imagegen::comfy
