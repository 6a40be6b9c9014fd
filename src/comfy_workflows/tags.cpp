/*
 * Turns node titles into role tags, and lists of reference roles into the slot names those tags
 * are matched against. A node is read from its title through parse_title_tag to a tag, and
 * unfilled_slot_node then looks up the tag's value among a render's slot or frame names. The match
 * is plain string equality, so both sides must spell a slot alike, as in "item:2". No function
 * keeps state between calls.
 */
#include "comfy_workflows/tags.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <nlohmann/json.hpp>
#include <utility>

#include "infra/unicode_space.hpp"

namespace tolvane::imagegen::comfy {
namespace {

constexpr std::string_view PREFIX = "tol:";
constexpr std::string_view ITEM = "item:";

struct Plain {
    std::string_view text;
    TagRole role;
};

constexpr std::array<Plain, 5> PLAIN_ROLES = {{
    {"positive", TagRole::Positive},
    {"negative", TagRole::Negative},
    {"params", TagRole::Params},
    {"turbo", TagRole::Turbo},
    {"output", TagRole::Output},
}};

// One digit 1 to 9 after "item:": the only numbers a tag may carry, so that
// "item:01" and "item:+1" never alias "item:1".
bool is_item_digit(std::string_view number) {
    return number.size() == 1 && number[0] >= '1' && number[0] <= '9';
}

bool contains(std::span<const std::string> names, std::string_view name) {
    return std::ranges::find(names, name) != names.end();
}

}  // namespace

std::optional<NodeRoleTag> parse_title_tag(std::string_view title) {
    const std::string_view trimmed = trim_unicode_space(title);
    if (!trimmed.starts_with(PREFIX)) return std::nullopt;
    const std::string_view role = trimmed.substr(PREFIX.size());
    for (const Plain& plain : PLAIN_ROLES) {
        if (role == plain.text) return NodeRoleTag{plain.role, {}};
    }
    if (role == "ref:subject" || role == "ref:location") {
        return NodeRoleTag{TagRole::Ref, std::string(role.substr(4))};
    }
    // The offsets skip "ref:item:" (9 characters) to check the digit and "ref:" (4) to keep the
    // value, so "ref:item:2" yields "item:2". "ref:item:10" fails the check and ends as Unknown.
    if (role.starts_with("ref:item:") && is_item_digit(role.substr(9))) {
        return NodeRoleTag{TagRole::Ref, std::string(role.substr(4))};
    }
    if (role == "frame:first" || role == "frame:last") {
        return NodeRoleTag{TagRole::Frame, std::string(role.substr(6))};
    }
    // The whole trimmed title is kept, prefix included, so a bare "tol:" also comes out as Unknown
    // with the value "tol:".
    return NodeRoleTag{TagRole::Unknown, std::string(trimmed)};
}

std::optional<std::string_view> node_title(const nlohmann::json& node) {
    if (!node.is_object()) return std::nullopt;
    const auto meta = node.find("_meta");
    if (meta == node.end() || !meta->is_object()) return std::nullopt;
    const auto title = meta->find("title");
    if (title == meta->end() || !title->is_string()) return std::nullopt;
    return std::string_view(title->get_ref<const std::string&>());
}

std::optional<NodeRoleTag> node_role_tag(const nlohmann::json& node) {
    const auto title = node_title(node);
    if (!title) return std::nullopt;
    return parse_title_tag(*title);
}

std::string join_node_ids(std::span<const std::string> ids) {
    std::string joined;
    for (const std::string& id : ids) {
        if (!joined.empty()) joined += ", ";
        joined += id;
    }
    return joined;
}

std::vector<SlotReference> ref_slots_for_roles(std::span<const std::string> roles) {
    std::vector<SlotReference> slots;
    std::size_t items = 0;
    for (std::size_t position = 0; position < roles.size(); ++position) {
        const std::string& role = roles[position];
        // The counter advances only for roles other than the two named ones: "style", "subject",
        // "pose", "subject" gives item:1 at 0, subject at 1 and item:2 at 2, and the second
        // subject is dropped below.
        std::string slot = role == "subject" || role == "location"
                               ? role
                               : std::string(ITEM) + std::to_string(++items);
        const bool taken = std::ranges::any_of(
            slots, [&](const SlotReference& entry) { return entry.slot == slot; });
        if (!taken) slots.push_back({std::move(slot), position});
    }
    return slots;
}

std::optional<std::uint64_t> slot_key(std::string_view slot) {
    if (slot == "subject") return 0;
    if (slot == "location") return 1;
    if (!slot.starts_with(ITEM)) return std::nullopt;
    std::string_view number = slot.substr(ITEM.size());
    // std::from_chars accepts no leading plus, so one is removed by hand; "item:++1" still fails.
    if (number.starts_with('+')) number.remove_prefix(1);
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // The end check refuses trailing text such as "item:2x", and the error check refuses numbers
    // beyond 32 bits.
    if (number.empty() || error != std::errc{} || end != number.data() + number.size()) {
        return std::nullopt;
    }
    // The sum is made in 64 bits, so the largest 32-bit number cannot wrap round to the keys 0 and
    // 1. "item:1" gets 3.
    return std::uint64_t{2} + value;
}

// The two name lists have the same type, so the compiler will not notice swapped arguments: frames
// come first, then slots.
std::optional<std::string> unfilled_slot_node(std::string_view id, const nlohmann::json& node,
                                              std::span<const std::string> frames,
                                              std::span<const std::string> slots) {
    const auto tag = node_role_tag(node);
    if (!tag) return std::nullopt;
    const bool unfilled = (tag->role == TagRole::Ref && !contains(slots, tag->value)) ||
                          (tag->role == TagRole::Frame && !contains(frames, tag->value));
    if (!unfilled) return std::nullopt;
    return std::string(id);
}

}  // namespace tolvane::imagegen::comfy
