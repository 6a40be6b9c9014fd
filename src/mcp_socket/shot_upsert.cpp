/*
 * Checks a request to create or change a storyboard shot and turns it into one call of
 * apply_shot_upsert. upsert_shot_checked first settles the project, the anchor position and any
 * clash between clearing and setting, then opens a transaction. Inside it the asset library is
 * checked, and a given shot_id leads to change_checked, its absence to create_checked. Both finish
 * their own checks before they call apply_shot_upsert, so a refused request gets no writes.
 * Helpers that return an optional error use nullopt for "nothing to object to".
 */
#include "mcp_socket/shot_upsert.hpp"

#include <optional>
#include <span>
#include <vector>

#include "documents/sidecar_paragraphs.hpp"
#include "infra/unicode_space.hpp"
#include "mcp_socket/bridge_path.hpp"
#include "mcp_socket/error_mapping.hpp"
#include "mcp_socket/request_guards.hpp"
#include "mcp_socket/shot_upsert_writes.hpp"
#include "storyboard/asset_store.hpp"
#include "storyboard/reference_image_rows.hpp"
#include "storyboard/shot_generations.hpp"
#include "storyboard/shot_store.hpp"
#include "storyboard/storyboard_transaction.hpp"

namespace tolvane::mcp_socket {
namespace {

using Request = wire::UpsertShotParams;
using storyboard::StoryboardDb;

constexpr std::string_view NO_VERSION_MESSAGE =
    "That asset has no version with that id. Call list_assets for the asset to see its versions "
    "and their ids.";

BridgeError invalid(std::string_view message) {
    return BridgeError::bad_request("invalid_input", message);
}

// An empty string counts as left out here, so a shot_id of "" means a new shot. Code that tests
// the optional itself, such as clear_conflict, still sees "" as present; mind the difference when
// swapping one test for the other.
bool given(const std::optional<std::string>& value) {
    return value && !value->empty();
}

bool any_flag(const wire::ClearShotBindings& clear) {
    return clear.subject || clear.subject_image || clear.location || clear.location_image;
}

// The clear object only when it asks for something; one with no flag set counts as none.
std::optional<wire::ClearShotBindings> clear_of(const Request& request) {
    if (request.clear && any_flag(*request.clear)) return request.clear;
    return std::nullopt;
}

// Gives nullopt when the field is missing or blank. Surrounding space is dropped but case matters:
// " end " becomes "end", while "End" is refused, with the trimmed text in the error's data.
std::expected<std::optional<std::string>, BridgeError> anchor_position_of(const Request& request) {
    if (!request.anchor_position) return std::nullopt;
    const std::string trimmed(trim_unicode_space(*request.anchor_position));
    if (trimmed.empty()) return std::nullopt;
    if (trimmed == "start" || trimmed == "end") return trimmed;
    return std::unexpected(
        invalid("A shot's anchor_position is either \"start\" for the first half of its "
                "paragraph range or \"end\" for the second half. Leave anchor_position out to get "
                "\"start\".")
            .with_data({{"anchor_position", trimmed}}));
}

// Clearing a whole binding clashes with setting either its version or its image, but clearing only
// the image clashes only with setting an image. So subject_image together with a new
// subject_asset_version_id passes, and subject together with that same field does not.
std::optional<BridgeError> clear_conflict(const Request& r, const wire::ClearShotBindings& clear) {
    const bool conflict =
        (clear.subject && (r.subject_asset_version_id || r.subject_reference_image_id)) ||
        (clear.subject_image && r.subject_reference_image_id) ||
        (clear.location && (r.location_asset_version_id || r.location_reference_image_id)) ||
        (clear.location_image && r.location_reference_image_id);
    if (!conflict) return std::nullopt;
    return invalid(
        "One upsert_shot call can either set a binding or clear it, not both. Drop it from "
        "`clear`, or drop the field that sets it.");
}

bool has_version(const storyboard::Asset& asset, std::string_view version_id) {
    for (const auto& version : asset.versions) {
        if (version.id == version_id) return true;
    }
    return false;
}

// A slot names a version without its asset, so the versions of all the assets are searched. Slots
// are tried in the order style, subject, location, and the first unknown one is reported.
std::optional<BridgeError> check_slot_versions(const Request& r,
                                               const std::vector<storyboard::Asset>& assets) {
    // The list holds pointers to the request's optionals: `*slot` is the optional and `**slot` its
    // text.
    for (const auto* slot :
         {&r.style_asset_version_id, &r.subject_asset_version_id, &r.location_asset_version_id}) {
        if (!*slot) continue;
        bool known = false;
        for (const auto& asset : assets) known = known || has_version(asset, **slot);
        if (!known) {
            return BridgeError::not_found("not_found", NO_VERSION_MESSAGE)
                .with_data({{"version_id", **slot}});
        }
    }
    return std::nullopt;
}

// Turns one requested item into the form the writes take, with its version and role filled in.
// `earlier` must hold the items already resolved from the same request, since repeats are found by
// comparing with it.
std::expected<storyboard::WantedShotItem, BridgeError> resolve_item(
    const wire::UpsertShotItem& item, const std::vector<storyboard::Asset>& assets,
    const std::vector<storyboard::WantedShotItem>& earlier) {
    const storyboard::Asset* asset = nullptr;
    for (const auto& candidate : assets) {
        if (candidate.id == item.asset_id) asset = &candidate;
    }
    if (asset == nullptr) {
        return std::unexpected(
            BridgeError::not_found("not_found",
                                   "No asset with that id exists in this Tolvane Studio project. "
                                   "Call list_assets to see the project's assets and their ids.")
                .with_data({{"asset_id", item.asset_id}}));
    }
    // For the assets A, B, A the first two resolve and the third is refused, because A is already
    // in `earlier`.
    for (const auto& resolved : earlier) {
        if (resolved.asset_id == item.asset_id) {
            return std::unexpected(invalid("Each asset can appear at most once in a shot's items. "
                                           "Remove the repeated asset_id and try again.")
                                       .with_data({{"asset_id", item.asset_id}}));
        }
    }
    // A version named in the request must belong to this very asset; one of another asset is
    // refused even though it exists. Without a name, or with an empty one, the asset's current
    // version is taken, and an asset that has none cannot be used this way.
    std::string version_id;
    if (given(item.asset_version_id)) {
        if (!has_version(*asset, *item.asset_version_id)) {
            return std::unexpected(BridgeError::not_found("not_found", NO_VERSION_MESSAGE)
                                       .with_data({{"asset_id", item.asset_id},
                                                   {"version_id", *item.asset_version_id}}));
        }
        version_id = *item.asset_version_id;
    } else if (asset->current_version_id) {
        version_id = *asset->current_version_id;
    } else {
        return std::unexpected(
            invalid("That asset has no current version in Tolvane Studio, so there is nothing to "
                    "edit or bind. Ask the user to open the asset in Studio's Library once.")
                .with_data({{"asset_id", item.asset_id}}));
    }
    // A missing role and one of blanks only both become "item".
    std::string role(trim_unicode_space(item.role.value_or("")));
    if (role.empty()) role = "item";
    if (role != "item" && role != "subject") {
        return std::unexpected(
            invalid("An item's role is either \"item\" for a prop or \"subject\" for an extra "
                    "character in the shot. Leave role out to get \"item\".")
                .with_data({{"asset_id", item.asset_id}, {"role", role}}));
    }
    return storyboard::WantedShotItem{item.asset_id, std::move(version_id), std::move(role)};
}

// The library is read once, and only when a slot or the items need it.
std::expected<std::optional<std::vector<storyboard::WantedShotItem>>, BridgeError> check_library(
    StoryboardDb& db, const Request& r) {
    // A request that touches neither slots nor items, such as a change of title, skips the library
    // read. An empty items list still counts as items here.
    if (!r.style_asset_version_id && !r.subject_asset_version_id && !r.location_asset_version_id &&
        !r.items) {
        return std::nullopt;
    }
    auto assets = storyboard::query_assets(db, r.project_id);
    if (!assets) return std::unexpected(bridge_error_from_app_error(assets.error()));
    if (auto refused = check_slot_versions(r, *assets)) return std::unexpected(std::move(*refused));
    // Absent items give nullopt and an empty list gives an empty vector, and the difference is
    // passed on to apply_shot_upsert. Folding the two into one would lose what the caller asked
    // for.
    if (!r.items) return std::nullopt;
    // The growing vector is itself the `earlier` argument. Each call returns before its result is
    // appended, so resolve_item never sees the vector change under it.
    std::vector<storyboard::WantedShotItem> resolved;
    for (const auto& item : *r.items)
        resolved.push_back(TRY(resolve_item(item, *assets, resolved)));
    return resolved;
}

// Reads *r.shot_id, so it may run only for an existing shot; create_checked turns down a
// chosen_generation_id before it could get here. The rows are those of this one shot, so a
// generation of another shot is reported as not found. An empty id passes unchecked.
std::optional<BridgeError> check_chosen_generation(StoryboardDb& db, const Request& r) {
    if (!given(r.chosen_generation_id)) return std::nullopt;
    auto rows = storyboard::query_shot_generations(db, r.project_id, *r.shot_id);
    if (!rows) return bridge_error_from_app_error(rows.error());
    for (const auto& row : *rows) {
        if (row.id == *r.chosen_generation_id) return std::nullopt;
    }
    return BridgeError::not_found(
               "not_found",
               "That shot has no generated image with that id, so it can't be chosen. Call "
               "list_shots with include_generations and use one of its generation ids.")
        .with_data({{"generation_id", *r.chosen_generation_id}, {"shot_id", *r.shot_id}});
}

// The pin must name an image of the slot's version: the one this request
// binds, else the one the shot has bound.
std::optional<BridgeError> check_pin(StoryboardDb& db, const Request& r,
                                     const std::optional<std::string>& pin,
                                     const std::optional<std::string>& requested_version,
                                     const std::optional<std::string>& stored_version) {
    if (!given(pin)) return std::nullopt;
    // The version in the request wins because it is the one the pin will sit beside: if the shot
    // has v1 bound and the request binds v2, an image of v1 is refused and an image of v2
    // accepted.
    const std::optional<std::string>& version =
        requested_version ? requested_version : stored_version;
    if (!version) {
        return invalid(
            "Pinning a reference image needs the matching slot bound first. Bind the subject or "
            "location asset version (in this call or an earlier one), then pin one of ITS "
            "reference images.");
    }
    // The query takes a list of versions, so the single string is viewed as a span of one, without
    // a copy.
    auto images =
        storyboard::list_reference_images_for_versions(db, r.project_id, std::span(&*version, 1));
    if (!images) return bridge_error_from_app_error(images.error());
    for (const auto& image : *images) {
        if (image.id == *pin) return std::nullopt;
    }
    return BridgeError::not_found(
               "not_found",
               "The bound asset version has no reference image with that id, so it can't be "
               "pinned. Call list_assets with include_reference_images and use one of that "
               "version's image ids.")
        .with_data({{"asset_version_id", *version}, {"reference_image_id", *pin}});
}

// Returns the first refusal in the order chosen generation, subject image, location image. The
// stored versions come from `shot`, so it must be the row as loaded in this transaction.
std::optional<BridgeError> check_shot_pins(StoryboardDb& db, const Request& r,
                                           const storyboard::StoryboardShot& shot) {
    if (auto refused = check_chosen_generation(db, r)) return refused;
    if (auto refused = check_pin(db, r, r.subject_reference_image_id, r.subject_asset_version_id,
                                 shot.subject_asset_version_id)) {
        return refused;
    }
    return check_pin(db, r, r.location_reference_image_id, r.location_asset_version_id,
                     shot.location_asset_version_id);
}

// First refuses the fields that need an existing shot, then asks for the ones a new shot must
// have. It expects `items` to have been through check_library already.
std::expected<wire::ShotsResult, BridgeError> create_checked(
    StoryboardDb& db, const Request& r,
    std::optional<std::vector<storyboard::WantedShotItem>> items,
    std::optional<std::string> anchor_position, const Clock& clock) {
    // Goes through clear_of, so a `clear` object with no flag set does no harm and the shot is
    // created.
    if (clear_of(r)) {
        return std::unexpected(
            invalid("A new shot has nothing bound to it yet, so there is "
                    "nothing to clear. Drop `clear`, or pass the shot_id of an "
                    "existing shot."));
    }
    // Tests for presence and not for content, so an empty string in one of these fields is refused
    // as well.
    if (r.subject_reference_image_id || r.location_reference_image_id || r.chosen_generation_id) {
        return std::unexpected(
            invalid("A shot being created has no generated images or bound "
                    "reference sheets to pin yet. Create it first, then pin "
                    "with a second upsert_shot."));
    }
    if (!given(r.file_path) || !given(r.start_paragraph_id) || !given(r.end_paragraph_id)) {
        return std::unexpected(invalid(
            "Creating a shot needs the file it belongs to and the paragraphs it covers: pass "
            "file_path, start_paragraph_id and end_paragraph_id together. Call read_file with "
            "include_paragraphs: true on the file to get its paragraph ids."));
    }
    // The shot gets the resolved relative path, not the spelling in the request. change_checked
    // later compares a resolved path with the stored one, so storing the raw text could make the
    // shot's own file look like a different one.
    const std::string path = TRY(
        check_shot_anchor(r.project_id, *r.file_path, *r.start_paragraph_id, *r.end_paragraph_id));
    // The request goes along whole, since the create input carries only some of its fields.
    // anchor_position is copied because both the create input and the surrounding change take it.
    return apply_shot_upsert(db, r,
                             {.create =
                                  storyboard::CreateStoryboardShotInput{
                                      .project_id = r.project_id,
                                      .file_path = path,
                                      .start_paragraph_id = *r.start_paragraph_id,
                                      .end_paragraph_id = *r.end_paragraph_id,
                                      .beat_description = r.beat_description,
                                      .framing = r.framing.value_or("none"),
                                      .style_asset_version_id = r.style_asset_version_id,
                                      .subject_asset_version_id = r.subject_asset_version_id,
                                      .anchor_position = anchor_position},
                              .items = std::move(items),
                              .anchor_position = anchor_position},
                             clock);
}

// Loads the stored shot first, because the file, the range and the pins are all judged against it.
// Needs a given shot_id; upsert_shot_checked sees to that.
std::expected<wire::ShotsResult, BridgeError> change_checked(
    StoryboardDb& db, const Request& r,
    std::optional<std::vector<storyboard::WantedShotItem>> items,
    std::optional<std::string> anchor_position, const Clock& clock) {
    auto shot = storyboard::load_shot(db, r.project_id, *r.shot_id);
    if (!shot) return std::unexpected(bridge_error_for_shot(shot.error(), *r.shot_id));
    // Repeating the shot's own file is allowed, in any spelling that resolves to the same relative
    // path; any other file is refused.
    if (given(r.file_path)) {
        const ResolvedPath path = TRY(resolve_bridge_path(r.project_id, *r.file_path));
        if (path.relative != shot->file_path) {
            return std::unexpected(
                invalid("A shot can't be moved to a different file. Delete this "
                        "one and create a shot on the other file instead."));
        }
    }
    // Stays empty when the request names no paragraphs, and then no new range is handed to the
    // writes. One end alone is refused, and "" counts as missing: "p1" with "" is an error, ""
    // with "" is no re-anchoring.
    std::optional<std::pair<std::string, std::string>> range;
    if (given(r.start_paragraph_id) && given(r.end_paragraph_id)) {
        // Checks against the stored path, which is the shot's file whether or not the request
        // names it. Only a failure matters here, so the returned path is dropped.
        TRY(check_shot_anchor(r.project_id, shot->file_path, *r.start_paragraph_id,
                              *r.end_paragraph_id));
        range.emplace(*r.start_paragraph_id, *r.end_paragraph_id);
    } else if (given(r.start_paragraph_id) || given(r.end_paragraph_id)) {
        return std::unexpected(
            invalid("Re-anchoring a shot needs both ends of the range: pass "
                    "start_paragraph_id and end_paragraph_id together."));
    }
    // Must come before apply_shot_upsert, so that a bad pin stops the request while nothing has
    // been written by it.
    if (auto refused = check_shot_pins(db, r, *shot)) return std::unexpected(std::move(*refused));
    return apply_shot_upsert(db, r,
                             {.shot_id = *r.shot_id,
                              .clear = clear_of(r),
                              .range = std::move(range),
                              .items = std::move(items),
                              .anchor_position = std::move(anchor_position)},
                             clock);
}

}  // namespace

// Returns the project-relative path once the file has resolved, is markdown, has a sidecar and
// holds both paragraph ids. Only the presence of the ids is tested, so a range of a single
// paragraph, with the same id at both ends, is accepted.
std::expected<std::string, BridgeError> check_shot_anchor(std::string_view project_id,
                                                          std::string_view file_path,
                                                          std::string_view start_paragraph_id,
                                                          std::string_view end_paragraph_id) {
    const ResolvedPath path = TRY(resolve_bridge_file(project_id, file_path));
    if (!project::tiptap::is_markdown_path(path.relative)) {
        return std::unexpected(invalid(
            "Storyboard shots anchor to paragraphs, which Tolvane Studio only tracks for markdown "
            "files. Pass the path of a file ending in \".md\"."));
    }
    // A missing sidecar gets its own refusal, before any id is looked up; otherwise each id would
    // be reported as not in the file, which would send the caller after the wrong problem.
    const auto sidecar = project::tiptap::load_sidecar_for_file(project_id, path.relative);
    if (!sidecar) {
        return std::unexpected(
            invalid("Tolvane Studio hasn't indexed this file's paragraphs yet, so there is nothing "
                    "for a shot to anchor to. Call read_file with include_paragraphs: true on the "
                    "file first, then create the shot.")
                .with_data({{"file_path", path.relative}}));
    }
    const auto paragraphs = project::tiptap::extract_paragraphs(*sidecar);
    // The start is looked up first, so when both ids are unknown the error names the start.
    for (std::string_view wanted : {start_paragraph_id, end_paragraph_id}) {
        bool found = false;
        for (const auto& paragraph : paragraphs) found = found || paragraph.id == wanted;
        if (!found) {
            return std::unexpected(
                invalid("That paragraph id is not in the file as it stands now. Call read_file "
                        "with include_paragraphs: true on the file for its current paragraph ids, "
                        "then anchor the shot to one of those.")
                    .with_data(
                        {{"file_path", path.relative}, {"paragraph_id", std::string(wanted)}}));
        }
    }
    return path.relative;
}

// The checks up to the transaction look at the request and its project only, so a malformed
// request is turned down without opening one.
std::expected<wire::ShotsResult, BridgeError> upsert_shot_checked(const Request& request,
                                                                  const Clock& clock) {
    // Only a failure matters: the resolved project is dropped, and the steps below go by the id.
    TRY(resolve_project(request.project_id));
    std::optional<std::string> anchor_position = TRY(anchor_position_of(request));
    if (const auto clear = clear_of(request)) {
        if (auto refused = clear_conflict(request, *clear))
            return std::unexpected(std::move(*refused));
    }
    // The checks that read the store, the writes and the answer see one state of it.
    return storyboard::in_storyboard_transaction(
        request.project_id, bridge_error_from_app_error,
        [&](StoryboardDb& db) -> std::expected<wire::ShotsResult, BridgeError> {
            // Runs before the choice between create and change because both need it. A request
            // with an unknown asset and an unknown shot_id is therefore refused for the asset.
            auto items = TRY(check_library(db, request));
            if (given(request.shot_id)) {
                return change_checked(db, request, std::move(items), std::move(anchor_position),
                                      clock);
            }
            return create_checked(db, request, std::move(items), std::move(anchor_position), clock);
        });
}

}  // namespace tolvane::mcp_socket
