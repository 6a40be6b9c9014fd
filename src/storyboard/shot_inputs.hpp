#pragma once
// The six requests that change shots and shot items, each the `input`
// argument of one command and the argument of one shot-store operation.
// Decoded by exact camelCase key or by position; the optional members come
// last, so an array may stop anywhere after the required ones. An optional
// text that is absent or null is unset; an optional flag that is absent is
// false (null is refused).

#include <optional>
#include <string>
#include <type_traits>

#include <boost/describe/class.hpp>

#include "storyboard/record_options.hpp"

namespace tolvane::storyboard {

// Unset fields take the defaults: empty beat, framing "medium", no bindings, "start".
struct CreateStoryboardShotInput {
    std::string project_id;
    std::string file_path;
    std::string start_paragraph_id;
    std::string end_paragraph_id;
    std::optional<std::string> beat_description;
    std::optional<std::string> framing;
    std::optional<std::string> style_asset_version_id;
    std::optional<std::string> subject_asset_version_id;
    std::optional<std::string> anchor_position;
};
BOOST_DESCRIBE_STRUCT(CreateStoryboardShotInput, (),
                      (project_id, file_path, start_paragraph_id, end_paragraph_id,
                       beat_description, framing, style_asset_version_id, subject_asset_version_id,
                       anchor_position))
constexpr auto json_record(std::type_identity<CreateStoryboardShotInput>) {
    return request_record("beat_description", "framing", "style_asset_version_id",
                          "subject_asset_version_id", "anchor_position");
}

// Every set field overwrites its column; unset leaves it. No field can make a
// binding or a pin absent again (clear_shot_bindings does that).
struct UpdateStoryboardShotInput {
    std::string project_id;
    std::string shot_id;
    std::optional<std::string> title;
    std::optional<std::string> beat_description;
    std::optional<std::string> prompt_text;
    std::optional<std::string> style_id;
    std::optional<std::string> framing;
    std::optional<std::string> camera_height;
    std::optional<std::string> subject_placement;
    std::optional<std::string> subject_pose;
    std::optional<std::string> subject_scale;
    std::optional<std::string> style_asset_version_id;
    std::optional<std::string> subject_asset_version_id;
    std::optional<std::string> subject_reference_image_id;
    std::optional<std::string> location_asset_version_id;
    std::optional<std::string> location_reference_image_id;
    std::optional<std::string> chosen_generation_id;
    std::optional<std::string> anchor_position;
};
BOOST_DESCRIBE_STRUCT(UpdateStoryboardShotInput, (),
                      (project_id, shot_id, title, beat_description, prompt_text, style_id, framing,
                       camera_height, subject_placement, subject_pose, subject_scale,
                       style_asset_version_id, subject_asset_version_id, subject_reference_image_id,
                       location_asset_version_id, location_reference_image_id, chosen_generation_id,
                       anchor_position))
constexpr auto json_record(std::type_identity<UpdateStoryboardShotInput>) {
    return request_record("title", "beat_description", "prompt_text", "style_id", "framing",
                          "camera_height", "subject_placement", "subject_pose", "subject_scale",
                          "style_asset_version_id", "subject_asset_version_id",
                          "subject_reference_image_id", "location_asset_version_id",
                          "location_reference_image_id", "chosen_generation_id", "anchor_position");
}

// Opt-in, independent flags. Clearing the subject also drops its pin and its
// staging; clearing the location also drops its pin.
struct ClearStoryboardShotBindingsInput {
    std::string project_id;
    std::string shot_id;
    bool subject = false;
    bool subject_image = false;
    bool location = false;
    bool location_image = false;
};
BOOST_DESCRIBE_STRUCT(ClearStoryboardShotBindingsInput, (),
                      (project_id, shot_id, subject, subject_image, location, location_image))
constexpr auto json_record(std::type_identity<ClearStoryboardShotBindingsInput>) {
    return request_record("subject", "subject_image", "location", "location_image");
}

// A new range within the shot's own file; unset anchor_position keeps the stored one.
struct UpdateStoryboardShotAnchorInput {
    std::string project_id;
    std::string shot_id;
    std::string start_paragraph_id;
    std::string end_paragraph_id;
    std::optional<std::string> anchor_position;
};
BOOST_DESCRIBE_STRUCT(UpdateStoryboardShotAnchorInput, (),
                      (project_id, shot_id, start_paragraph_id, end_paragraph_id, anchor_position))
constexpr auto json_record(std::type_identity<UpdateStoryboardShotAnchorInput>) {
    return request_record("anchor_position");
}

// Unset role stores "item".
struct AddStoryboardShotItemInput {
    std::string project_id;
    std::string shot_id;
    std::string asset_id;
    std::string asset_version_id;
    std::optional<std::string> role;
};
BOOST_DESCRIBE_STRUCT(AddStoryboardShotItemInput, (),
                      (project_id, shot_id, asset_id, asset_version_id, role))
constexpr auto json_record(std::type_identity<AddStoryboardShotItemInput>) {
    return request_record("role");
}

// A new version drops the pin (and wins over a pin given in the same call);
// placement and pose change independently of both.
struct UpdateStoryboardShotItemInput {
    std::string project_id;
    std::string item_id;
    std::optional<std::string> asset_version_id;
    std::optional<std::string> reference_image_id;
    std::optional<std::string> placement;
    std::optional<std::string> pose;
};
BOOST_DESCRIBE_STRUCT(UpdateStoryboardShotItemInput, (),
                      (project_id, item_id, asset_version_id, reference_image_id, placement, pose))
constexpr auto json_record(std::type_identity<UpdateStoryboardShotItemInput>) {
    return request_record("asset_version_id", "reference_image_id", "placement", "pose");
}

}  // namespace tolvane::storyboard
