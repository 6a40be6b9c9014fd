/*
 * Turns a request for a still or a reference image into a background run and answers with the row
 * it is filling. Both handlers take the same path: decode, resolve the project and target, settle
 * the effective prompt and size, then claim the target's run entry, build the task and hand both
 * to the image lane. The claim comes after the checks that can refuse a request, so a refusal
 * never has an entry to give back. From then on the run owns the guard, and the handler shares
 * only a NewRowId with it, through which the inserted row's id comes back.
 */
#include "mcp_socket/handlers_imagegen.hpp"

#include <array>
#include <memory>
#include <tuple>

#include "infra/ascii.hpp"
#include "infra/unicode_space.hpp"
#include "mcp_socket/asset_entry.hpp"
#include "mcp_socket/bridge_state.hpp"
#include "mcp_socket/error_mapping.hpp"
#include "mcp_socket/image_runs.hpp"
#include "mcp_socket/tool_call.hpp"
#include "mcp_wire/records/image_records.hpp"
#include "promptkit/style_bible_store.hpp"
#include "storyboard/asset_store.hpp"
#include "storyboard/shot_store.hpp"

namespace tolvane::mcp_socket {
namespace {

using storyboard::ComfyQuality;
using wire::GenerateAssetReferenceParams;
using wire::GenerateShotImageParams;

constexpr std::string_view SHOT_USAGE =
    "generate_shot_image needs a JSON body holding a project_id, a shot_id, and the prompt to "
    "render.";
constexpr std::string_view ASSET_USAGE =
    "generate_asset_reference needs a JSON body holding a project_id and the asset_version_id to "
    "generate a reference image for.";
// Both bounds are inclusive: 64 and 4096 pass, 63 and 4097 are refused. The message in check_size
// spells the numbers out as text, so it has to change together with these.
constexpr std::uint32_t MIN_SIDE = 64;
constexpr std::uint32_t MAX_SIDE = 4096;

BridgeError invalid(std::string_view message) {
    return BridgeError::bad_request("invalid_input", message);
}

// Returns nullopt when the size is acceptable, and a side that was left out is not checked. Width
// is looked at first and the first bad side ends the loop: width 10 with height 5000 is refused
// with only width in the data.
std::optional<BridgeError> check_size(std::optional<std::uint32_t> width,
                                      std::optional<std::uint32_t> height) {
    for (const auto& [name, side] : {std::pair{"width", width}, std::pair{"height", height}}) {
        if (side && (*side < MIN_SIDE || *side > MAX_SIDE)) {
            return invalid(
                       "width and height must each be between 64 and 4096 pixels when given. "
                       "Leave them out to use the render's own size.")
                .with_data({{name, *side}});
        }
    }
    return std::nullopt;
}

// Two layers of result: an error for an unknown word, and an empty optional when no quality was
// given. Case and surrounding white space do not matter, so " Final " gives Final, but an empty
// string is refused because it matches neither word.
std::expected<std::optional<ComfyQuality>, BridgeError> parse_quality(
    const std::optional<std::string>& quality) {
    if (!quality) return std::nullopt;
    const std::string word = ascii_lower(trim_unicode_space(*quality));
    if (word == "draft") return ComfyQuality::Draft;
    if (word == "final") return ComfyQuality::Final;
    return std::unexpected(
        invalid("quality must be \"draft\" or \"final\" when given. Leave it out "
                "to use the workflow's own baked-in settings."));
}

// A failed load is the error, while a project without a bible is a successful empty optional.
// Callers have to test both, and they turn the empty one into style_bible_missing.
std::expected<std::optional<promptkit::StyleBible>, BridgeError> read_style_bible(
    std::string_view project_id) {
    auto bible = promptkit::load_style_bible(project_id);
    if (!bible) return std::unexpected(bridge_error_from_app_error(bible.error()));
    return std::move(*bible);
}

BridgeError style_bible_missing() {
    return BridgeError::bad_request(
        "style_bible_missing",
        "This project has no style bible yet, so there is nothing to render from. Call "
        "set_style_bible with at least a medium, then try again.");
}

// Without from_style_bible the prompt goes on exactly as sent, untrimmed, and the bible is not
// read at all, so a project without one can still render.
std::expected<std::string, BridgeError> shot_prompt_for_request(
    const GenerateShotImageParams& body) {
    if (!body.from_style_bible.value_or(false)) return body.prompt;
    const auto bible = TRY(read_style_bible(body.project_id));
    if (!bible) return std::unexpected(style_bible_missing());
    return style_bible_prompt(*bible, body.prompt);
}

// The key is the name of the JSON field under which the busy target's id is returned, so each
// handler passes the field name its own request used.
BridgeError in_progress_error(std::string_view key, std::string_view id) {
    return BridgeError::conflict("generation_in_progress",
                                 "An image is already being generated for this target. Poll the "
                                 "matching list tool until it finishes, then try again.")
        .with_data({{std::string(key), std::string(id)}});
}

BridgeError unconfigured_error() {
    return BridgeError::with_status(503, "imagegen_unconfigured", IMAGEGEN_UNCONFIGURED_MESSAGE);
}

struct FoundVersion {
    storyboard::Asset asset;
    storyboard::AssetVersion version;
};

// Versions are searched through the assets of this one project, so an id that belongs to another
// project ends as not_found.
std::expected<FoundVersion, BridgeError> find_asset_version(std::string_view project_id,
                                                            std::string_view version_id) {
    auto assets = storyboard::list_assets(project_id);
    if (!assets) return std::unexpected(bridge_error_from_app_error(assets.error()));
    for (auto& asset : *assets) {
        for (auto& version : asset.versions) {
            // The asset is copied before the version is moved out of it: braces evaluate left to
            // right. In the other order the copied asset would hold a moved-from version.
            if (version.id == version_id) return FoundVersion{asset, std::move(version)};
        }
    }
    return std::unexpected(
        BridgeError::not_found("not_found",
                               "No asset version with that id exists in this project. Call "
                               "list_assets and use one of its version ids.")
            .with_data({{"asset_version_id", std::string(version_id)}}));
}

// Keeps apart the text that is checked and reported (prompt) and the text that is handed to the
// render (override_text). The latter stays empty when the version's own prompt is to be used.
struct ReferencePrompt {
    std::string prompt;
    // What the render receives in place of the version's own prompt.
    std::optional<std::string> override_text;
    std::optional<std::uint32_t> width;
    std::optional<std::uint32_t> height;
};

// Width then height for each aspect. These values pass through check_size like a caller's own, so
// an entry outside 64..4096 would make covers of that aspect fail.
constexpr std::array<std::pair<promptkit::Aspect, std::pair<std::uint32_t, std::uint32_t>>, 6>
    COVER_SIZES = {{
        {promptkit::Aspect::Cinema, {1536, 640}},
        {promptkit::Aspect::Screen, {1536, 864}},
        {promptkit::Aspect::Landscape, {1536, 1024}},
        {promptkit::Aspect::Poster, {1024, 1536}},
        {promptkit::Aspect::Plate, {1024, 1280}},
        {promptkit::Aspect::Square, {1024, 1024}},
    }};

std::expected<ReferencePrompt, BridgeError> asset_reference_prompt(
    const GenerateAssetReferenceParams& body, const FoundVersion& found) {
    if (!body.from_style_bible.value_or(false)) {
        // Here a given override wins even when it is blank: an override of "  " trims to an empty
        // prompt, which the handler refuses instead of falling back to the version's prompt.
        const std::string& text =
            body.prompt_override ? *body.prompt_override : found.version.visual_reference_prompt;
        return ReferencePrompt{std::string(trim_unicode_space(text)), body.prompt_override,
                               body.width, body.height};
    }
    const auto bible = TRY(read_style_bible(body.project_id));
    // The cover category is looked up before the missing bible is reported, so a failure of this
    // lookup is the error the agent sees when both apply.
    const auto cover_id = TRY(cover_category_id(body.project_id));
    if (!bible) return std::unexpected(style_bible_missing());
    // With a style bible a blank override counts as none, unlike in the branch above, and the text
    // falls back to the version's own fields.
    const std::string override_text(trim_unicode_space(body.prompt_override.value_or("")));
    ReferencePrompt made{.width = body.width, .height = body.height};
    // Both ids must be present before they are compared; an asset without a category, or a project
    // without a cover category, takes the ordinary path.
    if (found.asset.category_id && cover_id && *found.asset.category_id == *cover_id) {
        std::string subject = override_text;
        // The subject is the first text that is not blank: override, then description, then name.
        // The version's visual_reference_prompt is not used for a cover.
        if (subject.empty()) subject = trim_unicode_space(found.version.description);
        if (subject.empty()) subject = trim_unicode_space(found.version.name);
        made.prompt = cover_art_prompt(*bible, subject);
        // The aspect's size applies only if neither side was given. A Poster cover then gets 1024
        // by 1536, while a request with just width 800 keeps 800 and leaves the height unset.
        if (!body.width && !body.height) {
            for (const auto& [aspect, size] : COVER_SIZES) {
                if (aspect == bible->aspect) std::tie(made.width, made.height) = size;
            }
        }
    } else {
        made.prompt = style_bible_prompt(
            *bible, override_text.empty() ? found.version.visual_reference_prompt : override_text);
    }
    // The composed text exists only here, so it has to travel as the override even if the caller
    // sent none; otherwise the render would not receive the bible's part.
    made.override_text = made.prompt;
    return made;
}

}  // namespace

ToolOutcome generate_shot_image(const BridgeState& state, const BridgeRequest& request,
                                const AdmittedCall&) {
    auto body = decode_body<GenerateShotImageParams>(request);
    if (!body) return std::unexpected(bridge_error_from_json_rejection(body.error(), SHOT_USAGE));
    TRY(resolve_project(body->project_id));
    if (auto shot = storyboard::load_shot(body->project_id, body->shot_id); !shot) {
        return std::unexpected(bridge_error_for_shot(shot.error(), body->shot_id));
    }
    // The caller's own prompt is tested before any bible is added, so a blank one is refused with
    // from_style_bible too.
    if (trim_unicode_space(body->prompt).empty()) {
        return std::unexpected(
            invalid("generate_shot_image needs a non-empty prompt. Write one from the shot's beat "
                    "and bound assets, or read the shot's prompt_text with list_shots first."));
    }
    if (auto refused = check_size(body->width, body->height)) return std::unexpected(*refused);
    const std::optional<ComfyQuality> quality = TRY(parse_quality(body->quality));
    std::string prompt = TRY(shot_prompt_for_request(*body));
    // An empty starter means image generation is not set up. This is tested before the claim, and
    // before the starter is called.
    if (!state.shot_image_starter) return std::unexpected(unconfigured_error());

    // The key joins project and shot, so a second request for the same shot is refused while other
    // shots can still be accepted.
    auto slot = state.runs.try_start(RunKind::ShotImage, run_key(body->project_id, body->shot_id));
    if (std::holds_alternative<std::chrono::nanoseconds>(slot)) {
        return std::unexpected(in_progress_error("shot_id", body->shot_id));
    }
    // Shared ownership is needed because the wait below can end before the render inserts its row;
    // the callback's copy keeps the object alive after this handler has returned.
    auto new_row = std::make_shared<NewRowId>();
    imagegen::BridgeTask task =
        state.shot_image_starter({.project_id = body->project_id,
                                  .shot_id = body->shot_id,
                                  .prompt = prompt,
                                  .seed = body->seed,
                                  .width = body->width,
                                  .height = body->height,
                                  .quality = quality,
                                  .use_subject_reference = body->use_subject_reference},
                                 [new_row](const std::string& id) { new_row->set(id); });
    // The guard moves into the run, so the entry stays claimed until the run is over and not just
    // until this answer is sent.
    spawn_image_run(*state.image_runs, {.guard = std::move(std::get<RunGuard>(slot)),
                                        .task = std::move(task),
                                        .host = state.host,
                                        .project_id = body->project_id,
                                        .domain = McpDataDomain::Shots,
                                        .adopting_shot_id = body->shot_id});
    // The wait starts after the run is queued, since nothing could set the id before that. The
    // prompt returned is the effective one, with the bible's text if it was asked for.
    return success(wire::GenerateShotImageResult{.generation_id = new_row->await(*state.clock),
                                                 .shot_id = body->shot_id,
                                                 .status = "generating",
                                                 .prompt = std::move(prompt)});
}

ToolOutcome generate_asset_reference(const BridgeState& state, const BridgeRequest& request,
                                     const AdmittedCall&) {
    auto body = decode_body<GenerateAssetReferenceParams>(request);
    if (!body) return std::unexpected(bridge_error_from_json_rejection(body.error(), ASSET_USAGE));
    TRY(resolve_project(body->project_id));
    const FoundVersion found = TRY(find_asset_version(body->project_id, body->asset_version_id));
    // The prompt is built before it is checked, because its text and size may come from the
    // version or the bible and not from the request.
    ReferencePrompt prompt = TRY(asset_reference_prompt(*body, found));
    if (prompt.prompt.empty()) {
        return std::unexpected(
            invalid("generate_asset_reference needs a non-empty prompt. Set the version's "
                    "visual_reference_prompt with upsert_asset, or pass a prompt_override."));
    }
    // Checks the settled size, not the request's, so a size filled in from the cover table is
    // covered as well.
    if (auto refused = check_size(prompt.width, prompt.height)) return std::unexpected(*refused);
    if (!state.asset_reference_starter) return std::unexpected(unconfigured_error());

    auto slot = state.runs.try_start(RunKind::AssetReference,
                                     run_key(body->project_id, body->asset_version_id));
    // The variant holds a duration when a run already has this version; otherwise it holds the
    // guard that is moved out below.
    if (std::holds_alternative<std::chrono::nanoseconds>(slot)) {
        return std::unexpected(in_progress_error("asset_version_id", body->asset_version_id));
    }
    auto new_row = std::make_shared<NewRowId>();
    imagegen::BridgeTask task =
        state.asset_reference_starter({.project_id = body->project_id,
                                       .asset_version_id = body->asset_version_id,
                                       .prompt_override = prompt.override_text,
                                       .seed = body->seed,
                                       .width = prompt.width,
                                       .height = prompt.height},
                                      [new_row](const std::string& id) { new_row->set(id); });
    spawn_image_run(*state.image_runs, {.guard = std::move(std::get<RunGuard>(slot)),
                                        .task = std::move(task),
                                        .host = state.host,
                                        .project_id = body->project_id,
                                        .domain = McpDataDomain::Assets});
    // The prompt can be moved here because the starter was given override_text, a separate string.
    return success(
        wire::GenerateAssetReferenceResult{.reference_image_id = new_row->await(*state.clock),
                                           .asset_version_id = body->asset_version_id,
                                           .status = "generating",
                                           .prompt = std::move(prompt.prompt)});
}

}  // namespace tolvane::mcp_socket
