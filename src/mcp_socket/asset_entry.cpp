/*
 * Turns stored assets, sections and reference images into the wire records that are sent as
 * answers. Whether an asset is a cover depends on where it is filed: a caller first gets the cover
 * section's id from the project's sections, then passes it in with each asset. Reference images
 * are optional and are collected beforehand for many versions at once, so that building an entry
 * only looks them up in memory. Failures of the store come back as bridge errors; the conversions
 * themselves have no failure path.
 */
#include "mcp_socket/asset_entry.hpp"

#include <utility>

#include "mcp_socket/error_mapping.hpp"
#include "storyboard/asset_categories.hpp"
#include "storyboard/media_files.hpp"
#include "storyboard/reference_image_rows.hpp"

namespace tolvane::mcp_socket {
namespace {

// Leaves reference_images and pending_job unset; asset_entry_from_asset fills them in when it has
// a context.
wire::AssetVersion version_entry(const storyboard::AssetVersion& version, bool is_current) {
    return wire::AssetVersion{
        .version_id = version.id,
        .version_number = version.version_number,
        .name = version.name,
        .description = version.description,
        .visual_reference_prompt = version.visual_reference_prompt,
        .shot_prompt = version.shot_prompt,
        .tags = version.tags,
        .change_note = version.change_note,
        .label = version.label,
        .created_at = version.created_at,
        .is_current = is_current,
    };
}

}  // namespace

std::expected<ReferenceImageContext, BridgeError> reference_image_context(
    std::string_view project_id, const std::vector<std::string>& version_ids, RunSnapshot runs) {
    ReferenceImageContext context{.images = {}, .runs = std::move(runs)};
    auto rows = storyboard::list_reference_images_for_versions(project_id, version_ids);
    if (!rows) return std::unexpected(bridge_error_from_app_error(rows.error()));
    for (auto& row : *rows) {
        std::optional<std::string> image_path;
        // An absolute stored path replaces the folder, as path joining does.
        if (row.image_path) {
            image_path = (storyboard::reference_images_dir(project_id) / *row.image_path).string();
        }
        // Rows are grouped by version id, and a version without rows gets no key at all, so
        // readers must use find and treat a miss as no images. The row's strings are moved out,
        // which is why the loop takes rows by non-const reference.
        context.images[row.asset_version_id].push_back(wire::ReferenceImage{
            .reference_image_id = std::move(row.id),
            .status = std::move(row.status),
            .image_path = std::move(image_path),
            .starred = row.starred,
            .label = std::move(row.label),
            .error_message = std::move(row.error_message),
        });
    }
    return context;
}

std::vector<wire::AssetCategory> category_entries(
    const std::vector<storyboard::AssetCategory>& categories) {
    std::vector<wire::AssetCategory> entries;
    entries.reserve(categories.size());
    for (const auto& category : categories) {
        // These fields are set by position, so their order must follow the declaration of
        // wire::AssetCategory; two neighbours of the same type could be swapped without a compile
        // error.
        entries.push_back({category.id, category.label, category.base_kind, category.is_builtin,
                           category.sort_order, category.asset_count});
    }
    return entries;
}

std::optional<std::string> cover_section_id(
    const std::vector<storyboard::AssetCategory>& categories) {
    for (const auto& category : categories) {
        if (category.is_builtin && category.base_kind == "style") return category.id;
    }
    return std::nullopt;
}

std::expected<std::optional<std::string>, BridgeError> cover_category_id(
    std::string_view project_id) {
    auto db = storyboard::open_storyboard_db(project_id);
    if (!db) return std::unexpected(bridge_error_from_app_error(db.error()));
    return cover_category_id(*db, project_id);
}

// A caller inside a transaction needs this overload, so that the sections are read on the
// connection that holds its writes.
std::expected<std::optional<std::string>, BridgeError> cover_category_id(
    storyboard::StoryboardDb& db, std::string_view project_id) {
    auto categories = storyboard::list_categories(db, project_id);
    if (!categories) return std::unexpected(bridge_error_from_app_error(categories.error()));
    return cover_section_id(*categories);
}

wire::Asset asset_entry_from_asset(const storyboard::Asset& asset,
                                   const ReferenceImageContext* context,
                                   const std::optional<std::string>& cover_id) {
    // Both ids must be present before they are compared: with plain optional equality, an unfiled
    // asset in a project without a cover section would count as a cover, since two empty optionals
    // are equal.
    wire::Asset entry{
        .asset_id = asset.id,
        .asset_type = std::string(storyboard::asset_type_text(asset.asset_type)),
        .category_id = asset.category_id,
        .is_cover = asset.category_id && cover_id && *asset.category_id == *cover_id,
        .current_version_id = asset.current_version_id,
        .created_at = asset.created_at,
        .updated_at = asset.updated_at,
    };
    for (const auto& version : asset.versions) {
        wire::AssetVersion version_out =
            version_entry(version, asset.current_version_id == version.id);
        // Without a context both fields keep their defaults; with one, a version that has no
        // images is given an explicit empty list. The images are copied because the context is
        // const and may serve further assets.
        if (context != nullptr) {
            const auto images = context->images.find(version.id);
            version_out.reference_images = images == context->images.end()
                                               ? std::vector<wire::ReferenceImage>{}
                                               : images->second;
            version_out.pending_job = context->runs.pending_job(version.id);
        }
        entry.versions.push_back(std::move(version_out));
    }
    return entry;
}

}  // namespace tolvane::mcp_socket
