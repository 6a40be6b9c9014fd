#include "mcp_socket/handlers_imagegen.hpp"

#include <memory>

#include "infra/unicode_space.hpp"
#include "mcp_socket/bridge_state.hpp"
#include "mcp_socket/error_mapping.hpp"
#include "mcp_socket/image_runs.hpp"
#include "mcp_socket/tool_call.hpp"
#include "project/project_db.hpp"
#include "promptkit/style_bible_store.hpp"
#include "servers/shared/wire/image_records.hpp"
#include "storyboard/shot_store.hpp"

namespace tolvane::mcp_socket {
namespace {

using storyboard::ComfyQuality;
using wire::GenerateShotImageParams;

constexpr std::string_view SHOT_USAGE =
    "generate_shot_image needs a JSON body holding a project_id, a shot_id, and the prompt to "
    "render.";
constexpr std::uint32_t MIN_SIDE = 64;
constexpr std::uint32_t MAX_SIDE = 4096;

BridgeError invalid(std::string_view message) {
    return BridgeError::bad_request("invalid_input", message);
}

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

std::expected<std::optional<ComfyQuality>, BridgeError> parse_quality(
    const std::optional<std::string>& quality) {
    if (!quality) return std::nullopt;
    std::string word(trim_unicode_space(*quality));
    for (char& c : word) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    if (word == "draft") return ComfyQuality::Draft;
    if (word == "final") return ComfyQuality::Final;
    return std::unexpected(
        invalid("quality must be \"draft\" or \"final\" when given. Leave it out "
                "to use the workflow's own baked-in settings."));
}

std::expected<std::string, BridgeError> shot_prompt_for_request(
    const GenerateShotImageParams& body) {
    if (!body.from_style_bible.value_or(false)) return body.prompt;
    auto db = project::open_project_db(body.project_id);
    if (!db) return std::unexpected(bridge_error_from_app_error(db.error()));
    auto bible = promptkit::load_style_bible(*db, body.project_id);
    if (!bible) return std::unexpected(bridge_error_from_app_error(bible.error()));
    if (!*bible) {
        return std::unexpected(BridgeError::bad_request(
            "style_bible_missing",
            "This project has no style bible yet, so there is nothing to render from. Call "
            "set_style_bible with at least a medium, then try again."));
    }
    return style_bible_prompt(**bible, body.prompt);
}

BridgeError in_progress_error(std::string_view key, std::string_view id) {
    return BridgeError::conflict("generation_in_progress",
                                 "An image is already being generated for this target. Poll the "
                                 "matching list tool until it finishes, then try again.")
        .with_data({{std::string(key), std::string(id)}});
}

BridgeError unconfigured_error() {
    return BridgeError::with_status(503, "imagegen_unconfigured", IMAGEGEN_UNCONFIGURED_MESSAGE);
}

ToolOutcome shot_work(const BridgeState& state, const BridgeRequest& request) {
    auto body = decode_body<GenerateShotImageParams>(request);
    if (!body) return std::unexpected(bridge_error_from_json_rejection(body.error(), SHOT_USAGE));
    TRY(resolve_project(body->project_id));
    if (auto shot = storyboard::load_shot(body->project_id, body->shot_id); !shot) {
        return std::unexpected(bridge_error_for_shot(shot.error(), body->shot_id));
    }
    if (trim_unicode_space(body->prompt).empty()) {
        return std::unexpected(
            invalid("generate_shot_image needs a non-empty prompt. Write one from the shot's beat "
                    "and bound assets, or read the shot's prompt_text with list_shots first."));
    }
    if (auto refused = check_size(body->width, body->height)) return std::unexpected(*refused);
    const std::optional<ComfyQuality> quality = TRY(parse_quality(body->quality));
    std::string prompt = TRY(shot_prompt_for_request(*body));
    if (!state.shot_image_starter) return std::unexpected(unconfigured_error());

    auto slot = state.runs.try_start(RunKind::ShotImage, run_key(body->project_id, body->shot_id));
    if (std::holds_alternative<std::chrono::nanoseconds>(slot)) {
        return std::unexpected(in_progress_error("shot_id", body->shot_id));
    }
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
    spawn_image_run(*state.image_runs, {.guard = std::move(std::get<RunGuard>(slot)),
                                        .task = std::move(task),
                                        .host = state.host,
                                        .project_id = body->project_id,
                                        .domain = McpDataDomain::Shots,
                                        .adopting_shot_id = body->shot_id});
    return success(wire::GenerateShotImageResult{.generation_id = new_row->await(*state.clock),
                                                 .shot_id = body->shot_id,
                                                 .status = "generating",
                                                 .prompt = std::move(prompt)});
}

}  // namespace

BridgeResponse generate_shot_image(const BridgeState& state, const BridgeRequest& request) {
    return serve_tool_call(state, request, McpTool::GenerateShotImage,
                           [&](const AdmittedCall&) { return shot_work(state, request); });
}

}  // namespace tolvane::mcp_socket
