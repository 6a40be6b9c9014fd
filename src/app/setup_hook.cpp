/*
 * Carries out set-up by passing one context through the list of steps, in list order, and returns
 * the outcome the steps have filled in. Steps share their results through that context and the
 * host's managed state, so a later step can rely on an earlier one. The first-launch fullscreen
 * decision is also made here, with each reason for not going fullscreen reported as its own
 * outcome.
 */
#include "app/setup_hook.hpp"

#include <filesystem>
#include <system_error>

#include "app/setup_steps.hpp"
#include "infra/ascii.hpp"
#include "infra/environment.hpp"
#include "infra/log.hpp"
#include "infra/managed_state.hpp"
#include "infra/paths.hpp"
#include "infra/runtime.hpp"

namespace tolvane::app {
namespace {

constexpr std::string_view TARGET = "studio_lib";

}  // namespace

bool is_hyprland(const std::optional<std::string>& instance_signature,
                 const std::optional<std::string>& current_desktop) {
    // An empty signature counts as unset and leaves the decision to the desktop list.
    if (instance_signature && !instance_signature->empty()) return true;
    if (!current_desktop) return false;
    std::string_view rest = *current_desktop;
    for (;;) {
        // For "sway:Hyprland" the first pass compares "sway" and removes five characters, and the
        // second compares "Hyprland" and matches. Without a colon, substr up to npos takes all
        // that is left, so the last part is compared before the loop ends.
        const std::size_t colon = rest.find(':');
        if (ascii_equal_ignoring_case(rest.substr(0, colon), "hyprland")) return true;
        if (colon == std::string_view::npos) return false;
        rest.remove_prefix(colon + 1);
    }
}

FullscreenOutcome apply_first_launch_fullscreen(SetupHost& host) {
    // The match is exact: "TRUE" or "yes" does not opt out.
    if (auto opt_out = env_text("TOLVANE_NO_AUTO_FULLSCREEN");
        opt_out && (*opt_out == "1" || *opt_out == "true")) {
        return FullscreenOutcome::OptedOut;
    }
    auto signature = env_text("HYPRLAND_INSTANCE_SIGNATURE");
    auto desktop = env_text("XDG_CURRENT_DESKTOP");
    if (!is_hyprland(signature, desktop)) return FullscreenOutcome::NotHyprland;
    // Without a configuration directory, or when the file cannot be examined, the launch counts as
    // having no saved state. The error_code overload reports such a failure without throwing.
    if (auto config = paths::app_config_dir()) {
        std::error_code error;
        if (std::filesystem::is_regular_file(*config / paths::WINDOW_STATE_FILE_NAME, error)) {
            log::debug(TARGET, "hyprland detected; deferring to saved window state");
            return FullscreenOutcome::DeferredToSavedState;
        }
    }
    if (!host.has_main_window()) {
        log::warn(TARGET, "hyprland detected but no `main` window to fullscreen");
        return FullscreenOutcome::NoMainWindow;
    }
    if (auto done = host.set_main_window_fullscreen(); !done) {
        log::warn(TARGET, "hyprland detected but set_fullscreen failed: {}", done.error());
        return FullscreenOutcome::Failed;
    }
    log::info(TARGET, "hyprland detected; opening fullscreen (first launch)");
    return FullscreenOutcome::Fullscreen;
}

SetupOutcome run_setup_hook(SetupHost& host, TypedCommandRegistry registry) {
    // Managed before the hook runs; absent only where a test runs the hook without one.
    SetupContext context{.host = host,
                         .state = host.state(),
                         .registry = std::move(registry),
                         .runtime = host.state().get<Runtime>()};
    for (const SetupStep& step : setup_steps()) {
        // Skips this step only; later steps still run.
        if (step.runs == StepRuns::WithRuntime && context.runtime == nullptr) continue;
        step.run(context);
    }
    // A member is not moved implicitly on return, so the move is spelled out.
    return std::move(context.outcome);
}

}  // namespace tolvane::app
