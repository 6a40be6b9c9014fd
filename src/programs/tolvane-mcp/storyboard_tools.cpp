/*
 * Registers the storyboard and image generation tools against the bridge. The two list tools build
 * a query string by hand and send a GET, because their optional filters need rules of their own;
 * the others name a parameter record, a result record, an HTTP method and a path, and leave the
 * rest to body_route. The functions share no state beyond the bridge client, which each route
 * holds through its own shared pointer.
 */
#include "programs/tolvane-mcp/body_route.hpp"
#include "programs/tolvane-mcp/query_string.hpp"
#include "programs/tolvane-mcp/records/asset_records.hpp"
#include "programs/tolvane-mcp/records/image_records.hpp"
#include "programs/tolvane-mcp/records/project_records.hpp"
#include "programs/tolvane-mcp/records/shot_records.hpp"
#include "programs/tolvane-mcp/tool_error.hpp"
#include "programs/tolvane-mcp/tool_sets.hpp"

namespace tolvane::mcp {

namespace {

// Shared by the list, upsert and delete tools of a kind, which differ in the HTTP method, so a
// changed path moves all three together.
constexpr std::string_view SHOTS = "/v1/storyboard/shots";
constexpr std::string_view ASSETS = "/v1/storyboard/assets";

// An optional filter sent as "" counts as left out, so it never narrows a query to an empty id.
bool given(const std::optional<std::string>& value) {
    return value && !value->empty();
}

}  // namespace

void add_storyboard_tools(ToolRegistry& registry, std::shared_ptr<UdsClient> client) {
    using namespace records;
    registry.add(tool_route<ListShotsParams, ShotsResult>(
        "list_shots", [client](const ListShotsParams& params) {
            QueryString query(SHOTS);
            query.add("project_id", params.project_id);
            // A shot id wins over a file path; the two never travel together.
            if (given(params.shot_id)) {
                query.add("shot_id", *params.shot_id);
            } else if (given(params.file_path)) {
                query.add("file_path", *params.file_path);
            }
            query.flag("include_generations", params.include_generations.value_or(false));
            return mapped(client->get_json<ShotsResult>(query.target()));
        }));
    registry.add(body_route<UpsertShotParams, ShotsResult>("upsert_shot", client, "POST", SHOTS));
    registry.add(
        body_route<DeleteShotParams, DeletedResult>("delete_shot", client, "DELETE", SHOTS));
    registry.add(tool_route<ListAssetsParams, AssetsResult>(
        "list_assets", [client](const ListAssetsParams& params) {
            QueryString query(ASSETS);
            query.add("project_id", params.project_id);
            // Without a usable asset_id the query covers the project as a whole.
            if (given(params.asset_id)) query.add("asset_id", *params.asset_id);
            query.flag("include_reference_images", params.include_reference_images.value_or(false));
            return mapped(client->get_json<AssetsResult>(query.target()));
        }));
    registry.add(
        body_route<UpsertAssetParams, AssetsResult>("upsert_asset", client, "POST", ASSETS));
    registry.add(
        body_route<DeleteAssetParams, DeletedResult>("delete_asset", client, "DELETE", ASSETS));
    registry.add(body_route<SetStyleBibleParams, StyleBible>("set_style_bible", client, "PATCH",
                                                             "/v1/storyboard/style-bible"));
    // The answer comes back before the image is done; its progress is read through list_shots with
    // include_generations.
    registry.add(body_route<GenerateShotImageParams, GenerateShotImageResult>(
        "generate_shot_image", client, "POST", "/v1/imagegen/shot"));
    // Also returns early: the finished sheet shows up in list_assets with
    // include_reference_images.
    registry.add(body_route<GenerateAssetReferenceParams, GenerateAssetReferenceResult>(
        "generate_asset_reference", client, "POST", "/v1/imagegen/asset-reference"));
}

}  // namespace tolvane::mcp
