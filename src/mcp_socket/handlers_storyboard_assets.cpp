/*
 * Serves the asset library calls: listing, creating or changing, and deleting. A listing gathers
 * the categories, the selected assets and the style bible, and adds reference images and runs only
 * when asked, through one context shared by the entries. A delete loads the asset once, then uses
 * that copy to check that a named version or image belongs to it before the store removes
 * anything. The delete helpers return an optional error, where nullopt means done, and the host is
 * notified only after success.
 */
#include "mcp_socket/handlers_storyboard_assets.hpp"

#include "mcp_socket/asset_entry.hpp"
#include "mcp_socket/asset_upsert.hpp"
#include "mcp_socket/bridge_state.hpp"
#include "mcp_socket/error_mapping.hpp"
#include "mcp_socket/handlers_storyboard_style.hpp"
#include "mcp_socket/notify.hpp"
#include "mcp_socket/query_string.hpp"
#include "mcp_socket/tool_call.hpp"
#include "mcp_wire/records/file_records.hpp"
#include "promptkit/style_bible_store.hpp"
#include "storyboard/asset_categories.hpp"
#include "storyboard/asset_store.hpp"
#include "storyboard/asset_versions.hpp"
#include "storyboard/reference_image_edits.hpp"
#include "storyboard/reference_image_rows.hpp"

