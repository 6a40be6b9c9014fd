/*
 * Loads the settings once, asks one of two selectors for a ComfyUI workflow, then refuses or
 * returns the choice. The same settings snapshot drives the selection and supplies the sampler
 * override, so both follow one state. An empty workflow in a successful choice sends a freeform
 * render to the cloud.
 */
#include "imagegen/render_route.hpp"

#include "comfy_client/settings_store.hpp"

namespace tolvane::imagegen {

namespace {

constexpr const char* COMPILED_NEEDS_COMFY =
    "Compiled shots render on your ComfyUI — switch the backend to ComfyUI, or turn this shot "
    "back to Freeform.";

std::optional<comfy::ComfyWorkflowOverride> override_of(const comfy::ComfySettings& settings,
                                                        const std::string& workflow_id) {
    const auto found = settings.workflow_overrides.find(workflow_id);
    if (found == settings.workflow_overrides.end()) return std::nullopt;
    return found->second;
}

}  // namespace

RunResult<RenderRouteChoice> choose_render_route(const std::filesystem::path& app_dir,
                                                 const RouteRequest& request) {
    const comfy::ComfySettings settings = comfy::load_settings(app_dir);
    auto selected = request.compiled ? comfy::select_compiled_workflow(
                                           app_dir, settings, request.roles, *request.compiled)
                                     : comfy::select_workflow(app_dir, settings, request.roles);
    if (!selected)
        return std::unexpected(
            RunFailure::without_route(AppError::invalid_input(std::move(selected).error())));
    // A selector can succeed with no workflow, which is an answer for a freeform render but a
    // refusal for a compiled one.
    if (request.compiled && !*selected)
        return std::unexpected(
            RunFailure::without_route(AppError::invalid_input(COMPILED_NEEDS_COMFY)));

    RenderRouteChoice choice{.workflow = std::move(*selected)};
    // Without a workflow there is no profile or override to read, so sampling keeps its default
    // value.
    if (choice.workflow) {
        const comfy::ComfyWorkflowInfo& workflow = choice.workflow->workflow;
        choice.sampling =
            resolve_tier_sampling(request.sampling, workflow.profile,
                                  override_of(settings, workflow.id), workflow.bindings.has_turbo);
    }
    return choice;
}

}  // namespace tolvane::imagegen
