/*
 * Declares the JSON records for listing, upserting and deleting storyboard shots, plus the job
 * state that listed asset versions share. ShotsResult holds Shot entries, each with its items and,
 * when present, its generations and a pending job. Shot and UpsertShotParams share many members
 * but treat a missing one differently: in a Shot, plain texts other than shot_id fall back to
 * empty, while in the request everything but project_id is optional, so unset stays distinct from
 * empty.
 */
#pragma once
// The storyboard shot routes' records (/v1/storyboard/shots) and the
// PendingJob a listed shot or asset version may carry: one declaration for
// the sidecar and the application. They are not the storyboard module's
// StoryboardShot and shot inputs, which are the interface's camelCase records
// keyed `id` with every column.

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <boost/describe/class.hpp>

#include "mcp_wire/records/record_rules.hpp"
#include "mcp_wire/records/shot_generation.hpp"

namespace tolvane::wire {

// AssetVersion embeds this record too, so a change to a member alters both the shot and the asset
// listings.
struct PendingJob {
    std::string status;
    std::optional<std::string> error_code;
    std::optional<std::string> message;
};
BOOST_DESCRIBE_STRUCT(PendingJob, (), (status, error_code, message))
constexpr auto json_record(std::type_identity<PendingJob>) {
    // Even an empty object decodes, with an empty status and both other texts unset. An engaged
    // pending_job therefore does not guarantee a status to show.
    return json::record(TOOL_RECORD, defaulted("status"), absent_ok("error_code"),
                        absent_ok("message"));
}

struct ListShotsParams {
    std::string project_id;
    std::optional<std::string> file_path;
    std::optional<std::string> shot_id;
    // Dereference this after testing it; the test alone tells whether a value was given, not
    // whether it is true.
    std::optional<bool> include_generations;
};
BOOST_DESCRIBE_STRUCT(ListShotsParams, (), (project_id, file_path, shot_id, include_generations))

struct ShotItem {
    std::string item_id;
    std::string asset_id;
    std::string asset_version_id;
    std::optional<std::string> reference_image_id;
    std::string role;
    std::int64_t sort_order = 0;
    std::string placement;
    std::string pose;
};
BOOST_DESCRIBE_STRUCT(ShotItem, (),
                      (item_id, asset_id, asset_version_id, reference_image_id, role, sort_order,
                       placement, pose))
constexpr auto json_record(std::type_identity<ShotItem>) {
    // asset_id is the one member without a rule. A missing item_id or asset_version_id becomes
    // empty text, so check for that before using either as a key. Items that lack sort_order all
    // read as 0, and only a stable sort keeps those in the order sent.
    return json::record(TOOL_RECORD, defaulted("item_id"), defaulted("asset_version_id"),
                        absent_ok("reference_image_id"), defaulted("role"), defaulted("sort_order"),
                        defaulted("placement"), defaulted("pose"));
}

struct Shot {
    std::string shot_id;
    std::string file_path;
    std::string start_paragraph_id;
    std::string end_paragraph_id;
    std::string anchor_position;
    std::string title;
    std::string beat_description;
    std::string prompt_text;
    std::string style_id;
    std::string framing;
    std::string camera_height;
    std::string subject_placement;
    std::string subject_pose;
    std::string subject_scale;
    // The six ids from here to chosen_generation_id are optional and left out when unset, unlike
    // style_id above, whose missing value is empty text.
    std::optional<std::string> style_asset_version_id;
    std::optional<std::string> subject_asset_version_id;
    std::optional<std::string> subject_reference_image_id;
    std::optional<std::string> location_asset_version_id;
    std::optional<std::string> location_reference_image_id;
    // Nothing ties this id to generations below: it can be set while that list is unset, so a
    // lookup has to cope with finding no match.
    std::optional<std::string> chosen_generation_id;
    std::string status;
    std::int64_t sort_order = 0;
    std::string created_at;
    std::string updated_at;
    std::vector<ShotItem> items;
    // Unset and engaged but empty are different answers: the first has no key, the second an empty
    // list.
    std::optional<std::vector<ShotGeneration>> generations;
    std::optional<PendingJob> pending_job;
};
// A member left out of this list would still compile but be invisible to code that walks the
// description, so a new field has to be added here as well as in the struct.
BOOST_DESCRIBE_STRUCT(Shot, (),
                      (shot_id, file_path, start_paragraph_id, end_paragraph_id, anchor_position,
                       title, beat_description, prompt_text, style_id, framing, camera_height,
                       subject_placement, subject_pose, subject_scale, style_asset_version_id,
                       subject_asset_version_id, subject_reference_image_id,
                       location_asset_version_id, location_reference_image_id, chosen_generation_id,
                       status, sort_order, created_at, updated_at, items, generations, pending_job))
constexpr auto json_record(std::type_identity<Shot>) {
    // Of the 27 members shot_id alone has no rule. An answer holding only shot_id "s1" decodes to
    // a shot with empty texts, sort_order 0, no items and each optional unset.
    return json::record(
        TOOL_RECORD, defaulted("file_path"), defaulted("start_paragraph_id"),
        defaulted("end_paragraph_id"), defaulted("anchor_position"), defaulted("title"),
        defaulted("beat_description"), defaulted("prompt_text"), defaulted("style_id"),
        defaulted("framing"), defaulted("camera_height"), defaulted("subject_placement"),
        defaulted("subject_pose"), defaulted("subject_scale"), absent_ok("style_asset_version_id"),
        absent_ok("subject_asset_version_id"), absent_ok("subject_reference_image_id"),
        absent_ok("location_asset_version_id"), absent_ok("location_reference_image_id"),
        absent_ok("chosen_generation_id"), defaulted("status"), defaulted("sort_order"),
        defaulted("created_at"), defaulted("updated_at"), defaulted("items"),
        absent_ok("generations"), absent_ok("pending_job"));
}

struct ShotsResult {
    // No default is declared for the list, so an answer without it is not declared equal to one
    // with no shots.
    std::vector<Shot> shots;
};
BOOST_DESCRIBE_STRUCT(ShotsResult, (), (shots))

struct ClearShotBindings {
    // An unset id in UpsertShotParams is simply not sent and says nothing about removing a
    // binding; these flags carry that request on their own.
    bool subject = false;
    bool subject_image = false;
    bool location = false;
    bool location_image = false;
};
BOOST_DESCRIBE_STRUCT(ClearShotBindings, (), (subject, subject_image, location, location_image))
constexpr auto json_record(std::type_identity<ClearShotBindings>) {
    // Missing flags read as false, so a body with only subject set to true leaves the other three
    // off. The style asset and the chosen generation have no flag here.
    return json::record(TOOL_RECORD, defaulted("subject"), defaulted("subject_image"),
                        defaulted("location"), defaulted("location_image"));
}

// Narrower than ShotItem: it has no item_id, reference image, sort_order, placement or pose, so
// turning listed items into this record drops those values.
struct UpsertShotItem {
    std::string asset_id;
    std::optional<std::string> asset_version_id;
    std::optional<std::string> role;
};
BOOST_DESCRIBE_STRUCT(UpsertShotItem, (), (asset_id, asset_version_id, role))
constexpr auto json_record(std::type_identity<UpsertShotItem>) {
    // An unset asset_version_id stays nullopt here, whereas a listed ShotItem shows a missing one
    // as empty text. Convert empty text to nullopt when copying from a listing, or an empty id is
    // sent.
    return json::record(TOOL_RECORD, absent_ok("asset_version_id"), absent_ok("role"));
}

struct UpsertShotParams {
    std::string project_id;
    std::optional<std::string> shot_id;
    std::optional<std::string> file_path;
    std::optional<std::string> start_paragraph_id;
    std::optional<std::string> end_paragraph_id;
    std::optional<std::string> anchor_position;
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
    // Both version ids come before both reference image ids here, while Shot puts each image id
    // right after its version id. All are optional strings, so copying by position would compile
    // and swap them; copy by name.
    std::optional<std::string> location_asset_version_id;
    std::optional<std::string> subject_reference_image_id;
    std::optional<std::string> location_reference_image_id;
    std::optional<std::string> chosen_generation_id;
    // The record accepts a clear flag together with a new id for the same binding and sets no
    // precedence between them.
    std::optional<ClearShotBindings> clear;
    // Unset leaves items out of the body, while an engaged empty list is sent as a list with no
    // entries. Keep the two apart when building the request.
    std::optional<std::vector<UpsertShotItem>> items;
};
BOOST_DESCRIBE_STRUCT(UpsertShotParams, (),
                      (project_id, shot_id, file_path, start_paragraph_id, end_paragraph_id,
                       anchor_position, title, beat_description, prompt_text, style_id, framing,
                       camera_height, subject_placement, subject_pose, subject_scale,
                       style_asset_version_id, subject_asset_version_id, location_asset_version_id,
                       subject_reference_image_id, location_reference_image_id,
                       chosen_generation_id, clear, items))
constexpr auto json_record(std::type_identity<UpsertShotParams>) {
    // A body with project_id "p1", shot_id "s1" and title "" engages title with empty text and
    // leaves the remaining optionals unset. Each rule is absent_ok because a default would hide
    // whether a field was mentioned at all.
    return json::record(
        TOOL_RECORD, absent_ok("shot_id"), absent_ok("file_path"), absent_ok("start_paragraph_id"),
        absent_ok("end_paragraph_id"), absent_ok("anchor_position"), absent_ok("title"),
        absent_ok("beat_description"), absent_ok("prompt_text"), absent_ok("style_id"),
        absent_ok("framing"), absent_ok("camera_height"), absent_ok("subject_placement"),
        absent_ok("subject_pose"), absent_ok("subject_scale"), absent_ok("style_asset_version_id"),
        absent_ok("subject_asset_version_id"), absent_ok("location_asset_version_id"),
        absent_ok("subject_reference_image_id"), absent_ok("location_reference_image_id"),
        absent_ok("chosen_generation_id"), absent_ok("clear"), absent_ok("items"));
}

struct DeleteShotParams {
    std::string project_id;
    std::string shot_id;
    std::optional<std::string> generation_id;
};
BOOST_DESCRIBE_STRUCT(DeleteShotParams, (), (project_id, shot_id, generation_id))
constexpr auto json_record(std::type_identity<DeleteShotParams>) {
    // With generation_id unset the body holds just the project and shot ids. An engaged empty
    // string is still written, so pass nullopt when no generation is meant.
    return json::record(TOOL_RECORD, absent_ok("generation_id"));
}

}  // namespace tolvane::wire
