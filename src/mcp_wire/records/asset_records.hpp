/*
 * Declares what listing, upserting and deleting assets exchange as JSON. AssetsResult is the root
 * of a listing: it holds categories and assets, an Asset holds its versions, and a version can
 * hold reference images and a pending job. Each struct is described to Boost.Describe, and most
 * also have a json_record overload that names, by string, the members that may be missing. A
 * rename therefore has to reach the struct, its description and its rule alike.
 */
#pragma once
// The asset routes' records (/v1/storyboard/assets): one declaration for the
// sidecar and the application. They are not the storyboard module's Asset,
// AssetVersion and AssetCategory: those are the interface's records,
// camelCase and keyed `id`, where these are snake_case, keyed `asset_id` /
// `category_id` / `version_id`, and fold in reference images and pending
// jobs, which the interface reads with commands of their own.

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <boost/describe/class.hpp>

#include "mcp_wire/records/record_rules.hpp"
#include "mcp_wire/records/shot_records.hpp"
#include "mcp_wire/records/style_bible_records.hpp"

namespace tolvane::wire {

struct ReferenceImage {
    std::string reference_image_id;
    std::string status;
    std::optional<std::string> image_path;
    bool starred = false;
    std::string label;
    std::optional<std::string> error_message;
};
BOOST_DESCRIBE_STRUCT(ReferenceImage, (),
                      (reference_image_id, status, image_path, starred, label, error_message))
constexpr auto json_record(std::type_identity<ReferenceImage>) {
    // reference_image_id is the one member without a missing-value rule. A missing status reads as
    // empty text and starred as false, while image_path and error_message stay nullopt, which
    // keeps "no path" apart from an empty path.
    return json::record(TOOL_RECORD, defaulted("status"), absent_ok("image_path"),
                        defaulted("starred"), defaulted("label"), absent_ok("error_message"));
}

struct AssetVersion {
    std::string version_id;
    std::int32_t version_number = 0;
    std::string name;
    std::string description;
    std::string visual_reference_prompt;
    std::string shot_prompt;
    std::vector<std::string> tags;
    std::string change_note;
    std::string label;
    std::string created_at;
    bool is_current = false;
    // Two kinds of empty are possible: nullopt leaves the key out, while an engaged vector with no
    // entries is still written as a list. Test the optional before iterating.
    std::optional<std::vector<ReferenceImage>> reference_images;
    std::optional<PendingJob> pending_job;
};
BOOST_DESCRIBE_STRUCT(AssetVersion, (),
                      (version_id, version_number, name, description, visual_reference_prompt,
                       shot_prompt, tags, change_note, label, created_at, is_current,
                       reference_images, pending_job))
constexpr auto json_record(std::type_identity<AssetVersion>) {
    // An answer holding only version_id still decodes: version_number becomes 0, the texts and
    // tags are empty, is_current is false and both optionals stay unset. A 0 or an empty text can
    // thus mean "not sent".
    return json::record(TOOL_RECORD, defaulted("version_number"), defaulted("name"),
                        defaulted("description"), defaulted("visual_reference_prompt"),
                        defaulted("shot_prompt"), defaulted("tags"), defaulted("change_note"),
                        defaulted("label"), defaulted("created_at"), defaulted("is_current"),
                        absent_ok("reference_images"), absent_ok("pending_job"));
}

struct Asset {
    std::string asset_id;
    std::string asset_type;
    std::optional<std::string> category_id;
    bool is_cover = false;
    // Nothing in the record ties this id to the is_current flags inside versions; they are
    // separate values and have to be filled to match.
    std::optional<std::string> current_version_id;
    std::string created_at;
    std::string updated_at;
    std::vector<AssetVersion> versions;
};
BOOST_DESCRIBE_STRUCT(Asset, (),
                      (asset_id, asset_type, category_id, is_cover, current_version_id, created_at,
                       updated_at, versions))
constexpr auto json_record(std::type_identity<Asset>) {
    // A missing versions list decodes as empty, so a loop over it runs zero times. asset_id alone
    // has no rule.
    return json::record(TOOL_RECORD, defaulted("asset_type"), absent_ok("category_id"),
                        defaulted("is_cover"), absent_ok("current_version_id"),
                        defaulted("created_at"), defaulted("updated_at"), defaulted("versions"));
}

struct AssetCategory {
    std::string category_id;
    std::string label;
    std::optional<std::string> base_kind;
    bool is_builtin = false;
    std::int64_t sort_order = 0;
    std::int64_t asset_count = 0;
};
BOOST_DESCRIBE_STRUCT(AssetCategory, (),
                      (category_id, label, base_kind, is_builtin, sort_order, asset_count))
constexpr auto json_record(std::type_identity<AssetCategory>) {
    // A missing asset_count reads as 0, which looks the same as a category that was counted and
    // found empty.
    return json::record(TOOL_RECORD, defaulted("label"), absent_ok("base_kind"),
                        defaulted("is_builtin"), defaulted("sort_order"), defaulted("asset_count"));
}

struct AssetsResult {
    std::vector<AssetCategory> categories;
    std::vector<Asset> assets;
    std::optional<StyleBible> style_bible;
};
BOOST_DESCRIBE_STRUCT(AssetsResult, (), (categories, assets, style_bible))
constexpr auto json_record(std::type_identity<AssetsResult>) {
    // categories may be missing and then reads as an empty list, but assets has no such default,
    // so the rules do not let an answer without it pass for "no assets".
    return json::record(TOOL_RECORD, defaulted("categories"), absent_ok("style_bible"));
}

struct ListAssetsParams {
    std::string project_id;
    std::optional<std::string> asset_id;
    // Unset is a third state beside true and false, so a reader has to decide what it means before
    // dereferencing.
    std::optional<bool> include_reference_images;
};
BOOST_DESCRIBE_STRUCT(ListAssetsParams, (), (project_id, asset_id, include_reference_images))

struct SnapshotVersion {
    std::string label;
};
BOOST_DESCRIBE_STRUCT(SnapshotVersion, (), (label))
constexpr auto json_record(std::type_identity<SnapshotVersion>) {
    // An empty object is enough: it decodes to a snapshot with an empty label. In
    // UpsertAssetParams that engages the snapshot member, which differs from leaving the key out.
    return json::record(TOOL_RECORD, defaulted("label"));
}

struct VersionLabel {
    // Neither member has a default declared, so the version and its label travel together. Both
    // are strings, and swapped positional initializers would still compile.
    std::string version_id;
    std::string label;
};
BOOST_DESCRIBE_STRUCT(VersionLabel, (), (version_id, label))

struct UpsertAssetParams {
    std::string project_id;
    std::optional<std::string> asset_id;
    std::optional<std::string> asset_type;
    std::optional<std::string> category_id;
    std::optional<std::string> name;
    std::optional<std::string> description;
    std::optional<std::string> visual_reference_prompt;
    std::optional<std::string> shot_prompt;
    std::optional<std::vector<std::string>> tags;
    std::optional<std::string> change_note;
    // The record neither excludes nor ranks these last three members; one request may carry all of
    // them.
    std::optional<SnapshotVersion> snapshot;
    std::optional<VersionLabel> version_label;
    std::optional<std::string> set_current_version_id;
};
BOOST_DESCRIBE_STRUCT(UpsertAssetParams, (),
                      (project_id, asset_id, asset_type, category_id, name, description,
                       visual_reference_prompt, shot_prompt, tags, change_note, snapshot,
                       version_label, set_current_version_id))
constexpr auto json_record(std::type_identity<UpsertAssetParams>) {
    // project_id is the only member that has no leave to be missing. A body with project_id "p1"
    // and description "" engages description with empty text and leaves the other optionals unset,
    // so the receiver can tell a field sent as empty from one not mentioned. Replacing absent_ok
    // with plain defaulted strings would lose that difference.
    return json::record(TOOL_RECORD, absent_ok("asset_id"), absent_ok("asset_type"),
                        absent_ok("category_id"), absent_ok("name"), absent_ok("description"),
                        absent_ok("visual_reference_prompt"), absent_ok("shot_prompt"),
                        absent_ok("tags"), absent_ok("change_note"), absent_ok("snapshot"),
                        absent_ok("version_label"), absent_ok("set_current_version_id"));
}

struct DeleteAssetParams {
    std::string project_id;
    std::string asset_id;
    std::optional<std::string> version_id;
    std::optional<std::string> reference_image_id;
};
BOOST_DESCRIBE_STRUCT(DeleteAssetParams, (), (project_id, asset_id, version_id, reference_image_id))
constexpr auto json_record(std::type_identity<DeleteAssetParams>) {
    // The record accepts neither, either or both of the narrower ids, and reference_image_id may
    // come without version_id. Unset ids are left out of the body, so the receiver sees exactly
    // which were given.
    return json::record(TOOL_RECORD, absent_ok("version_id"), absent_ok("reference_image_id"));
}

}  // namespace tolvane::wire