namespace tolvane::mcp_socket {
namespace {

using wire::DeleteAssetParams;
using wire::ListAssetsParams;

constexpr std::string_view LIST_USAGE =
    "list_assets needs a project_id, plus an optional asset_id.";
constexpr std::string_view UPSERT_USAGE =
    "upsert_asset needs a JSON body holding a project_id, plus either an asset_id to change or the "
    "asset_type and name for a new asset.";
constexpr std::string_view DELETE_USAGE =
    "delete_asset needs a JSON body holding a project_id and the asset_id to act on.";

// Flattens the ids in asset order, so one query can cover the versions of many assets. Assets with
// versions {v1, v2}, {} and {v3} give v1, v2, v3.
std::vector<std::string> version_ids(const std::vector<storyboard::Asset>& assets) {
    std::vector<std::string> ids;
    for (const auto& asset : assets) {
        for (const auto& version : asset.versions) ids.push_back(version.id);
    }
    return ids;
}

// A bible that cannot be read leaves the listing without one rather than failing it.
std::optional<wire::StyleBible> listed_style_bible(std::string_view project_id) {
    auto bible = promptkit::load_style_bible(project_id);
    // Two layers are tested: the first catches a failed read, the second a project that has no
    // bible stored. Both give the same answer, a listing without a bible.
    if (!bible || !*bible) return std::nullopt;
    return style_bible_entry(**bible);
}

std::expected<std::vector<storyboard::Asset>, BridgeError> select_assets(
    const ListAssetsParams& query) {
    // Here an empty asset_id counts as left out and selects the whole library. A single asset is
    // wrapped in a vector, so the caller treats both cases the same way.
    if (query.asset_id && !query.asset_id->empty()) {
        auto asset = storyboard::get_asset(query.project_id, *query.asset_id);
        if (!asset) return std::unexpected(bridge_error_for_asset(asset.error(), *query.asset_id));
        return std::vector{std::move(*asset)};
    }
    auto assets = storyboard::list_assets(query.project_id);
    if (!assets) return std::unexpected(bridge_error_from_app_error(assets.error()));
    return std::move(*assets);
}

// The key serves both as the subject of the message and as a field name in the data. For
// "version_id" the text starts "version_id is empty." and the data holds version_id as "" beside
// the asset id.
BridgeError empty_target_error(std::string_view key, std::string_view asset_id) {
    return BridgeError::bad_request("invalid_input",
                                    std::string(key) +
                                        " is empty. Pass the id of what to delete, "
                                        "or leave " +
                                        std::string(key) + " out to delete more.")
        .with_data({{"asset_id", std::string(asset_id)}, {std::string(key), ""}});
}

std::optional<BridgeError> delete_reference(const DeleteAssetParams& body,
                                            const storyboard::Asset& asset) {
    // The images of all the asset's versions are searched, because the request need not say which
    // version holds the image. The delete below is given no asset id, so without this search an
    // image of another asset could be removed under this one's name.
    auto images =
        storyboard::list_reference_images_for_versions(body.project_id, version_ids({asset}));
    if (!images) return bridge_error_from_app_error(images.error());
    bool of_this_asset = false;
    for (const auto& image : *images)
        of_this_asset = of_this_asset || image.id == *body.reference_image_id;
    if (!of_this_asset) {
        return BridgeError::not_found("not_found",
                                      "That asset has no reference image with that id in Tolvane "
                                      "Studio. Nothing was deleted.")
            .with_data(
                {{"asset_id", body.asset_id}, {"reference_image_id", *body.reference_image_id}});
    }
    auto deleted = storyboard::delete_reference_image(body.project_id, *body.reference_image_id);
    if (!deleted) return bridge_error_from_app_error(deleted.error());
    return std::nullopt;
}

std::optional<BridgeError> delete_version(const DeleteAssetParams& body,
                                          const storyboard::Asset& asset, const Clock& clock) {
    // The store call receives the version id without the asset id, so membership is checked first
    // against the asset the caller loaded.
    if (auto known = require_asset_version(asset, *body.version_id); !known) return known.error();
    auto deleted = storyboard::delete_asset_version(
        {.project_id = body.project_id, .version_id = *body.version_id}, clock);
    if (!deleted) return bridge_error_for_asset(deleted.error(), body.asset_id);
    return std::nullopt;
}

}  // namespace

ToolOutcome list_assets(const BridgeState& state, const BridgeRequest& request,
                        const AdmittedCall&) {
    auto query = decode_query<ListAssetsParams>(request.query);
    if (!query) return std::unexpected(BridgeError::bad_request("invalid_input", LIST_USAGE));
    TRY(resolve_project(query->project_id));
    const bool with_images = query->include_reference_images.value_or(false);
    std::optional<RunSnapshot> runs;
    // Filled under the same with_images condition that guards the move out of it below; the two
    // conditions have to stay in step, or an empty optional would be dereferenced.
    if (with_images) runs.emplace(state.runs, RunKind::AssetReference, query->project_id);
    auto categories = storyboard::list_categories(query->project_id, *state.clock);
    if (!categories) return std::unexpected(bridge_error_from_app_error(categories.error()));
    const auto assets = TRY(select_assets(*query));
    std::optional<ReferenceImageContext> context;
    if (with_images) {
        context =
            TRY(reference_image_context(query->project_id, version_ids(assets), std::move(*runs)));
    }
    // The cover section is worked out once from the categories and passed to each entry.
    const auto cover_id = cover_section_id(*categories);
    wire::AssetsResult result{.categories = category_entries(*categories),
                              .style_bible = listed_style_bible(query->project_id)};
    for (const auto& asset : assets) {
        // A null context marks a listing that did not ask for reference images.
        result.assets.push_back(
            asset_entry_from_asset(asset, context ? &*context : nullptr, cover_id));
    }
    return success(result);
}

ToolOutcome upsert_asset(const BridgeState& state, const BridgeRequest& request,
                         const AdmittedCall&) {
    auto body = decode_body<wire::UpsertAssetParams>(request);
    if (!body) return std::unexpected(bridge_error_from_json_rejection(body.error(), UPSERT_USAGE));
    auto result = apply_asset_upsert(*body, *state.clock);
    if (!result) return std::unexpected(std::move(result).error());
    notify_data_changed(*state.host, body->project_id, McpDataDomain::Assets);
    return success(*result);
}

ToolOutcome delete_asset(const BridgeState& state, const BridgeRequest& request,
                         const AdmittedCall&) {
    auto body = decode_body<DeleteAssetParams>(request);
    if (!body) return std::unexpected(bridge_error_from_json_rejection(body.error(), DELETE_USAGE));
    TRY(resolve_project(body->project_id));
    // Loaded before any branch, so an unknown asset is refused whichever target the body names,
    // and both delete helpers can check membership without reading it again.
    auto asset = storyboard::get_asset(body->project_id, body->asset_id);
    if (!asset) return std::unexpected(bridge_error_for_asset(asset.error(), body->asset_id));
    // An empty id names nothing; it never widens into deleting the version or the asset.
    if (body->reference_image_id && body->reference_image_id->empty()) {
        return std::unexpected(empty_target_error("reference_image_id", body->asset_id));
    }
    // Both ids are tested before either is used. A body with a good reference_image_id and an
    // empty version_id is still refused, although the version would not have been consulted.
    if (body->version_id && body->version_id->empty()) {
        return std::unexpected(empty_target_error("version_id", body->asset_id));
    }
    std::optional<BridgeError> failed;
    // The narrowest target wins. If both an image and a version are named, only the image is
    // deleted; the whole asset goes only when neither field was sent.
    if (body->reference_image_id)
        failed = delete_reference(*body, *asset);
    else if (body->version_id)
        failed = delete_version(*body, *asset, *state.clock);
    else if (auto deleted = storyboard::delete_asset(body->project_id, body->asset_id); !deleted) {
        failed = bridge_error_for_asset(deleted.error(), body->asset_id);
    }
    if (failed) return std::unexpected(std::move(*failed));
    notify_data_changed(*state.host, body->project_id, McpDataDomain::Assets);
    return success(wire::DeletedResult{.deleted = true});
}

}  // namespace tolvane::mcp_socket
