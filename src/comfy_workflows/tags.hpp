#pragma once
// The node-role tags a workflow's author writes into node titles
// (`_meta.title`), "tol:positive" or "tol:ref:item:2", their parsed form, the
// slot vocabulary and the small rules built on it: the slot list of a
// render's references, the ordering key of slot names, the nodes a video
// render prunes and the id lists shown in messages.
//
// Everything here is pure computation over text and JSON values; nothing
// fails, any thread may call it.

#include <cstddef>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane::imagegen::comfy {

enum class TagRole { Positive, Negative, Params, Turbo, Ref, Frame, Output, Unknown };

struct NodeRoleTag {
    TagRole role = TagRole::Unknown;
    // Ref: the slot ("subject", "location", "item:1" ... "item:9"); Frame:
    // "first" or "last"; Unknown: the whole trimmed title; otherwise empty.
    std::string value;

    bool operator==(const NodeRoleTag&) const = default;
};

// Nothing for a title that, trimmed of Unicode white space, does not begin
// with "tol:" (byte-exact, case-sensitive); Unknown for any role text after
// the prefix that is not exactly one of the vocabulary's.
std::optional<NodeRoleTag> parse_title_tag(std::string_view title);

// A node's `_meta.title` when `_meta` is an object and the title a string.
// The view points into `node`.
std::optional<std::string_view> node_title(const nlohmann::json& node);

// parse_title_tag of node_title; nothing for an untitled node.
std::optional<NodeRoleTag> node_role_tag(const nlohmann::json& node);

// The ids joined with ", " in the order given; "" for none.
std::string join_node_ids(std::span<const std::string> ids);

struct SlotReference {
    std::string slot;
    // Position of the filling reference in the request's list.
    std::size_t index = 0;

    bool operator==(const SlotReference&) const = default;
};

// "subject" and "location" keep their names; every other role becomes
// "item:1", "item:2" ... by its place among such roles (without a limit). A
// slot met again keeps its first reference. Request order is kept.
std::vector<SlotReference> ref_slots_for_roles(std::span<const std::string> roles);

// The canonical ordering key of a slot name: "subject" first, "location"
// second, "item:N" after both by N (an unsigned 32-bit decimal, a leading "+"
// allowed); nothing for any other name.
std::optional<std::uint64_t> slot_key(std::string_view slot);

// `id` when the node is a reference slot whose name `slots` lacks or a
// keyframe slot whose name `frames` lacks: a node a video render removes.
std::optional<std::string> unfilled_slot_node(std::string_view id, const nlohmann::json& node,
                                              std::span<const std::string> frames,
                                              std::span<const std::string> slots);

}  // namespace tolvane::imagegen::comfy
