#pragma once
// Assets and their versions as the interface and the tool bridge receive them.
// An asset is identity only; its name and content live on its versions, a
// linear history numbered from 1 of which one is current. JSON keys are
// camelCase in declaration order; absent optional fields are left out.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <boost/describe/class.hpp>
#include <boost/describe/enum.hpp>

#include "infra/json/options.hpp"
#include "storyboard/record_options.hpp"

namespace tolvane::storyboard {

// The kind of a reusable visual asset. Styles are a separate catalogue, not assets.
enum class AssetType { Character, Location, Item };
BOOST_DESCRIBE_ENUM(AssetType, Character, Location, Item)
constexpr auto json_enum(std::type_identity<AssetType>) {
    return json::enumeration(json::Rename::Lower);
}

// "character", "location" or "item": the JSON value, the assets.asset_type
// column and the text in messages.
constexpr std::string_view asset_type_text(AssetType type) {
    switch (type) {
        case AssetType::Character:
            return "character";
        case AssetType::Location:
            return "location";
        case AssetType::Item:
            return "item";
    }
    return "item";
}

// One whole-asset snapshot. Immutable once it is no longer current, except its label.
struct AssetVersion {
    std::string id;
    std::string asset_id;
    std::int32_t version_number = 0;
    std::string name;
    std::string description;
    std::string visual_reference_prompt;
    // Stands in for the name in a shot's prompt; empty falls back to the name.
    std::string shot_prompt;
    std::vector<std::string> tags;
    std::optional<std::string> lora_binding;
    std::string change_note;
    std::optional<std::string> supersedes_version_id;
    std::string created_at;
    bool template_enabled = false;
    // Opaque JSON text of {fields, additionalDetails} in template mode.
    std::optional<std::string> template_fields;
    std::string label;
};
BOOST_DESCRIBE_STRUCT(AssetVersion, (),
                      (id, asset_id, version_number, name, description, visual_reference_prompt,
                       shot_prompt, tags, lora_binding, change_note, supersedes_version_id,
                       created_at, template_enabled, template_fields, label))
constexpr auto json_record(std::type_identity<AssetVersion>) {
    return response_record("lora_binding", "supersedes_version_id", "template_fields");
}

struct Asset {
    std::string id;
    std::string project_id;
    AssetType asset_type = AssetType::Character;
    // None for assets made before sections existed: they show under the
    // built-in section whose base kind is their type.
    std::optional<std::string> category_id;
    // None only inside asset creation; a client never sees it none.
    std::optional<std::string> current_version_id;
    // Newest first.
    std::vector<AssetVersion> versions;
    std::string created_at;
    std::string updated_at;
};
BOOST_DESCRIBE_STRUCT(Asset, (),
                      (id, project_id, asset_type, category_id, current_version_id, versions,
                       created_at, updated_at))
constexpr auto json_record(std::type_identity<Asset>) {
    return response_record("category_id", "current_version_id");
}

}  // namespace tolvane::storyboard
