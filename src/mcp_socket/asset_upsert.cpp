/*
 * Validates an upsert request, translates it into one storyboard::AssetUpsert and answers with the
 * asset as the store returns it. A non-empty asset_id selects the change path, anything else the
 * create path; both end in the same write step and share the translation of edits and version
 * operations. Checks that need no database run before the transaction opens, while those on
 * sections and versions run inside it on the same connection as the write. Each refusal is
 * returned as an error value, and within the two paths it comes before the store's upsert is
 * called.
 */
#include "mcp_socket/asset_upsert.hpp"

#include <optional>
#include <string>
#include <variant>

#include "infra/unicode_space.hpp"
#include "mcp_socket/asset_entry.hpp"
#include "mcp_socket/error_mapping.hpp"
#include "mcp_socket/request_guards.hpp"
#include "storyboard/asset_categories.hpp"
#include "storyboard/asset_store.hpp"
#include "storyboard/asset_upsert.hpp"
#include "storyboard/asset_versions.hpp"
#include "storyboard/storyboard_transaction.hpp"

namespace tolvane::mcp_socket {
namespace {

using Request = wire::UpsertAssetParams;
using storyboard::AssetType;
using storyboard::StoryboardDb;

BridgeError invalid(std::string_view message) {
    return BridgeError::bad_request("invalid_input", message);
}

// Shared by two checks: a name that is given but blank, refused for creates and changes alike, and
// a missing name, refused only for a create.
BridgeError name_required() {
    return invalid("An asset needs a name. Pass a non-empty name and try again.");
}

// A cover has no AssetType of its own: it is an Item with the flag set, and the flag only steers
// the choice of section.
struct NewAssetKind {
    AssetType type = AssetType::Item;
    bool cover = false;
};

// The word is trimmed but matched with its case, so " cover " is accepted and "Cover" is refused.
// A missing word becomes the empty string, matches nothing and ends in the same error as an
// unknown one.
std::expected<NewAssetKind, BridgeError> kind_of(const std::optional<std::string>& word) {
    const std::string given = word.value_or("");
    // The view points into `given`, which therefore has to stay a named local for as long as the
    // comparisons run.
    const std::string_view trimmed = trim_unicode_space(given);
    if (trimmed == "character") return NewAssetKind{AssetType::Character};
    if (trimmed == "location") return NewAssetKind{AssetType::Location};
    if (trimmed == "item") return NewAssetKind{AssetType::Item};
    if (trimmed == "cover" || trimmed == "style") return NewAssetKind{AssetType::Item, true};
    return std::unexpected(invalid(
        "Creating an asset needs an asset_type of \"character\", \"location\", \"item\" or "
        "\"cover\" — \"style\", the Cover Art section's own kind word, is accepted as a synonym "
        "for \"cover\"."));
}

// Unfiled unless a section is named or the asset is a cover.
std::expected<std::optional<std::string>, BridgeError> section_of(StoryboardDb& db,
                                                                  const Request& r,
                                                                  const NewAssetKind& kind) {
    // An empty category_id counts as not given, so a cover sent with "" still goes to the cover
    // section.
    const bool named = r.category_id && !r.category_id->empty();
    if (!named && !kind.cover) return std::nullopt;
    auto categories = storyboard::list_categories(db, r.project_id);
    if (!categories) return std::unexpected(bridge_error_from_app_error(categories.error()));
    const std::optional<std::string> cover_id = cover_section_id(*categories);
    // Only a cover gets here without a named section. If the project has no built-in style
    // section, the result is empty and the cover is created unfiled.
    if (!named) return cover_id;
    bool known = false;
    for (const auto& category : *categories) known = known || category.id == *r.category_id;
    if (!known) {
        return std::unexpected(
            BridgeError::not_found(
                "not_found",
                "No Library section with that id exists in this project. Call list_assets to see "
                "the sections and their ids, or leave category_id out to file the asset under its "
                "type's built-in section.")
                .with_data({{"category_id", *r.category_id}}));
    }
    // Compares two optionals, so a cover with a named section is also refused when the project has
    // no cover section; cover_category_id is then null in the error data. For example, with cover
    // section "s1", naming "s1" passes and naming "s2" is refused.
    if (kind.cover && cover_id != r.category_id) {
        return std::unexpected(
            invalid("A cover lives in this project's built-in Cover Art section. Leave "
                    "category_id out and upsert_asset files it there, or pass that section's own "
                    "category_id from list_assets.")
                .with_data({{"category_id", *r.category_id},
                            {"cover_category_id",
                             cover_id ? nlohmann::json(*cover_id) : nlohmann::json(nullptr)}}));
    }
    return r.category_id;
}

// Presence counts, not content: a description of "" is an edit that passes on an empty text.
// asset_type and category_id are left out because only a create reads them.
bool has_edit(const Request& r) {
    return r.name || r.description || r.visual_reference_prompt || r.shot_prompt || r.tags ||
           r.change_note;
}

// The store's upsert of what the request asks beyond the create: the edit of
// the current version, a snapshot, a version's label and the version made current.
storyboard::AssetUpsert store_upsert(const Request& r) {
    storyboard::AssetUpsert upsert{.project_id = r.project_id};
    if (has_edit(r)) {
        std::optional<std::string> name;
        // apply_asset_upsert only checks that the trimmed name is not empty and leaves the request
        // as it was, so the trimming has to be done again for the stored value.
        if (r.name) name = std::string(trim_unicode_space(*r.name));
        upsert.edit =
            storyboard::CurrentVersionEdit{.name = std::move(name),
                                           .description = r.description,
                                           .visual_reference_prompt = r.visual_reference_prompt,
                                           .shot_prompt = r.shot_prompt,
                                           .tags = r.tags,
                                           .change_note = r.change_note};
    }
    if (r.snapshot)
        upsert.snapshot = storyboard::SnapshotAssetVersionInput{.label = r.snapshot->label};
    if (r.version_label) {
        upsert.label = storyboard::UpdateAssetVersionLabelInput{
            .version_id = r.version_label->version_id, .label = r.version_label->label};
    }
    // An empty id asks for no switch, matching the condition under which change_asset skips its
    // check of this id.
    if (r.set_current_version_id && !r.set_current_version_id->empty()) {
        upsert.current_version_id = r.set_current_version_id;
    }
    return upsert;
}

// The last step of both paths. The asset_id in `upsert` tells them apart: it is set for a change,
// so that store errors can name the asset, and absent for a create.
std::expected<wire::AssetsResult, BridgeError> write_asset(StoryboardDb& db, const Request& r,
                                                           storyboard::AssetUpsert upsert,
                                                           const Clock& clock) {
    // Copied before `upsert` is moved into the store call, because the error paths below still
    // need it.
    const std::optional<std::string> changed = upsert.asset_id;
    auto fail = [&](const AppError& error) {
        return std::unexpected(changed ? bridge_error_for_asset(error, *changed)
                                       : bridge_error_from_app_error(error));
    };
    auto written = storyboard::upsert_asset(db, std::move(upsert), clock);
    if (!written) return fail(written.error());
    if (std::holds_alternative<storyboard::NoCurrentVersion>(*written)) {
        return std::unexpected(
            invalid("That asset has no current version in Tolvane Studio, so there is nothing to "
                    "edit or bind. Ask the user to open the asset in Studio's Library once.")
                .with_data({{"asset_id", changed.value_or("")}}));
    }
    // Read on the transaction's own connection, so that is_cover is judged against the same state
    // as the write.
    const auto cover_id = TRY(cover_category_id(db, r.project_id));
    wire::AssetsResult result;
    // The null context leaves reference images and pending jobs out of this answer.
    result.assets.push_back(
        asset_entry_from_asset(std::get<storyboard::Asset>(*written), nullptr, cover_id));
    return result;
}

std::expected<wire::AssetsResult, BridgeError> change_asset(StoryboardDb& db, const Request& r,
                                                            const std::string& asset_id,
                                                            const Clock& clock) {
    // Loading the asset first turns an unknown asset_id into an error that names it, and supplies
    // the version list for the checks below. An id that belongs to another asset's version is
    // refused by them, since only this asset's versions are searched.
    auto asset = storyboard::query_asset(db, r.project_id, asset_id);
    if (!asset) return std::unexpected(bridge_error_for_asset(asset.error(), asset_id));
    if (r.version_label) TRY(require_asset_version(*asset, r.version_label->version_id));
    if (r.set_current_version_id && !r.set_current_version_id->empty()) {
        TRY(require_asset_version(*asset, *r.set_current_version_id));
    }
    storyboard::AssetUpsert upsert = store_upsert(r);
    upsert.asset_id = asset_id;
    return write_asset(db, r, std::move(upsert), clock);
}

std::expected<wire::AssetsResult, BridgeError> create_asset(StoryboardDb& db, const Request& r,
                                                            const Clock& clock) {
    // Tests presence alone, so even an empty set_current_version_id is refused here, whereas a
    // change ignores it.
    if (r.snapshot || r.version_label || r.set_current_version_id) {
        return std::unexpected(invalid(
            "The snapshot, version_label and set_current_version_id parameters all act on "
            "versions of an asset that already exists. Pass the asset_id of the asset to change, "
            "or drop them to create a new asset."));
    }
    // The kind is checked before the name, so a request lacking both is told about the asset_type
    // first. The section comes last because it depends on the kind and may read the store.
    const NewAssetKind kind = TRY(kind_of(r.asset_type));
    if (!r.name) return std::unexpected(name_required());
    std::optional<std::string> section = TRY(section_of(db, r, kind));
    // The name is present by now, so this also fills in `edit` with the same fields as the create
    // below. The request's change_note travels only there, as the create input is given none.
    storyboard::AssetUpsert upsert = store_upsert(r);
    upsert.create = storyboard::CreateAssetInput{
        .asset_type = kind.type,
        .category_id = std::move(section),
        .name = std::string(trim_unicode_space(*r.name)),
        .description = r.description.value_or(""),
        .visual_reference_prompt = r.visual_reference_prompt.value_or(""),
        .shot_prompt = r.shot_prompt.value_or(""),
        .tags = r.tags.value_or(std::vector<std::string>{})};
    return write_asset(db, r, std::move(upsert), clock);
}

}  // namespace

std::expected<void, BridgeError> require_asset_version(const storyboard::Asset& asset,
                                                       std::string_view version_id) {
    for (const auto& version : asset.versions) {
        if (version.id == version_id) return {};
    }
    return std::unexpected(
        BridgeError::not_found("not_found",
                               "That asset has no version with that id. Call "
                               "list_assets for the asset to see its versions "
                               "and their ids.")
            .with_data({{"asset_id", asset.id}, {"version_id", std::string(version_id)}}));
}

std::expected<wire::AssetsResult, BridgeError> apply_asset_upsert(const Request& request,
                                                                  const Clock& clock) {
    TRY(resolve_project(request.project_id));
    // A missing name passes here because a change may leave the name as it is; create_asset
    // refuses it later. A name of only spaces is refused on both paths before the transaction
    // opens.
    if (request.name && trim_unicode_space(*request.name).empty()) {
        return std::unexpected(name_required());
    }
    // The checks that read the store, the writes and the answer see one state of it.
    return storyboard::in_storyboard_transaction(
        request.project_id, bridge_error_from_app_error,
        [&](StoryboardDb& db) -> std::expected<wire::AssetsResult, BridgeError> {
            // An empty asset_id is treated like a missing one and leads to a create, not to a
            // lookup that fails.
            if (request.asset_id && !request.asset_id->empty()) {
                return change_asset(db, request, *request.asset_id, clock);
            }
            return create_asset(db, request, clock);
        });
}

}  // namespace tolvane::mcp_socket
