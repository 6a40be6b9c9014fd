#pragma once
// The asset library as the asset routes answer it: sections, assets with
// their versions (newest first) and, for a listing that asks for them, each
// version's reference images and its reference run's registry entry.
//
// Never fails unless it says so; any thread.

#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mcp_socket/bridge_error.hpp"
#include "mcp_socket/run_snapshot.hpp"
#include "mcp_wire/records/asset_records.hpp"
#include "storyboard/asset_records.hpp"
#include "storyboard/category_records.hpp"
#include "storyboard/reference_image_records.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::mcp_socket {

// What a listing with reference images adds to each version.
struct ReferenceImageContext {
    // By version id, each in the order the rows came (newest first).
    std::map<std::string, std::vector<wire::ReferenceImage>, std::less<>> images;
    RunSnapshot runs;
};

// The versions' reference images, read after `runs` was taken (see
// run_snapshot.hpp); the image paths are absolute: the project's reference
// folder joined with the stored one.
std::expected<ReferenceImageContext, BridgeError> reference_image_context(
    std::string_view project_id, const std::vector<std::string>& version_ids, RunSnapshot runs);

std::vector<wire::AssetCategory> category_entries(
    const std::vector<storyboard::AssetCategory>& categories);

// The first built-in section whose base kind is "style": where the cover is filed.
std::optional<std::string> cover_section_id(
    const std::vector<storyboard::AssetCategory>& categories);

// Reads the project's sections for cover_section_id, on a connection of its
// own or on the caller's; a failure through bridge_error_from_app_error.
std::expected<std::optional<std::string>, BridgeError> cover_category_id(
    std::string_view project_id);
std::expected<std::optional<std::string>, BridgeError> cover_category_id(
    storyboard::StoryboardDb& db, std::string_view project_id);

wire::Asset asset_entry_from_asset(const storyboard::Asset& asset,
                                   const ReferenceImageContext* context,
                                   const std::optional<std::string>& cover_id);

}  // namespace tolvane::mcp_socket
