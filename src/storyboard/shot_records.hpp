#pragma once
// The shot and shot-item records: one row of storyboard_shots or
// storyboard_shot_items each, as every reader in the system receives it. JSON
// keys are camelCase in declaration order; an absent optional field is left
// out, never written as null.

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

#include <boost/describe/class.hpp>

#include "infra/json/options.hpp"
#include "storyboard/record_options.hpp"

namespace tolvane::storyboard {

// A shot anchored to a paragraph range of one chapter file. The vocabulary
// fields (framing, camera height, placement, scale, anchor position) hold any
// text they were given; status is always "anchored" when stored.
struct StoryboardShot {
    std::string id;
    std::string project_id;
    std::string file_path;
    std::string start_paragraph_id;
    std::string end_paragraph_id;
    std::string title;
    std::string beat_description;
    std::string prompt_text;
    std::string style_id;
    std::string framing;
    std::optional<std::string> style_asset_version_id;
    std::optional<std::string> subject_asset_version_id;
    std::optional<std::string> subject_reference_image_id;
    std::optional<std::string> location_asset_version_id;
    std::optional<std::string> location_reference_image_id;
    std::optional<std::string> chosen_generation_id;
    std::optional<std::string> chosen_video_generation_id;
    std::string status;
    std::int64_t sort_order = 0;
    std::string created_at;
    std::string updated_at;
    bool promptkit_mode = false;
    std::string promptkit_shot;
    std::string camera_height;
    std::string subject_placement;
    std::string subject_pose;
    std::string subject_scale;
    std::string anchor_position;
    // Meaningful on the start shot of a pair only; absent means the midpoint.
    std::optional<double> pair_split_secs;
    // Project-relative paths of the chosen still and its thumbnail under the name
    // its run stores it (shot_files), filled where the row is read; absent
    // without a chosen still. Not columns.
    std::optional<std::string> chosen_file_path;
    std::optional<std::string> chosen_thumb_path;
};
BOOST_DESCRIBE_STRUCT(StoryboardShot, (),
                      (id, project_id, file_path, start_paragraph_id, end_paragraph_id, title,
                       beat_description, prompt_text, style_id, framing, style_asset_version_id,
                       subject_asset_version_id, subject_reference_image_id,
                       location_asset_version_id, location_reference_image_id, chosen_generation_id,
                       chosen_video_generation_id, status, sort_order, created_at, updated_at,
                       promptkit_mode, promptkit_shot, camera_height, subject_placement,
                       subject_pose, subject_scale, anchor_position, pair_split_secs,
                       chosen_file_path, chosen_thumb_path))

constexpr auto json_record(std::type_identity<StoryboardShot>) {
    return response_record(
        "style_asset_version_id", "subject_asset_version_id", "subject_reference_image_id",
        "location_asset_version_id", "location_reference_image_id", "chosen_generation_id",
        "chosen_video_generation_id", "pair_split_secs", "chosen_file_path", "chosen_thumb_path");
}

// One further asset bound to a shot at one of its versions; (shot, asset) is unique.
struct StoryboardShotItem {
    std::string id;
    std::string shot_id;
    std::string asset_id;
    std::string asset_version_id;
    std::optional<std::string> reference_image_id;
    std::string role;
    std::int64_t sort_order = 0;
    std::string created_at;
    std::string placement;
    std::string pose;
};
BOOST_DESCRIBE_STRUCT(StoryboardShotItem, (),
                      (id, shot_id, asset_id, asset_version_id, reference_image_id, role,
                       sort_order, created_at, placement, pose))

constexpr auto json_record(std::type_identity<StoryboardShotItem>) {
    return response_record("reference_image_id");
}

}  // namespace tolvane::storyboard
