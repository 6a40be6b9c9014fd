/*
 * Registers the storyboard and image-generation tools, each as a thin handler that turns typed
 * parameters into one HTTP-style request and passes the reply through `mapped`. The two list tools
 * build a query string for a GET; the others send their parameter record as the JSON body. The
 * rules on the records therefore shape what goes over the wire, and the handlers keep no state
 * besides the shared client.
 */
#include "servers/tolvane-mcp/query_string.hpp"
#include "servers/tolvane-mcp/records/asset_records.hpp"
#include "servers/tolvane-mcp/records/image_records.hpp"
#include "servers/tolvane-mcp/records/project_records.hpp"
#include "servers/tolvane-mcp/records/shot_records.hpp"
#include "servers/tolvane-mcp/tool_error.hpp"
#include "servers/tolvane-mcp/tool_sets.hpp"

namespace tolvane::mcp {

namespace {

// Shared by the list, upsert and delete handlers, which differ in method and not in path.
constexpr std::string_view SHOTS = "/v1/storyboard/shots";
constexpr std::string_view ASSETS = "/v1/storyboard/assets";

// Treats an empty string like a missing one, so an agent that fills an unused filter with "" does
// not narrow the list to an empty id.
bool given(const std::optional<std::string>& value) {
    return value && !value->empty();
}

}  // namespace

// Each handler captures its own copy of the shared_ptr, so the client lives as long as any
// registered handler does. Capturing by reference would dangle, because `client` is a parameter
// that ends with this call.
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
            // An unset flag counts as false, so folding in the generations has to be asked for.
            query.flag("include_generations", params.include_generations.value_or(false));
            return mapped(client->get_json<ShotsResult>(query.target()));
        }));
    registry.add(tool_route<UpsertShotParams, ShotsResult>(
        "upsert_shot", [client](const UpsertShotParams& params) {
            // Sent whole and unfiltered: `given` must not be applied here, since an empty string
            // in an upsert is a request to clear that text.
            return mapped(client->send_json<ShotsResult>("POST", SHOTS, params));
        }));
    registry.add(tool_route<DeleteShotParams, DeletedResult>(
        "delete_shot", [client](const DeleteShotParams& params) {
            return mapped(client->send_json<DeletedResult>("DELETE", SHOTS, params));
        }));
    registry.add(tool_route<ListAssetsParams, AssetsResult>(
        "list_assets", [client](const ListAssetsParams& params) {
            QueryString query(ASSETS);
            query.add("project_id", params.project_id);
            // Without an id the request covers the project's assets instead of one.
            if (given(params.asset_id)) query.add("asset_id", *params.asset_id);
            query.flag("include_reference_images", params.include_reference_images.value_or(false));
            return mapped(client->get_json<AssetsResult>(query.target()));
        }));
    registry.add(tool_route<UpsertAssetParams, AssetsResult>(
        "upsert_asset", [client](const UpsertAssetParams& params) {
            return mapped(client->send_json<AssetsResult>("POST", ASSETS, params));
        }));
    registry.add(tool_route<DeleteAssetParams, DeletedResult>(
        "delete_asset", [client](const DeleteAssetParams& params) {
            return mapped(client->send_json<DeletedResult>("DELETE", ASSETS, params));
        }));
    // Replies with the style bible itself, not a list wrapped in a result record.
    registry.add(tool_route<SetStyleBibleParams, StyleBible>(
        "set_style_bible", [client](const SetStyleBibleParams& params) {
            return mapped(
                client->send_json<StyleBible>("PATCH", "/v1/storyboard/style-bible", params));
        }));
    // Progress is followed through list_shots with `include_generations`, which reports the images
    // and any pending run.
    registry.add(tool_route<GenerateShotImageParams, GenerateShotImageResult>(
        "generate_shot_image", [client](const GenerateShotImageParams& params) {
            return mapped(
                client->send_json<GenerateShotImageResult>("POST", "/v1/imagegen/shot", params));
        }));
    registry.add(tool_route<GenerateAssetReferenceParams, GenerateAssetReferenceResult>(
        "generate_asset_reference", [client](const GenerateAssetReferenceParams& params) {
            return mapped(client->send_json<GenerateAssetReferenceResult>(
                "POST", "/v1/imagegen/asset-reference", params));
        }));
}

}  // namespace tolvane::mcp
