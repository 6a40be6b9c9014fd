/*
 * Answers the window-state commands by name, passing the work to the WindowStateTracker attached
 * to the window concerned. Saving acts on the calling window, restoring on the window the
 * arguments name. Each step, from decoding the arguments to checking the flags and finding the
 * tracker, ends the command with a text on failure, so the tracker is reached only with valid
 * flags.
 */
#include "shell/window_state_facility.hpp"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "infra/app_error.hpp"
#include "infra/paths.hpp"
#include "shell/application.hpp"
#include "shell/facility_args.hpp"
#include "shell/window.hpp"
#include "shell/window_state_tracker.hpp"

namespace tolvane::shell {
namespace {

// Success carries no value, so the outcome is the JSON text for null. An error is reduced to its
// display text.
CommandOutcome done(Result<void> result) {
    if (!result) return std::unexpected(result.error().display());
    return std::string("null");
}

// The pointer is borrowed: the tracker is deleted when its window is destroyed, so use it at once
// and do not keep it.
TextResult<WindowStateTracker*> tracker_of(Window& window) {
    WindowStateTracker* tracker = WindowStateTracker::of(window.gtk_window());
    if (tracker == nullptr) {
        return std::unexpected(fmt::format("window {} keeps no state", window.label()));
    }
    return tracker;
}

CommandOutcome save_window_state(Window& window, const nlohmann::json& args) {
    auto decoded = decode_facility_args<SaveWindowStateArgs>("save_window_state", args);
    if (!decoded) return std::unexpected(decoded.error());
    auto flags = state_flags_from(decoded->flags);
    if (!flags) return std::unexpected(flags.error());
    auto tracker = tracker_of(window);
    if (!tracker) return std::unexpected(tracker.error());
    return done((*tracker)->save(*flags));
}

CommandOutcome restore_state(Application& app, const nlohmann::json& args) {
    auto decoded = decode_facility_args<RestoreStateArgs>("restore_state", args);
    if (!decoded) return std::unexpected(decoded.error());
    auto flags = state_flags_from(decoded->flags);
    if (!flags) return std::unexpected(flags.error());
    Window* target = app.window(decoded->label);
    if (target == nullptr)
        return std::unexpected(fmt::format("window {} not found", decoded->label));
    auto tracker = tracker_of(*target);
    if (!tracker) return std::unexpected(tracker.error());
    return done((*tracker)->restore(*flags));
}

}  // namespace

std::optional<CommandOutcome> window_state_command(Application& app, Window& window,
                                                   std::string_view name,
                                                   const nlohmann::json& args) {
    // The dump adds the JSON quotes, since an outcome holds JSON text and not a bare string.
    if (name == "filename") return nlohmann::json(paths::WINDOW_STATE_FILE_NAME).dump();
    if (name == "save_window_state") return save_window_state(window, args);
    if (name == "restore_state") return restore_state(app, args);
    return std::nullopt;
}

}  // namespace tolvane::shell
