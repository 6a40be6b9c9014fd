#pragma once
// The one-way conversion of an API graph into an editor-format document, so
// "Load to ComfyUI" can place a library workflow where the user opens it in
// the ComfyUI editor. Sockets, widgets and outputs come from the instance's
// own node schemas; nodes are laid out in columns by depth; the document is
// stamped with the digest of the graph it was made from.
//
// Pure apart from warning events on the "comfy" log target; any thread.

#include <expected>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace tolvane::imagegen::comfy {

// The editor document (version 0.4) of `graph`, with `source_sha256` at
// extra → tolvane → sourceSha256. `schemas` maps class names to their
// `/object_info` entries. Fails with one sentence when the graph is not an
// object, a node has no text class_type or a class has no schema (checked
// node by node), or, after that, a link reads a node the graph lacks. Numeric
// ids become the editor ids unless some id is not numeric or two ids name the
// same number ("7" and "07"); then every node gets its 1-based position.
std::expected<nlohmann::json, std::string> api_to_ui_document(const nlohmann::json& graph,
                                                              const nlohmann::json& schemas,
                                                              std::string_view source_sha256);

// The distinct class types of the graph's nodes, in byte order: the classes
// whose schemas a conversion needs. Fails on a graph that is not an object or
// on the first node (by id) without a text class_type.
std::expected<std::set<std::string>, std::string> graph_class_types(const nlohmann::json& graph);

// The stamp of a stored editor document; none when the text is not JSON or
// the stamp is missing or not text. Never fails.
std::optional<std::string> pushed_source_sha256(std::string_view document_text);

}  // namespace tolvane::imagegen::comfy
