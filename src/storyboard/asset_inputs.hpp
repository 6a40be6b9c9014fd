#pragma once
// The eight requests that change assets and versions, each the `input`
// argument of one command. Decoded by exact camelCase key or by position
// (declaration order); a missing optional text is "", missing tags [], and a
// nullable field absent or null is none. Null for a non-nullable field is refused.

#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <boost/describe/class.hpp>

#include "storyboard/asset_records.hpp"
#include "storyboard/record_options.hpp"

namespace tolvane::storyboard {

// A new asset with its version 1. A user section passes its id with type "item".
struct CreateAssetInput {
    std::string project_id;
    AssetType asset_type = AssetType::Character;
    std::optional<std::string> category_id;
    std::string name;
    std::string description;
    std::string visual_reference_prompt;
    std::string shot_prompt;
    std::vector<std::string> tags;
    std::optional<std::string> lora_binding;
};
BOOST_DESCRIBE_STRUCT(CreateAssetInput, (),
                      (project_id, asset_type, category_id, name, description,
                       visual_reference_prompt, shot_prompt, tags, lora_binding))
constexpr auto json_record(std::type_identity<CreateAssetInput>) {
    return request_record("category_id", "description", "visual_reference_prompt", "shot_prompt",
                          "tags", "lora_binding");
}

// Points the asset at another of its versions; none leaves the pointer as it is.
struct UpdateAssetInput {
    std::string project_id;
    std::string asset_id;
    std::optional<std::string> current_version_id;
};
BOOST_DESCRIBE_STRUCT(UpdateAssetInput, (), (project_id, asset_id, current_version_id))
constexpr auto json_record(std::type_identity<UpdateAssetInput>) {
    return request_record("current_version_id");
}

// A new version that becomes current and supersedes the current one.
struct CreateAssetVersionInput {
    std::string project_id;
    std::string asset_id;
    std::string name;
    std::string description;
    std::string visual_reference_prompt;
    std::string shot_prompt;
    std::vector<std::string> tags;
    std::optional<std::string> lora_binding;
    std::string change_note;
};
BOOST_DESCRIBE_STRUCT(CreateAssetVersionInput, (),
                      (project_id, asset_id, name, description, visual_reference_prompt,
                       shot_prompt, tags, lora_binding, change_note))
constexpr auto json_record(std::type_identity<CreateAssetVersionInput>) {
    return request_record("description", "visual_reference_prompt", "shot_prompt", "tags",
                          "lora_binding", "change_note");
}

// Edits the current version in place. Every content field is written, so a
// field left out stores its default.
struct UpdateAssetVersionInput {
    std::string project_id;
    std::string asset_id;
    std::string version_id;
    std::string name;
    std::string description;
    std::string visual_reference_prompt;
    std::string shot_prompt;
    std::vector<std::string> tags;
    std::optional<std::string> lora_binding;
    std::string change_note;
};
BOOST_DESCRIBE_STRUCT(UpdateAssetVersionInput, (),
                      (project_id, asset_id, version_id, name, description, visual_reference_prompt,
                       shot_prompt, tags, lora_binding, change_note))
constexpr auto json_record(std::type_identity<UpdateAssetVersionInput>) {
    return request_record("description", "visual_reference_prompt", "shot_prompt", "tags",
                          "lora_binding", "change_note");
}

// Labels the outgoing current version (empty: unlabelled) and starts a fresh draft.
struct SnapshotAssetVersionInput {
    std::string project_id;
    std::string asset_id;
    std::string label;
};
BOOST_DESCRIBE_STRUCT(SnapshotAssetVersionInput, (), (project_id, asset_id, label))
constexpr auto json_record(std::type_identity<SnapshotAssetVersionInput>) {
    return request_record("label");
}

// Renames any version, past or current; the label is required.
struct UpdateAssetVersionLabelInput {
    std::string project_id;
    std::string version_id;
    std::string label;
};
BOOST_DESCRIBE_STRUCT(UpdateAssetVersionLabelInput, (), (project_id, version_id, label))
constexpr auto json_record(std::type_identity<UpdateAssetVersionLabelInput>) {
    return request_record();
}

// Deletes a version other than version 1, with its reference images.
struct DeleteAssetVersionInput {
    std::string project_id;
    std::string version_id;
};
BOOST_DESCRIBE_STRUCT(DeleteAssetVersionInput, (), (project_id, version_id))
constexpr auto json_record(std::type_identity<DeleteAssetVersionInput>) {
    return request_record();
}

// Only the template state of the current version. templateFields is opaque
// text that must parse as JSON; it is dropped when template mode is off.
struct UpdateAssetVersionTemplateStateInput {
    std::string project_id;
    std::string version_id;
    bool template_enabled = false;
    std::optional<std::string> template_fields;
};
BOOST_DESCRIBE_STRUCT(UpdateAssetVersionTemplateStateInput, (),
                      (project_id, version_id, template_enabled, template_fields))
constexpr auto json_record(std::type_identity<UpdateAssetVersionTemplateStateInput>) {
    return request_record("template_fields");
}

}  // namespace tolvane::storyboard
